/*
 * Turns magnitude spectra into the inputs of the beat model. The constructor derives frame counts
 * and beat-period limits from the rates and the tempo range, then builds the filter bank, the
 * model and the comb bank. For one frame a tracker calls onsetValue, which updates the band
 * history, the running statistics and the comb bank, then tempoDistributionForObservation if an
 * observation is due, and finally endFrame; the onset test and the counters depend on this order.
 */
#include "analysis/beat/QzBeatTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Bexto {
namespace {

// int(v) without undefined behaviour for values an unchecked argument can
// produce (infinite, NaN or beyond int); those give 0.
int toInt(double v) {
    // NaN fails both comparisons, so the negated test catches it too. The upper limit stops short
    // of the largest int so that callers can add 1 without overflow.
    if (!(v > std::numeric_limits<int>::min() && v < std::numeric_limits<int>::max() - 1)) return 0;
    return static_cast<int>(v);
}

// Runs in the initialiser list, before the arguments are checked: a bpmMin of 0.5 divides by zero
// here and ends as 1 period. With fps 100 and bpmMin 60.7 the result is 6000 / 60 + 1 = 101.
int combPeriods(float fps, float bpmMin) {
    const double floorMin = std::floor(static_cast<double>(bpmMin));
    return toInt(static_cast<double>(fps) * 60.0 / floorMin) + 1;
}

}  // namespace

QzBeatTrack::QzBeatTrack(int frameLength, int mfccDim, int decimFactor, float fs, float fps, float bpmMin,
                         float bpmMax)
    : fps_(fps),
      frameLength_(frameLength),
      fs_(fs),
      history_(1),
      nPeriod_(combPeriods(fps, bpmMin)),
      bands_(mfccDim),
      decimationCounter_(std::max(decimFactor, 1)) {
    // The comb bank's own errors come first; its n x n table is only built
    // once every check has passed.
    CombFilterBank::validate(nPeriod_, 3.0f * fps);
    // The negated form refuses NaN as well.
    if (!(bpmMin > 0.0f && bpmMin < bpmMax)) throw std::domain_error("0<bpmMin<bpmMax is not satisfied");
    if (frameLength <= 0 || frameLength > 32768) throw std::domain_error("Framelen must be >0 and <=32768");
    if (!(fs > 0.0f && fs <= 192000.0f)) throw std::domain_error("Fs should be >0 and <=192kHz");
    if (!(fps > 0.0f)) throw std::domain_error("fps should be greater than 0");
    if (mfccDim <= 0 || mfccDim >= frameLength) throw std::domain_error("_mfccDim should be >0 and <framelen");
    if (decimFactor <= 0) throw std::domain_error("decim_factor should be greater than 0");

    filterBank_ = std::make_unique<LogFreqFilterBank>(mfccDim, frameLength / 2, frameLength, fs, 50.0f, 8000.0f);
    const int hop = std::max(1, toInt(std::floor(static_cast<double>(fs) / static_cast<double>(fps))));
    history_ = std::max(1, frameLength / hop);
    // With fs 44100, fps 100 and 1024 samples, hop is 441, history_ is 2 and the warm-up takes 3 +
    // 2 = 5 frames.
    warmUpFrames_ = (frameLength + hop - 1) / hop + history_;
    energies_.assign(static_cast<std::size_t>(bands_), 0.0f);
    bandHistory_.assign(static_cast<std::size_t>(history_ * bands_), 0.0f);
    tempoDistribution_.assign(static_cast<std::size_t>(nPeriod_), 0.0f);
    const int fpbMin = std::max(1, toInt(static_cast<double>(fps) * 60.0 / static_cast<double>(bpmMax)));
    const int fpbMax = toInt(static_cast<double>(fps) * 60.0 / static_cast<double>(bpmMin) + 0.5) + 1;
    // Beat length in frames at 130 bpm; the deviation is its distance to the length at 100 bpm,
    // 46.2 against 60 frames at fps 100.
    const float mean = fps * 60.0f / 130.0f;
    const float deviation = std::fabs(fps * 60.0f / 130.0f - fps * 60.0f / 100.0f);
    model_ = std::make_unique<BeatTempoHmm>(12, nPeriod_, decimFactor, fpbMin, fpbMax, mean, deviation);
    comb_ = std::make_unique<CombFilterBank>(nPeriod_, 3.0f * fps);
}

float QzBeatTrack::onsetValue(const float* spectrum) {
    const auto bands = static_cast<std::size_t>(bands_);
    filterBank_->apply(spectrum, energies_.data());
    std::copy(bandHistory_.begin() + static_cast<std::ptrdiff_t>(bands), bandHistory_.end(), bandHistory_.begin());
    std::copy(energies_.begin(), energies_.end(), bandHistory_.end() - static_cast<std::ptrdiff_t>(bands));
    float onset = 0.0f;
    for (std::size_t b = 0; b < bands; ++b) {
        // Row 0 of bandHistory_ now holds the frame history_ - 1 steps back. The added 100 keeps
        // the logarithm finite at zero energy and damps small changes: 0 to 100 rises by ln 2 =
        // 0.69, 10000 to 10100 by only 0.01.
        const float rise = std::max(std::log(energies_[b] + 100.0f) - std::log(bandHistory_[b] + 100.0f), 0.0f);
        bandHistory_[b] = rise;  // history frame 0 is dropped by the next shift
        onset += rise;
    }
    // frameCount_ is still this frame's zero-based index, because endFrame has not run yet.
    lastOnset_ = onset >= kOnsetFloor && frameCount_ >= warmUpFrames_;
    const float z = stats_.push(onset);
    comb_->update(z);
    return z;
}

const std::vector<float>& QzBeatTrack::tempoDistributionForObservation() {
    // The counter moves per observation, not per frame; between refreshes the caller gets the
    // older distribution again.
    if (distributionCounter_.position() == 0) comb_->resonance(tempoDistribution_);
    distributionCounter_.advance();
    return tempoDistribution_;
}

float largestRecent(const FloatRing& ring, int count) {
    float v = 0.0f;
    for (int i = 0; i < count; ++i) v = std::max(v, ring.at(-i));
    return v;
}

}  // namespace Bexto
