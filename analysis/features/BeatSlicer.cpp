/*
 * Maps beat frames to spectrum indices and reduces the spectra between selected beats to one
 * vector each. selectBeats picks the beats and builds half-open slices; sliceFeatures then takes
 * the per-bin median over each slice and converts it to the requested type. Both must work on the
 * same spectrum list, because the slice ends are used as indices without another check.
 */
#include "analysis/features/BeatSlicer.h"

#include "analysis/Numeric.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace harva {

// With a period of 4, beat frame 9 gives 2.25 and index 2, while frame 10 gives 2.5 and rounds up
// to 3. An empty list gives index 0.
int spectrumIndex(int beatFrame, int spectrumPeriod, int spectrumCount) {
    const float ratio = static_cast<float>(beatFrame) / static_cast<float>(spectrumPeriod);
    const int index = static_cast<int>(static_cast<double>(ratio) + 0.5);
    return std::max(0, std::min(spectrumCount - 1, index));
}

BeatSlices selectBeats(const std::vector<int>& beats, int beatBase, int phase, int period, int spectrumPeriod,
                       int spectrumCount, int hop) {
    if (period <= 0) throw std::invalid_argument("selection period must be positive");
    BeatSlices out;
    // The base keeps the count running across segments: with base 5, period 4 and phase 1, beats
    // 0, 4 and 8 of this segment are selected.
    for (std::size_t j = 0; j < beats.size(); ++j)
        if (wrapIndex(beatBase + static_cast<int>(j), period) == phase) out.selectedBeats.push_back(beats[j]);
    std::vector<int> starts;
    for (int beat : out.selectedBeats) {
        starts.push_back(spectrumIndex(beat, spectrumPeriod, spectrumCount));
        out.beatTimes.push_back(static_cast<float>(beat) * static_cast<float>(hop) / 44100.0f);
    }
    // A slice ends where the next begins and the last one runs to the end of the list. Beats 10
    // and 12 both fall on spectrum 3 at period 4, which leaves the first with the empty slice [3,
    // 3).
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : spectrumCount;
        out.slices.emplace_back(starts[i], std::max(starts[i], end));
    }
    return out;
}

void sliceFeatures(const SpectrumList& spectra, const BeatSlices& slices, int type, Hpcp::CHpcp& profile,
                   std::vector<std::vector<double>>& out) {
    out.resize(slices.slices.size());
    // Without slices the type is not checked, so even a refused type returns quietly here.
    if (out.empty()) return;
    if (type == 5 || type == 6)
        throw std::invalid_argument("Cannot use feature other than JointHPCP or SemitonePow");
    const int size = profile.featureSize(type);  // refuses unknown types
    const auto bins = static_cast<std::size_t>(profile.featureSize(Hpcp::CHpcp::kSemitonePower));
    std::vector<double> median(bins), scratch, joint(26);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto [first, end] = slices.slices[i];
        // An empty slice keeps this all-zero median and still yields a feature, so features stay
        // aligned with the selected beats.
        std::fill(median.begin(), median.end(), 0.0);
        if (end > first) {
            scratch.resize(static_cast<std::size_t>(end - first));
            for (std::size_t b = 0; b < bins; ++b) {
                for (int s = first; s < end; ++s) {
                    const auto& spectrum = spectra[static_cast<std::size_t>(s)];
                    scratch[static_cast<std::size_t>(s - first)] = b < spectrum.size() ? spectrum[b] : 0.0;
                }
                median[b] = Numeric::median(scratch.data(), end - first);
            }
        }
        std::vector<double>& feature = out[i];
        if (type == Hpcp::CHpcp::kSemitonePower) {
            double energy = 0;
            for (double v : median) energy += v * v;
            // The added 0.1 keeps a silent slice at zero instead of dividing by zero. Medians 3
            // and 4 have norm 5 and become 3 / 5.1 and 4 / 5.1.
            const double scale = std::sqrt(energy) + 0.1;
            feature.resize(bins);
            for (std::size_t b = 0; b < bins; ++b) feature[b] = median[b] / scale;
            continue;
        }
        Hpcp::CHpcp::convertToHpcpfeature<double>(joint.data(), joint[25], joint[24], median.data(), 6, 12,
                                                  static_cast<int>(bins), true);
        // The low profile fills values 0 to 11 and the middle one starts at 12; the other types
        // copy from the front and differ only in size.
        const std::size_t from = type == Hpcp::CHpcp::kMiddleProfile ? 12 : 0;
        feature.assign(joint.begin() + static_cast<std::ptrdiff_t>(from),
                       joint.begin() + static_cast<std::ptrdiff_t>(from) + size);
    }
}

}  // namespace harva
