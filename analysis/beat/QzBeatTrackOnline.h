// Online beat tracker: the offline tracker's onset values, kept in a ring of
// 100, drive the tempo-and-phase model's forward recursion one observation
// per D frames; after every frame it answers the most likely beat period
// (in frames) and phase (in observations to the next beat).
//
// Threads: the online engine's analysis thread only.
#pragma once

#include "analysis/beat/QzBeatTrack.h"

namespace Bexto {

class QzBeatTrackOnline : public QzBeatTrack {
public:
    // Throws std::domain_error for parameters out of range, as the offline
    // tracker does.
    QzBeatTrackOnline(int frameLength, int mfccDim, int onsetRingLength, int decimFactor, float fs, float fps,
                      float bpmMin, float bpmMax);

    // One frame: frame length / 2 magnitudes.
    void process(const float* spectrum);
    // Period FPB_MIN + tau and phase k of the model's best state; between
    // observations the last answer again.
    void current(int* period, int* phase) const;
    // Whether an onset lies within onsetReach() frames before the newest
    // frame (a stream cannot look ahead).
    bool recentOnset() const { return lastOnsetFrame_ >= 0 && frameCount() - 1 - lastOnsetFrame_ <= onsetReach(); }

private:
    FloatRing onsetRing_;
    int lastOnsetFrame_ = -1;
};

}  // namespace Bexto
