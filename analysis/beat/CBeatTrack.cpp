#include "analysis/beat/CBeatTrack.h"

#include "analysis/beat/PairSumFrame.h"

#include <algorithm>
#include <stdexcept>

namespace Bexto {

CBeatTrack::CBeatTrack(int framelen, int hopsize, int decimation, float fs, float bpmMin, float bpmMax)
    : framelen_(framelen), hop_(hopsize), decimation_(decimation), fs_(fs), bpmMin_(bpmMin), bpmMax_(bpmMax) {
    if (framelen <= 0) throw std::domain_error("framelen must be positive");
    if (hopsize <= 0) throw std::domain_error("hopsize must be positive");
    // A hop is a whole number of sample pairs inside the frame; a hop of one
    // sample would never complete a frame.
    if (hopsize < 2) throw std::domain_error("hopsize must be at least 2");
    if (framelen < hopsize) throw std::domain_error("framelen must be greater than or equal to hopsize");
    // The tracker first: its checks refuse the parameters before any buffer
    // is made.
    tracker_ = std::make_shared<QzBeatTrackOnline>(framelen, 10, 100, decimation, fs, fs / static_cast<float>(hopsize),
                                                   bpmMin, bpmMax);
    const auto f = static_cast<std::size_t>(framelen / 2);
    transform_ = std::make_shared<CFft>(f);
    transform_->setWindow(f, CFft::kHamming);
    magnitudes_.assign(static_cast<std::size_t>(framelen), 0.0f);
    frame_.assign(f, 0.0f);
}

void CBeatTrack::processFrame() {
    transform_->magnitude(magnitudes_.data(), frame_.data(), frame_.size(), -1, 1);
    tracker_->process(magnitudes_.data());
    int period = 0, phase = 0;
    tracker_->current(&period, &phase);
    clock_.setPeriod(period);
    if (phase == 0) clock_.markBeat();
    clock_.advance();
    if (clock_.tick() == 0) beatFlag_ = 1;
}

void CBeatTrack::addData(const float* samples, int count) {
    beatFlag_ = 0;
    if (count % 2 != 0) throw std::invalid_argument("lenData must be even");
    if (!samples || count == 0) return;
    if (count < 0) throw std::invalid_argument("lenData must be positive");
    std::fill(magnitudes_.begin(), magnitudes_.end(), 0.0f);
    pending_ = appendPairSums(frame_.data(), framelen_ / 2, hop_ / 2, pending_, samples, count / 2,
                              [this] { processFrame(); });
}

bool CBeatTrack::beatNow(bool halfBeats) {
    const int t = clock_.tick();
    const bool now = (t == 0 && lastTick_ != 0) || (halfBeats && t == 12 && lastTick_ != 12);
    lastTick_ = t;
    // The clock runs on through silence; a beat with no onset near it is
    // not one.
    return now && tracker_->recentOnset();
}

}  // namespace Bexto
