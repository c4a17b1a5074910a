#include "analysis/beat/QzBeatTrackOnline.h"

#include <algorithm>

namespace Bexto {

QzBeatTrackOnline::QzBeatTrackOnline(int frameLength, int mfccDim, int onsetRingLength, int decimFactor, float fs,
                                     float fps, float bpmMin, float bpmMax)
    : QzBeatTrack(frameLength, mfccDim, decimFactor, fs, fps, bpmMin, bpmMax),
      // The ring holds at least one group of D values.
      onsetRing_(std::max({onsetRingLength, decimFactor, 1})) {}

void QzBeatTrackOnline::process(const float* spectrum) {
    onsetRing_.pushPop(onsetValue(spectrum));
    if (lastFrameIsOnset()) lastOnsetFrame_ = frameCount();
    if (observationDue()) {
        const float v = largestRecent(onsetRing_, decimation());
        tempoDistributionForObservation();  // kept current; the forward step does not read it
        model_->step(v);
    }
    endFrame();
}

void QzBeatTrackOnline::current(int* period, int* phase) const {
    int tempo = 0;
    model_->tempoAndPhase(model_->bestState(), &tempo, phase);
    *period = model_->fpbMin() + tempo;
}

}  // namespace Bexto
