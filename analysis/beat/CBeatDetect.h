// Offline beat detector: halves the sampling rate by summing sample pairs,
// takes a Hamming-windowed spectrum per hop, feeds the offline beat tracker,
// and after `infer` answers where each analysis frame (one per hop) lies on
// the decoded beat grid. It can carry the grid reached at the end of one
// segment into the next (getInfoAtFrame, then reset and setStartState).
//
// Threads: the analysis thread of its engine only. Errors are standard
// exceptions (std::invalid_argument, std::out_of_range, std::domain_error,
// std::logic_error) with fixed texts; they stay inside the analysis engine.
#pragma once

#include "analysis/beat/QzBeatTrackOffline.h"
#include "analysis/spectrum/CFft.h"

#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>

namespace Bexto {

class CBeatDetect {
public:
    CBeatDetect(int framelen, int hopsize, int decimation, bool halve, float fs, float bpmMin, float bpmMax);

    // An even number of samples; every completed hop is one frame.
    void addData(const float* samples, int count);
    void reset();
    void infer();
    int frameCount() const { return tracker_->frameCount(); }

    // Beat period of a frame in frames (halved with the halving flag) and
    // its phase in observations; phase 0 marks a beat frame.
    void beatInfo(int frame, int* period, int* phase) const;
    // Whether a beat frame lies on a beat of the decoded period itself rather
    // than halfway between two (with halving, getBeats lists both).
    bool onWholeBeat(int frame) const;
    // Period and phase in the form setStartState takes back.
    void getInfoAtFrame(int frame, int* period, int* phase) const;
    // Frame indexes carrying a beat: every `every`-th one, counted from `offset`.
    // Only beats near an onset count: silence has none.
    int getBeats(std::list<int>& beats, int every, int offset) const;
    void setStartState(int period, int phase);

    const QzBeatTrackOffline& tracker() const { return *tracker_; }
    const float* frame() const { return frame_.get(); }

private:
    void checkFrame(int frame, int* tempo, int* k) const;
    void processFrame();
    void shiftFrame();

    int pending_ = 0;
    int hop_;
    int framelen_;
    boost::shared_array<float> frame_;       // framelen / 2 pair sums
    bool halve_;
    boost::shared_array<float> magnitudes_;  // framelen
    float fs_;
    int decimation_;
    float bpmMin_;
    float bpmMax_;
    std::int64_t total_ = 0;
    boost::shared_ptr<CFft> transform_;
    boost::shared_ptr<QzBeatTrackOffline> tracker_;
    bool inferred_ = false;
};

}  // namespace Bexto
