/*
 * Collects one observation per group of frames for the model and remembers which frames held an
 * onset, so that a frame can later be checked against them. infer decodes what pushData has stored
 * up to then.
 */
#include "analysis/beat/QzBeatTrackOffline.h"

#include <algorithm>
#include <iterator>

namespace Bexto {

QzBeatTrackOffline::QzBeatTrackOffline(int frameLength, int mfccDim, int decimFactor, float fs, float fps,
                                       float bpmMin, float bpmMax)
    : QzBeatTrack(frameLength, mfccDim, decimFactor, fs, fps, bpmMin, bpmMax),
      decimationRing_(std::max(decimFactor, 1)) {}

void QzBeatTrackOffline::pushData(const float* spectrum) {
    decimationRing_.pushPop(onsetValue(spectrum));
    if (lastFrameIsOnset()) onsetFrames_.push_back(frameCount());
    if (observationDue()) {
        const float v = largestRecent(decimationRing_, decimationRing_.length());
        model_->addObservation({v, tempoDistributionForObservation()});
    }
    // Comes last, because the onset index and observationDue above read the counters before they
    // move.
    endFrame();
}

void QzBeatTrackOffline::infer() { model_->decode(); }

bool QzBeatTrackOffline::nearOnset(int frame) const {
    // Onset frames ascend, so only the first one at or after the frame and the one before it can
    // be nearest.
    const auto next = std::lower_bound(onsetFrames_.begin(), onsetFrames_.end(), frame);
    if (next != onsetFrames_.end() && *next - frame <= onsetReach()) return true;
    return next != onsetFrames_.begin() && frame - *std::prev(next) <= onsetReach();
}

}  // namespace Bexto
