// Offline beat tracker: keeps the largest normalised onset value of every D
// frames as one observation of the tempo-and-phase model, stores them all
// and decodes the best path on request.
//
// Threads: the analysis thread of its detector only.
#pragma once

#include "analysis/beat/QzBeatTrack.h"

#include <vector>

namespace Bexto {

class QzBeatTrackOffline : public QzBeatTrack {
public:
    // Throws std::domain_error for parameters out of range (and the comb
    // bank's and model's own errors).
    QzBeatTrackOffline(int frameLength, int mfccDim, int decimFactor, float fs, float fps, float bpmMin, float bpmMax);

    // One frame: frame length / 2 magnitudes.
    void pushData(const float* spectrum);
    void infer();
    void setStartState(int period, int phase) { model_->setStartState(period, phase); }
    // Whether an onset lies within onsetReach() frames of the frame.
    bool nearOnset(int frame) const;
    const std::vector<int>& onsetFrames() const { return onsetFrames_; }

private:
    FloatRing decimationRing_;
    std::vector<int> onsetFrames_;  // ascending
};

}  // namespace Bexto
