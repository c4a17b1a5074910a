#include "analysis/beat/QzBeatTrackOffline.h"

#include <algorithm>

namespace Bexto {

QzBeatTrackOffline::QzBeatTrackOffline(int frameLength, int mfccDim, int decimFactor, float fs, float fps,
                                       float bpmMin, float bpmMax)
    : QzBeatTrack(frameLength, mfccDim, decimFactor, fs, fps, bpmMin, bpmMax),
      decimationRing_(std::max(decimFactor, 1)) {}

void QzBeatTrackOffline::pushData(const float* spectrum) {
    decimationRing_.pushPop(onsetValue(spectrum));
    if (observationDue()) {
        const float v = largestRecent(decimationRing_, decimationRing_.length());
        model_->addObservation({v, tempoDistributionForObservation()});
    }
    endFrame();
}

void QzBeatTrackOffline::infer() { model_->decode(); }

}  // namespace Bexto
