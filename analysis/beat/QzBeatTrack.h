// What the offline and the online beat trackers share: per magnitude
// spectrum the rectified rise of ten log-frequency bands over the last few
// frames, summed and normalised against the last 20 values; a comb bank over
// those values for the tempo distribution; and the tempo-and-phase model
// with the same parameters. The trackers differ only in how they keep the
// normalised values and what they do with one observation per D frames.
//
// The normalised values say nothing about level: silence, a constant offset
// or denormal noise normalise to a flat line the model still lays a beat
// grid over. So each frame also tells whether it holds an onset, a summed
// rise of at least kOnsetFloor, and the detectors report a beat only near
// one (within two of the longest beat periods).
//
// Threads: the analysis thread of the owning detector only.
#pragma once

#include "analysis/MovingStats.h"
#include "analysis/QzUtils.h"
#include "analysis/beat/BeatTempoHmm.h"
#include "analysis/beat/CombFilterBank.h"
#include "analysis/beat/LogFreqFilterBank.h"

#include <memory>
#include <vector>

namespace Bexto {

class QzBeatTrack {
public:
    int frameCount() const { return frameCount_; }
    int decimation() const { return decimationCounter_.length(); }
    const BeatTempoHmm& model() const { return *model_; }
    int historyLength() const { return history_; }
    int periodCount() const { return nPeriod_; }
    const LogFreqFilterBank& filterBank() const { return *filterBank_; }

    // The summed band rise (natural log units) that makes a frame an onset:
    // about what a click at -60 dBFS gives, above steady noise at -70 dBFS,
    // and far above silence, a constant offset or denormal input (all 0).
    static constexpr float kOnsetFloor = 1e-2f;
    // How far (in frames) a beat may lie from the nearest onset: two of the
    // longest beat periods, the farthest the model carries a grid on its own.
    int onsetReach() const { return 2 * model_->fpbMax(); }
    // Whether the frame last pushed is an onset. The first frames, while
    // the frame and the band history still fill from the zeros before the
    // first sample, never are: a constant signal would rise there.
    bool lastFrameIsOnset() const { return lastOnset_; }

protected:
    // Throws std::domain_error for parameters out of range (and the comb
    // bank's and model's own errors), in the order the trackers document.
    QzBeatTrack(int frameLength, int mfccDim, int decimFactor, float fs, float fps, float bpmMin, float bpmMax);
    ~QzBeatTrack() = default;

    // One frame: frame length / 2 magnitudes in, the normalised onset value
    // out (the comb bank has taken it too).
    float onsetValue(const float* spectrum);
    // Whether this frame closes a group of D frames; call once per frame,
    // before `endFrame`.
    bool observationDue() const { return decimationCounter_.position() == 0; }
    // The tempo distribution, refreshed from the comb bank every 80th
    // observation (the first included).
    const std::vector<float>& tempoDistributionForObservation();
    void endFrame() {
        decimationCounter_.advance();
        ++frameCount_;
    }

    std::unique_ptr<BeatTempoHmm> model_;

private:
    std::unique_ptr<CombFilterBank> comb_;
    float fps_;
    int frameLength_;
    float fs_;
    int history_;  // K
    int nPeriod_;
    Numeric::MovingAverageSD stats_;
    int frameCount_ = 0;
    int warmUpFrames_ = 0;  // frames still filling from zeros
    bool lastOnset_ = false;
    int bands_;
    std::unique_ptr<LogFreqFilterBank> filterBank_;
    std::vector<float> energies_;
    std::vector<float> bandHistory_;  // K x bands, oldest first
    std::vector<float> tempoDistribution_;
    RingCounter decimationCounter_;
    RingCounter distributionCounter_{80};
};

// The largest of 0 and the newest `count` values of a ring.
float largestRecent(const FloatRing& ring, int count);

}  // namespace Bexto
