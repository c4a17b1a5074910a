// Online beat detector: frames the incoming samples like the offline
// detector (pair sums, one Hamming-windowed spectrum per hop), passes each
// spectrum to the online tracker and lets its period and beat marks drive
// the phase-locked beat clock of 24 ticks per beat. After each block the
// engine asks whether a beat (tick 0) or a half beat (tick 12) was reached.
//
// Threads: the online engine's analysis thread only. Errors are standard
// exceptions with fixed texts; they stay inside the analysis engine.
#pragma once

#include "analysis/beat/BeatPhaseLock.h"
#include "analysis/beat/QzBeatTrackOnline.h"
#include "analysis/spectrum/CFft.h"

#include <memory>
#include <vector>

namespace Bexto {

class CBeatTrack {
public:
    CBeatTrack(int framelen, int hopsize, int decimation, float fs, float bpmMin, float bpmMax);

    // An even number of samples; every completed hop is one frame. After the
    // call `beatFlag` tells whether a frame of it ended on tick 0.
    void addData(const float* samples, int count);
    // True when the clock's tick has just become 0 (or 12, with half beats)
    // and an onset came shortly before.
    bool beatNow(bool halfBeats);

    bool beatFlag() const { return beatFlag_ != 0; }
    const BeatPhaseLock& clock() const { return clock_; }
    const QzBeatTrackOnline& tracker() const { return *tracker_; }

private:
    void processFrame();

    int lastTick_ = -1;
    int beatFlag_ = 0;
    std::shared_ptr<CFft> transform_;
    std::shared_ptr<QzBeatTrackOnline> tracker_;
    BeatPhaseLock clock_;
    std::vector<float> magnitudes_;  // framelen; the first framelen / 4 hold the spectrum
    std::vector<float> frame_;       // framelen / 2 pair sums
    int framelen_, hop_, decimation_;
    int pending_ = 0;
    float fs_, bpmMin_, bpmMax_;
};

}  // namespace Bexto
