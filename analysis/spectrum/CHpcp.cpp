/*
 * Runs the semitone spectrum on a frame, keeps a copy of the result, and folds semitone values
 * into two pitch-class profiles. The constructor sizes both buffers, process refreshes only the
 * semitone one, and convertToHpcpfeature is static and writes where its caller points. featureSize
 * and featureData describe one shared layout, so a change to either must be matched in the other.
 */
#include "analysis/spectrum/CHpcp.h"

#include "analysis/spectrum/NoteNames.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Hpcp {

CHpcp::CHpcp(int binsPerOctave, int octaves, const std::string& lowestNote, int frameSize, int, int, int,
             float samplingRate, int, int oversamplingRatio, int, bool)
    : semitone_(std::make_unique<FFTSemitone>(this)) {
    parameters_.binsPerOctave = binsPerOctave;
    parameters_.octaves = octaves;
    parameters_.samplingRate = samplingRate;
    parameters_.lowestNote = noteNumberFromName(lowestNote);
    parameters_.frameSize = frameSize;
    parameters_.oversamplingRatio = oversamplingRatio;
    parameters_.referenceFrequency = 440.0f;
    const int bins = std::max(binsPerOctave, 0);
    featureBuffer_.assign(static_cast<std::size_t>(2 * bins + 2), 0.0f);
    semitoneBuffer_.assign(static_cast<std::size_t>(std::max(bins * std::max(octaves, 0), 1)), 0.0f);
    semitone_->setParameters(parameters_);
    // The size above clamps each factor at 0, while count() comes from the raw product; with two
    // negative factors process would copy past the end without this.
    if (semitoneBuffer_.size() < static_cast<std::size_t>(semitone_->count()))
        semitoneBuffer_.resize(static_cast<std::size_t>(semitone_->count()), 0.0f);
}

void CHpcp::process(const float* frame, int length) {
    semitone_->process(frame, length);
    std::copy_n(semitone_->power(), semitone_->count(), semitoneBuffer_.begin());
}

int CHpcp::featureSize(int type) const {
    const int bins = parameters_.binsPerOctave;
    switch (type) {
        case kLowProfile:
        case kMiddleProfile: return bins;
        case kBothProfiles: return 2 * bins;
        case kSemitonePower: return semitone_->count();
        case kJointHpcp: return 2 * bins + 2;
        case kLowSum:
        case kMiddleSum: return 1;
        default: throw std::logic_error("Invalid TYPE");
    }
}

// With 12 bins the low profile sits at 0-11, the middle at 12-23 and the sums at 24 and 25, so the
// joint feature is one run of 26 values.
float* CHpcp::featureData(int type) {
    const int bins = parameters_.binsPerOctave;
    float* f = featureBuffer_.data();
    switch (type) {
        case kLowProfile:
        case kBothProfiles:
        case kJointHpcp: return f;
        case kMiddleProfile: return f + bins;
        case kSemitonePower: return semitoneBuffer_.data();
        case kLowSum: return f + 2 * bins;
        case kMiddleSum: return f + 2 * bins + 1;
        default: throw std::logic_error("Invalid TYPE");
    }
}

namespace {

// A Gaussian weight on the semitone index, not on the folded bin: with centre and spread 12, index
// 0 has z = -1 and gets 0.61 of the peak weight, index 48 has z = 3 and gets 0.011.
template <typename T>
T profileWeight(int i, T centre, T spread) {
    if (spread <= T(0)) return T(1);
    const T z = (T(i) - centre) / spread;
    return std::exp(T(-0.5) * z * z) / (spread * T(2.505993f));
}

template <typename T>
void normaliseProfile(T* bins, int b) {
    T mean = 0;
    for (int i = 0; i < b; ++i) mean += bins[i];
    mean /= T(b);
    T energy = 0;
    for (int i = 0; i < b; ++i) {
        bins[i] -= mean;
        energy += bins[i] * bins[i];
    }
    // The small term keeps a flat profile, whose energy is 0, from dividing by zero: it stays all
    // zeros.
    const T scale = std::sqrt(T(1e-10f) + energy);
    for (int i = 0; i < b; ++i) bins[i] /= scale;
}

}  // namespace

template <typename T>
void CHpcp::convertToHpcpfeature(T* feature, T& secondSum, T& firstSum, const T* semitones, int octaves, int bins,
                                 int count, bool normalise) {
    if (bins <= 0) return;
    // Copied before the output is cleared, so feature may overlap semitones.
    const std::vector<T> values(semitones, semitones + std::max(count, 0));
    const int used = std::min(octaves * bins, static_cast<int>(values.size()));
    T* low = feature;
    T* middle = feature + bins;
    std::fill(low, low + 2 * bins, T(0));
    for (int i = 0; i < used; ++i) low[i % bins] += values[static_cast<std::size_t>(i)] * profileWeight<T>(i, 12, 12);
    for (int i = 0; i < used; ++i)
        middle[i % bins] += values[static_cast<std::size_t>(i)] * profileWeight<T>(i, 48, 12);
    T s1 = 0, s2 = 0;
    // Summed before normalising, since a mean-free profile adds up to about 0.
    for (int i = 0; i < bins; ++i) {
        s1 += low[i];
        s2 += middle[i];
    }
    if (normalise) {
        normaliseProfile(low, bins);
        normaliseProfile(middle, bins);
    }
    firstSum = s1;
    secondSum = s2;
}

// The template's body is visible only here, so callers elsewhere can link with these two types
// only.
template void CHpcp::convertToHpcpfeature<float>(float*, float&, float&, const float*, int, int, int, bool);
template void CHpcp::convertToHpcpfeature<double>(double*, double&, double&, const double*, int, int, int, bool);

}  // namespace Hpcp
