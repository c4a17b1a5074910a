#include "analysis/spectrum/FFTSemitone.h"

#include "analysis/spectrum/DecibelLog.h"
#include "analysis/spectrum/NoteNames.h"
#include "platform/dsp/Vector.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Hpcp {
namespace {

constexpr std::size_t kLogSpectrumSize = 32768;
constexpr int kKernelLength = 65;
constexpr int kKernelHalf = 32;
constexpr float kHighestFrequency = 2640.0f;
constexpr float kPowerFloor = 0.0001f;
constexpr int kFirstPeakSemitone = 13;
// The peak walk reads eight marks as one word, the first in its lowest byte.
static_assert(std::endian::native == std::endian::little);

// Cubic interpolation of the log spectrum at r positions per bin, from bin 1
// on: position (i + 1) r + k between bins i + 1 and i + 2. R is r when it is
// known at compile time, else 0.
template <int R>
void interpolate(const float* ls, int m, const float* t1, const float* t2, const float* t3, float* os, int r = R) {
    if constexpr (R > 0) r = R;
    for (int i = 0; i < m; ++i) {
        const float p0 = ls[i], p1 = ls[i + 1], p2 = ls[i + 2], p3 = ls[i + 3];
        const float c1 = -0.5f * p0 + 0.5f * p2;
        const float cq = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float cc = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
        float* o = os + (i + 1) * r;
        for (int k = 0; k < r; ++k) o[k] = p1 + c1 * t1[k] + cq * t2[k] + cc * t3[k];
    }
}

// Negative values become 0, in place: here, where the loop vectorises,
// rather than through the library's call.
void clampBelowAtZero(float* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = v[i] >= 0.0f ? v[i] : 0.0f;
}

}  // namespace

void ISemitonePower::setParameters(const ProfileParameters& p) {
    setNoteRange(p.lowestNote, p.lowestNote + p.binsPerOctave * p.octaves - 1);
}

FFTSemitone::FFTSemitone(CHpcp* owner) : logSpectrum_(kLogSpectrumSize, 0.0f), owner_(owner) {}

FFTSemitone::~FFTSemitone() = default;

void FFTSemitone::setParameters(const ProfileParameters& p) {
    reference_ = p.referenceFrequency;
    setNoteRange(p.lowestNote, p.lowestNote + p.binsPerOctave * p.octaves - 1);
    setSampleRate(p.samplingRate);
    setFrameSize(p.frameSize);
    setOversampleRatio(p.oversamplingRatio);
    rebuild();
}

void FFTSemitone::setNoteRange(int lowest, int highest) {
    // A falling range would leave no power array for `process` to fill.
    if (lowest >= highest) throw std::invalid_argument("lowest note must be below highest note");
    lowest_ = lowest;
    highest_ = highest;
    count_ = highest - lowest + 1;
    power_.assign(static_cast<std::size_t>(count_), kPowerFloor);
}

void FFTSemitone::setSampleRate(float rate) {
    if (!(rate >= 0.0f && rate <= 192000.0f)) throw std::invalid_argument("Fs should be between 0 and 192kHz");
    quarterRate_ = rate * 0.25f;
    rebuild();
}

void FFTSemitone::setFrameSize(int frameSize) {
    if (frameSize < 1 || frameSize > 65535)
        throw std::invalid_argument("Framesize should be positive and less than 65535");
    frameSize_ = frameSize;
    rebuild();
}

void FFTSemitone::setOversampleRatio(int ratio) {
    if (ratio <= 0) throw std::invalid_argument("Oversample Ratio should be positive");
    // The interpolation is tuned for at most 64 positions per bin; larger
    // ratios only multiply the buffers.
    if (ratio > 64) throw std::invalid_argument("Oversample Ratio should be at most 64");
    ratio_ = ratio;
    rebuild();
}

void FFTSemitone::rebuild() {
    const int n = frameSize_ / 4;
    const int half = n / 2;
    const std::size_t positions = static_cast<std::size_t>(n) * static_cast<std::size_t>(ratio_) / 2;
    transform_ = std::make_unique<CFft>(static_cast<std::size_t>(n));
    transform_->setWindow(static_cast<std::size_t>(n), CFft::kHann);

    magnitudes_.assign(static_cast<std::size_t>(std::max(frameSize_, 0)), 0.0f);
    oversampled_.assign(positions, 0.0f);
    background_.assign(positions, 0.0f);
    padded_.assign(positions + 2 * kKernelHalf, 0.0f);
    peakMask_.assign(positions + 8, 0);  // room for the last word the walk reads
    centres_.resize(static_cast<std::size_t>(count_));

    kernel_.resize(kKernelLength);
    float sum = 0.0f;
    for (int i = 0; i < kKernelLength; ++i) {
        kernel_[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(i * 6.28318 / 64));
        sum += kernel_[static_cast<std::size_t>(i)];
    }
    for (float& k : kernel_) k /= sum;

    std::fill(logSpectrum_.begin(), logSpectrum_.end(), 0.0f);

    t1_.resize(static_cast<std::size_t>(ratio_));
    t2_.resize(static_cast<std::size_t>(ratio_));
    t3_.resize(static_cast<std::size_t>(ratio_));
    for (int k = 0; k < ratio_; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(ratio_);
        t1_[static_cast<std::size_t>(k)] = t;
        t2_[static_cast<std::size_t>(k)] = t * t;
        t3_[static_cast<std::size_t>(k)] = t * t * t;
    }

    if (quarterRate_ == 0.0f || frameSize_ == 0) return;  // the map stays as it was
    const std::size_t mapLength = static_cast<std::size_t>(ratio_) * static_cast<std::size_t>(half);
    binMap_.assign(mapLength, -1);
    const float halfRate = quarterRate_ / 2.0f;
    for (int i = 0; i < count_; ++i) {
        const float f = noteFrequency(lowest_ + i, reference_);
        centres_[static_cast<std::size_t>(i)] = f;
        const float loPos = (f / halfSemitone_) * static_cast<float>(ratio_) * static_cast<float>(half) / halfRate;
        const float hiPos = (f * halfSemitone_) * static_cast<float>(ratio_) * static_cast<float>(half) / halfRate;
        const auto lo = static_cast<std::size_t>(static_cast<double>(loPos) + 0.5);
        const auto hi = static_cast<std::size_t>(static_cast<double>(hiPos) + 0.5);
        if (lo >= mapLength) break;
        for (std::size_t p = lo; p <= std::min(hi, mapLength - 1); ++p) binMap_[p] = i;
    }
}

void FFTSemitone::process(const float* signal, int length) {
    const std::size_t n = transform_ ? transform_->size() : 0;
    if (static_cast<std::size_t>(std::max(length, 0)) != 4 * n) std::puts("Warning: Invalid len_signal");
    if (!transform_ || n < 2) {
        std::fill(power_.begin(), power_.end(), kPowerFloor);
        return;
    }
    transform_->magnitude(magnitudes_.data(), signal, static_cast<std::size_t>(std::max(length, 0)), -1, 4);
    processSpectrum(magnitudes_.data());
}

void FFTSemitone::processSpectrum(const float* magnitudes) {
    std::fill(power_.begin(), power_.end(), kPowerFloor);
    const int n = transform_ ? static_cast<int>(transform_->size()) : 0;
    const int h = n / 2;
    const float q = quarterRate_ / 2.0f;
    const int r = ratio_;
    const int positions = static_cast<int>(oversampled_.size());
    if (h < 1 || q <= 0.0f || binMap_.empty()) return;

    // Bins past the interpolated range (up to 2640 Hz and three bins of
    // support) are never read, so their logs are not taken.
    const int m = std::min(static_cast<int>(std::floor(static_cast<float>(h) * kHighestFrequency / q)), h - 1);
    const int logged = r == 1 ? h : std::clamp(m + 3, 0, h);
    decibelsOfMagnitudes(magnitudes, logSpectrum_.data(), logged);

    const int c2 = std::min(static_cast<int>(std::floor(static_cast<float>(r * h) * kHighestFrequency / q)), positions);

    float* os = oversampled_.data();
    if (r == 1) {
        std::copy(logSpectrum_.begin(), logSpectrum_.begin() + h, os);
    } else {
        // Only the positions the interpolation leaves alone are cleared.
        std::fill(os, os + std::min(r, positions), 0.0f);
        std::fill(os + std::min(std::max((m + 1) * r, r), positions), os + positions, 0.0f);
        const float* ls = logSpectrum_.data();
        // The positions' powers in locals: stores to `os` cannot change them.
        float t1[64], t2[64], t3[64];
        std::copy(t1_.begin(), t1_.end(), t1);
        std::copy(t2_.begin(), t2_.end(), t2);
        std::copy(t3_.begin(), t3_.end(), t3);
        // The analysis's profiles all oversample by 3: that ratio gets a loop
        // whose inner positions the compiler unrolls.
        if (r == 3)
            interpolate<3>(ls, m, t1, t2, t3, os);
        else
            interpolate<0>(ls, m, t1, t2, t3, os, r);
        clampBelowAtZero(os, r * m);
    }

    if (subtractBackground_ && c2 > 0) {
        const auto len = static_cast<std::size_t>(c2);
        // The pads either side stay zero from `rebuild`: only the middle is written.
        std::copy(os, os + len, padded_.begin() + kKernelHalf);
        nw::dsp::correlate(padded_.data(), kernel_.data(), kKernelLength, background_.data(), len);
        const float* background = background_.data();
        for (std::size_t i = 0; i < len; ++i) os[i] -= background[i];
        clampBelowAtZero(os, static_cast<int>(len));
    }

    // Which positions stand above both neighbours either side, in one
    // branch-free pass; the walk below then only stops at those. Two peaks
    // are at least three positions apart (a peak stands above the next two),
    // so visiting every marked position is the same as stepping three on
    // from each peak.
    const int end = std::min(c2, positions - 2);
    unsigned char* peak = peakMask_.data();
    for (int i = 2; i < end; ++i) {
        const float v = os[i];
        peak[i] = static_cast<unsigned char>((v > os[i - 2]) & (v > os[i - 1]) & (v > os[i + 1]) & (v > os[i + 2]));
    }
    if (end < 2) return;
    // Eight marks a word: the walk costs a step per peak, not a guessed
    // branch per position. Marks from `end` on are cleared so the last word
    // reads no stale ones.
    std::fill(peak + end, peak + std::min<std::size_t>(peakMask_.size(), static_cast<std::size_t>(end) + 8), 0);
    const int mapped = static_cast<int>(binMap_.size());
    for (int base = 2; base < end; base += 8) {
        std::uint64_t word;
        std::memcpy(&word, peak + base, sizeof word);
        while (word != 0) {
            const int i = base + std::countr_zero(word) / 8;
            word &= word - 1;  // each mark is 0 or 1: its lowest bit is the word's lowest set bit
            const int s = i < mapped ? binMap_[static_cast<std::size_t>(i)] : -1;
            if (s >= kFirstPeakSemitone && s < count_)
                power_[static_cast<std::size_t>(s)] = std::max(power_[static_cast<std::size_t>(s)], os[i]);
        }
    }
}

}  // namespace Hpcp
