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
// on: position (i + 1) r + k between bins i + 1 and i + 2, each the sum
// p1 + c1 t + cq t^2 + cc t^3 taken in that order.
void interpolate(const float* ls, int m, const float* t1, const float* t2, const float* t3, float* os, int r) {
    for (int i = 0; i < m; ++i) {
        const float p0 = ls[i], p1 = ls[i + 1], p2 = ls[i + 2], p3 = ls[i + 3];
        const float c1 = -0.5f * p0 + 0.5f * p2;
        const float cq = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float cc = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
        float* o = os + (i + 1) * r;
        for (int k = 0; k < r; ++k) o[k] = p1 + c1 * t1[k] + cq * t2[k] + cc * t3[k];
    }
}

// The same for r = 3, the ratio of every profile the analysis makes: with
// the three positions' powers in scalars the compiler vectorises across bins
// (eight at a time where the processor has AVX2, which brings no fused
// multiply-add to change the sums).
__attribute__((target_clones("avx2", "default")))
void interpolateByThree(const float* ls, int m, const float* t1, const float* t2, const float* t3,
                        float* __restrict os) {
    const float a1 = t1[0], a2 = t2[0], a3 = t3[0];
    const float b1 = t1[1], b2 = t2[1], b3 = t3[1];
    const float d1 = t1[2], d2 = t2[2], d3 = t3[2];
    for (int i = 0; i < m; ++i) {
        const float p0 = ls[i], p1 = ls[i + 1], p2 = ls[i + 2], p3 = ls[i + 3];
        const float c1 = -0.5f * p0 + 0.5f * p2;
        const float cq = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float cc = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
        float* o = os + 3 * (i + 1);
        o[0] = p1 + c1 * a1 + cq * a2 + cc * a3;
        o[1] = p1 + c1 * b1 + cq * b2 + cc * b3;
        o[2] = p1 + c1 * d1 + cq * d2 + cc * d3;
    }
}

// Negative values become 0, in place: here, where the loop vectorises,
// rather than through the library's call.
__attribute__((target_clones("avx2", "default")))
void clampBelowAtZero(float* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = v[i] >= 0.0f ? v[i] : 0.0f;
}

// o[i] - background[i], negative differences as 0.
__attribute__((target_clones("avx2", "default")))
void subtractClamped(float* __restrict o, const float* __restrict background, int n) {
    for (int i = 0; i < n; ++i) {
        const float d = o[i] - background[i];
        o[i] = d >= 0.0f ? d : 0.0f;
    }
}

// peak[i] = 1 where v[i] stands above both neighbours either side, else 0,
// for i in [begin, end): in one branch-free pass.
__attribute__((target_clones("avx2", "default")))
void markPeaks(const float* v, int begin, int end, unsigned char* __restrict peak) {
    for (int i = begin; i < end; ++i) {
        const float x = v[i];
        peak[i] = static_cast<unsigned char>((x > v[i - 2]) & (x > v[i - 1]) & (x > v[i + 1]) & (x > v[i + 2]));
    }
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
    searchBegin_ = static_cast<int>(mapLength);
    searchEnd_ = 0;
    for (std::size_t p = 0; p < mapLength; ++p)
        if (binMap_[p] >= kFirstPeakSemitone) {
            searchBegin_ = std::min(searchBegin_, static_cast<int>(p));
            searchEnd_ = static_cast<int>(p) + 1;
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

    // The interpolated range ends at 2640 Hz (c2 positions, m bins, three
    // more of support). Only positions mapped to a semitone a peak may land
    // on, [walkBegin, walkEnd), are searched; their neighbours two either
    // side are freed of their background, which reads a kernel's half
    // further on each side. Values past that are never read, so they are
    // neither taken nor interpolated.
    const int m = std::min(static_cast<int>(std::floor(static_cast<float>(h) * kHighestFrequency / q)), h - 1);
    const int c2 = std::min(static_cast<int>(std::floor(static_cast<float>(r * h) * kHighestFrequency / q)), positions);
    const int end = std::min(c2, positions - 2);
    const int walkBegin = std::max(2, searchBegin_), walkEnd = std::min(end, searchEnd_);
    if (walkBegin >= walkEnd) return;
    const bool subtract = subtractBackground_ && c2 > 0;
    const int subtractBegin = std::max(0, walkBegin - 2), subtractEnd = std::min(c2, walkEnd + 2);
    const int needed = std::min(positions, std::max(walkEnd + 2, subtract ? std::min(c2, subtractEnd + kKernelHalf) : 0));

    float* os = oversampled_.data();
    if (r == 1) {
        decibelsOfMagnitudes(magnitudes, logSpectrum_.data(), h);
        std::copy(logSpectrum_.begin(), logSpectrum_.begin() + h, os);
    } else {
        // Bins from `used` on would only fill positions past `needed`.
        const int used = std::max(0, std::min(needed / r + 1, m));
        decibelsOfMagnitudes(magnitudes, logSpectrum_.data(), std::clamp(used + 3, 0, h));
        // Only the positions the interpolation leaves alone are cleared.
        std::fill(os, os + std::min(r, positions), 0.0f);
        std::fill(os + std::min(std::max((used + 1) * r, r), needed), os + needed, 0.0f);
        const float* ls = logSpectrum_.data();
        if (r == 3) {
            interpolateByThree(ls, used, t1_.data(), t2_.data(), t3_.data(), os);
        } else {
            // The positions' powers in locals: stores to `os` cannot change them.
            float t1[64], t2[64], t3[64];
            std::copy(t1_.begin(), t1_.end(), t1);
            std::copy(t2_.begin(), t2_.end(), t2);
            std::copy(t3_.begin(), t3_.end(), t3);
            interpolate(ls, used, t1, t2, t3, os, r);
        }
        // The last bin's positions, from r m on, stay as interpolated.
        clampBelowAtZero(os, std::min(r * m, (used + 1) * r));
    }

    if (subtract) {
        // The kernel reads kKernelHalf positions either side, as zero outside
        // [0, c2). Where it stays inside, it reads the positions in place;
        // else a copy with zero pads (they stay zero from `rebuild`: only
        // positions inside [0, c2) are ever written).
        const bool inside = subtractBegin >= kKernelHalf && subtractEnd + kKernelHalf <= c2;
        const float* window = inside ? os + (subtractBegin - kKernelHalf) : padded_.data() + subtractBegin;
        if (!inside) {
            const int copyBegin = std::max(0, subtractBegin - kKernelHalf);
            const int copyEnd = std::min(c2, subtractEnd + kKernelHalf);
            std::copy(os + copyBegin, os + copyEnd, padded_.begin() + kKernelHalf + copyBegin);
        }
        const auto len = static_cast<std::size_t>(subtractEnd - subtractBegin);
        nw::dsp::correlate(window, kernel_.data(), kKernelLength, background_.data() + subtractBegin, len);
        subtractClamped(os + subtractBegin, background_.data() + subtractBegin, static_cast<int>(len));
    }

    // Which positions stand above both neighbours either side; the walk
    // below then only stops at those. Two peaks are at least three positions
    // apart (a peak stands above the next two), so visiting every marked
    // position is the same as stepping three on from each peak.
    unsigned char* peak = peakMask_.data();
    markPeaks(os, walkBegin, walkEnd, peak);
    // Eight marks a word: the walk costs a step per peak, not a guessed
    // branch per position. Marks from `walkEnd` on are cleared so the last
    // word reads no stale ones.
    std::fill(peak + walkEnd, peak + std::min<std::size_t>(peakMask_.size(), static_cast<std::size_t>(walkEnd) + 8), 0);
    const int mapped = static_cast<int>(binMap_.size());
    for (int base = walkBegin; base < walkEnd; base += 8) {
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
