/*
 * Builds, once in the constructor, a sparse matrix from spectrum bins to logarithmically spaced
 * bands. The weights are first written to a dense band-by-bin table, then packed row by row into
 * one array, with a Band record telling where a row starts in the array and in the spectrum. apply
 * and weight only read these two arrays, so the bank does not change after construction.
 */
#include "analysis/beat/LogFreqFilterBank.h"

#include "platform/dsp/Vector.h"

#include <algorithm>
#include <cmath>

namespace Bexto {

LogFreqFilterBank::LogFreqFilterBank(int bandCount, int binCount, int frameLength, float samplingRate,
                                     float lowestFrequency, float highestFrequency)
    : bandCount_(std::max(bandCount, 0)), binCount_(std::max(binCount, 0)), frameLength_(frameLength),
      samplingRate_(samplingRate), lowest_(lowestFrequency), highest_(highestFrequency) {
    const std::size_t k = static_cast<std::size_t>(bandCount_), bins = static_cast<std::size_t>(binCount_);
    std::vector<float> dense(k * bins, 0.0f);
    const float spacing = samplingRate_ / static_cast<float>(frameLength_);
    const float scale = static_cast<float>(bandCount_) / std::log(highest_ / lowest_);
    // Bin 0 is left out because its frequency is 0 and the logarithm below would be infinite.
    const int first = std::max(1, static_cast<int>(std::floor(lowest_ / spacing)));
    const int end = std::min(binCount_, static_cast<int>(std::floor(highest_ / spacing + 0.5f)));
    for (int i = first; i < end && bandCount_ > 0; ++i) {
        // Band b is centred at x = b. With 10 bands from 50 to 8000 Hz, a bin at 400 Hz gives 10 /
        // ln 160 * ln 8 - 0.5 = 3.6, so h = 3 and the bin feeds rows 3 and 4.
        const float x = scale * std::log(spacing * static_cast<float>(i) / lowest_) - 0.5f;
        const int h = x > 0.0f ? static_cast<int>(std::floor(x)) : -1;
        const float g = static_cast<float>(h + 1) - x;
        const auto col = static_cast<std::size_t>(i);
        if (h >= 0) {
            if (h < bandCount_) dense[static_cast<std::size_t>(h) * bins + col] = 1.0f - g;
            // Above the last centre h + 1 equals bandCount_, and that share is dropped for want of
            // a row.
            if (h + 1 < bandCount_) dense[static_cast<std::size_t>(h + 1) * bins + col] = g;
        } else {
            dense[col] = g;
        }
    }
    weights_.reserve(k * bins);
    for (std::size_t b = 0; b < k; ++b) {
        const float* row = dense.data() + b * bins;
        std::size_t start = 0;
        while (start < bins && row[start] == 0.0f) ++start;
        // A band that no bin reaches gets count 0; firstBin is pulled back to the last bin so that
        // apply still forms a pointer into the spectrum.
        if (start == bins) start = bins ? bins - 1 : 0;
        Band band{static_cast<int>(weights_.size()), 0, static_cast<int>(start)};
        for (std::size_t j = start; j < bins && row[j] > 0.0f; ++j) {
            weights_.push_back(row[j]);
            ++band.count;
        }
        bands_.push_back(band);
    }
}

void LogFreqFilterBank::apply(const float* spectrum, float* output) const {
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        const Band& band = bands_[b];
        output[b] = nw::dsp::dot(spectrum + band.firstBin, weights_.data() + band.offset,
                                 static_cast<std::size_t>(band.count));
    }
}

float LogFreqFilterBank::weight(int b, int bin) const {
    const Band& band = bands_[static_cast<std::size_t>(b)];
    const int j = bin - band.firstBin;
    return j >= 0 && j < band.count ? weights_[static_cast<std::size_t>(band.offset + j)] : 0.0f;
}

}  // namespace Bexto
