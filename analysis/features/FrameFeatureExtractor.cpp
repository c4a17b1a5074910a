/*
 * Keeps a sliding window over the sample stream and hands it to a spectrum builder or to the beat
 * detector. Each derived push first lets the base push advance the window by one hop, then works
 * on frame(). The semitone extractor counts pushes to decide when a spectrum is due; the beat
 * extractor passes on every frame.
 */
#include "analysis/features/FrameFeatureExtractor.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace harva {

FrameFeatureExtractor::FrameFeatureExtractor(int hop, int frameLength) : hop_(hop), frameLength_(frameLength) {
    if (hop <= 0 || frameLength < hop) throw std::invalid_argument("hop must be positive and at most the frame length");
    // Room for the frame and as many hops again: the window slides along the
    // buffer and its kept samples move back to the start only when it
    // reaches the end, once per frameLength / hop pushes.
    capacity_ = 2 * frameLength;
    frame_.reset(new float[static_cast<std::size_t>(capacity_)]());
}

void FrameFeatureExtractor::push(const float* samples, int count) {
    float* buffer = frame_.get();
    const int keep = frameLength_ - hop_;
    // With frame length 8 and hop 2 the buffer holds 16: the start moves through 2, 4, 6 and 8,
    // then the next push copies the 6 kept samples to the front. The frame therefore moves on each
    // push, and a pointer from frame() is good only until the next one.
    if (start_ + frameLength_ + hop_ > capacity_) {
        std::copy(buffer + start_ + hop_, buffer + start_ + frameLength_, buffer);
        start_ = 0;
    } else {
        start_ += hop_;
    }
    float* f = buffer + start_;
    // A null block counts as a hop of silence, and samples beyond one hop are dropped.
    const int n = samples ? std::clamp(count, 0, hop_) : 0;
    std::copy_n(samples ? samples : f, n, f + keep);
    std::fill(f + keep + n, f + frameLength_, 0.0f);
}

SemitoneFrameFeatureExtractor::SemitoneFrameFeatureExtractor(int hop, int frameLength, int period,
                                                             boost::shared_ptr<Hpcp::CHpcp> profile,
                                                             SpectrumList* output)
    : FrameFeatureExtractor(hop, frameLength), period_(period), profile_(std::move(profile)), output_(output) {
    assert(profile_);
    assert(output_);
    counter_ = warmUp();
    semitones_.assign(static_cast<std::size_t>(profile_->featureSize(Hpcp::CHpcp::kSemitonePower)), 0.0);
}

// The negative start delays the first spectrum by half a frame. With hop 512, frame length 8192
// and period 4 the count starts at -8, so the first spectrum comes on push 12, its frame centred 4
// hops into the segment.
int SemitoneFrameFeatureExtractor::warmUp() const { return 2 * hop_ == 0 ? 0 : -(frameLength_ / (2 * hop_)); }

void SemitoneFrameFeatureExtractor::push(const float* samples, int count) {
    FrameFeatureExtractor::push(samples, count);
    if (++counter_ != period_) return;
    counter_ = 0;
    profile_->process(frame(), frameLength_);
    const float* power = profile_->featureData(Hpcp::CHpcp::kSemitonePower);
    // semitones_ is sized once in the constructor and reused; the list receives its own copy.
    std::copy_n(power, semitones_.size(), semitones_.begin());
    output_->push_back(semitones_);
}

void SemitoneFrameFeatureExtractor::reset() {
    output_->clear();
    counter_ = warmUp();
}

BeatFrameFeatureExtractor::BeatFrameFeatureExtractor(int hop, int frameLength,
                                                     boost::shared_ptr<Bexto::CBeatDetect> detector)
    : FrameFeatureExtractor(hop, frameLength), detector_(std::move(detector)) {
    assert(detector_);
}

void BeatFrameFeatureExtractor::push(const float* samples, int count) {
    FrameFeatureExtractor::push(samples, count);
    detector_->addData(frame(), frameLength_);
}

void BeatFrameFeatureExtractor::reset() { detector_->reset(); }

}  // namespace harva
