// Offline beat tracker: per magnitude spectrum it measures the rectified rise
// of ten log-frequency bands over the last few frames, normalises their sum
// against the last 20 values, keeps the largest value of every D frames as one
// observation of the tempo-and-phase model, and decodes on request.
//
// Threads: the analysis thread of its detector only.
#pragma once

#include "analysis/MovingStats.h"
#include "analysis/QzUtils.h"
#include "analysis/beat/BeatTempoHmm.h"
#include "analysis/beat/CombFilterBank.h"
#include "analysis/beat/LogFreqFilterBank.h"

#include <memory>
#include <vector>

namespace Bexto {

class QzBeatTrackOffline {
public:
    // Throws std::domain_error for parameters out of range (and the comb
    // bank's and model's own errors).
    QzBeatTrackOffline(int frameLength, int mfccDim, int decimFactor, float fs, float fps, float bpmMin, float bpmMax);

    // One frame: frame length / 2 magnitudes.
    void pushData(const float* spectrum);
    void infer();
    int frameCount() const { return frameCount_; }
    int decimation() const { return decimationCounter_.length(); }
    void setStartState(int period, int phase) { model_->setStartState(period, phase); }
    const BeatTempoHmm& model() const { return *model_; }

    int historyLength() const { return history_; }
    int periodCount() const { return nPeriod_; }
    const LogFreqFilterBank& filterBank() const { return *filterBank_; }

private:
    std::unique_ptr<CombFilterBank> comb_;
    float fps_;
    int frameLength_;
    float fs_;
    int history_;  // K
    int nPeriod_;
    Numeric::MovingAverageSD stats_;
    FloatRing decimationRing_;
    int frameCount_ = 0;
    int bands_;
    std::unique_ptr<LogFreqFilterBank> filterBank_;
    std::vector<float> energies_;
    std::vector<float> bandHistory_;  // K x bands, oldest first
    std::vector<float> tempoDistribution_;
    RingCounter decimationCounter_;
    RingCounter distributionCounter_{80};
    std::unique_ptr<BeatTempoHmm> model_;
};

}  // namespace Bexto
