// The render cycle: both callbacks, the tone generator's chunks, the
// mixdown tap and the click. Render thread only.
#include <cmath>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace nw::sequencer {

using platform::audio::AudioBufferList;
using platform::audio::AudioTimeStamp;

// The order matters: the timer runs first, so what it queues is drained and heard in the same
// cycle instead of the next. Queues drain from 0 to 4, then file transfers, and only then is sound
// rendered.
int MultiChannelAUPlayer::mixerRenderCallback(void* context, const AudioTimeStamp&, std::uint32_t, std::uint32_t frames,
                                              AudioBufferList& io) {
    auto* self = static_cast<MultiChannelAUPlayer*>(context);
    // Announced before the pointer is read, so setMidiTimer() can tell when
    // a replaced timer is no longer in use (see there).
    self->renderInTimer_.store(true, std::memory_order_seq_cst);
    // Sequentially consistent on both the flag and the pointer: with weaker ordering this load
    // could take effect before the store above, and the replaced timer could be entered unnoticed.
    if (MidiTimer* timer = self->midiTimer_.load(std::memory_order_seq_cst)) timer->timerCallbackFromTimerSource();
    self->renderInTimer_.store(false, std::memory_order_seq_cst);
    for (MidiByteRing& q : self->queues_) self->processQueue(q);
    self->processQueueForOxa();
    self->renderToneGenerator(frames, io);
    return 0;
}

// Fills the cycle in pieces the tone generator accepts: 1000 frames at frameSamples_ 256 are
// rendered as 256, 256, 256 and 232. It also starts an armed mixdown at the first sound.
void MultiChannelAUPlayer::renderToneGenerator(std::uint32_t frames, AudioBufferList& io) {
    const bool armed = audioRecState_.load(std::memory_order_acquire) == 2;
    double level = 0;
    std::uint32_t done = 0;
    while (done < frames) {
        const std::uint32_t n = std::min(frameSamples_, frames - done);
        const std::uint32_t status = softToneGenerator_
                                         ? softToneGenerator_->process(renderLeft_.data(), renderRight_.data(),
                                                                       static_cast<std::int32_t>(n))
                                         : kNoToneGenerator;
        // A chunk that was not rendered plays as silence, not as whatever the buffers held from
        // the chunk before.
        if (status != 0) {
            std::fill_n(renderLeft_.begin(), n, 0.0f);
            std::fill_n(renderRight_.begin(), n, 0.0f);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            io.buffers[0][done + i] = floatTo824(renderLeft_[i]);
            io.buffers[1][done + i] = floatTo824(renderRight_[i]);
        }
        if (armed) {
            for (std::uint32_t i = 0; i < n; ++i) {
                // Absolute values keep positive and negative samples from cancelling. NaNs are
                // left out because a single one would make the sum NaN, and level > 0 would then
                // be false.
                const double l = std::fabs(static_cast<double>(renderLeft_[i]));
                const double r = std::fabs(static_cast<double>(renderRight_[i]));
                if (!std::isnan(l)) level += l;
                if (!std::isnan(r)) level += r;
            }
        }
        done += n;
    }
    // The level is the tone generator's alone, so hosted instruments do not start an armed
    // mixdown. The tap runs after the mixer in the same cycle, so it already sees state 1 and
    // records this cycle from its first frame.
    if (armed && level > 0) {
        std::uint8_t expected = 2;  // a stop meanwhile wins
        audioRecState_.compare_exchange_strong(expected, 1, std::memory_order_seq_cst);
    }
}

// The tap comes before the click, which keeps the metronome audible but out of the mixdown file.
int MultiChannelAUPlayer::remoteRenderCallback(void* context, const AudioTimeStamp& time, std::uint32_t,
                                               std::uint32_t frames, AudioBufferList& io) {
    auto* self = static_cast<MultiChannelAUPlayer*>(context);
    self->graph_.mixer().render(time, frames, io);
    self->tapMixdown(frames, io);
    // The routing host's sender port does not exist on this platform, so
    // there is nothing to hand the mix to and nothing mutes it.
    self->mixClick(frames, io);
    return 0;
}

void MultiChannelAUPlayer::tapMixdown(std::uint32_t frames, const AudioBufferList& io) {
    // Raised before the state is read, the same handshake as renderInTimer_: whoever changes the
    // state can then wait until the render thread is out of the tap.
    renderInTap_.store(true, std::memory_order_seq_cst);
    if (audioRecState_.load(std::memory_order_seq_cst) == 1) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            // Interleaves the two channels: frame 5 lands in elements 10 and 11.
            tapScratch_[2 * i] = platform::audio::sample824To16(io.buffers[0][i]);
            tapScratch_[2 * i + 1] = platform::audio::sample824To16(io.buffers[1][i]);
        }
        // A failed push loses this cycle's frames and is counted, but the notification is posted
        // once. The flag is set only if the post was accepted, so a refused post is tried again at
        // the next failure.
        if (!mixdown_.push(tapScratch_.get(), frames)) {
            mixdownFailures_.fetch_add(1, std::memory_order_relaxed);
            if (!mixdownFailurePosted_.load(std::memory_order_relaxed)) {
                const bool posted = dispatch::postFromRenderThread(
                    [] { foundation::NotificationCenter::defaultCenter().post("ExtAudioFileWriteAsync"); });
                if (posted) mixdownFailurePosted_.store(true, std::memory_order_relaxed);
            }
        }
    }
    renderInTap_.store(false, std::memory_order_seq_cst);
}

// Adds the click to the finished mix. A start takes effect at the first frame of the cycle that
// sees its request.
void MultiChannelAUPlayer::mixClick(std::uint32_t frames, AudioBufferList& io) {
    const ClickSounds* sounds = clickSounds_.acquire();
    const std::uint64_t generation = sounds ? sounds->generation : 0;
    // clickCurrent_ points into the published vectors, so it must be let go as soon as the pair
    // changes; going on would read samples of the replaced pair.
    if (generation != clickHeldGeneration_) {  // a new pair ends the click sounding
        clickHeldGeneration_ = generation;
        clickCurrent_ = nullptr;
        clickRp_ = 0;
    }
    const std::uint32_t request = clickRequest_.load(std::memory_order_acquire);
    // Any changed number restarts from the first sample, and several requests between two cycles
    // sound as the last one only. Request 7 is count 3 with the accent bit set. It is marked seen
    // even with no sounds loaded, so it does not play late once they arrive.
    if (request != clickSeen_) {
        clickSeen_ = request;
        clickCurrent_ = nullptr;
        clickRp_ = 0;
        if (sounds != nullptr) {
            const std::vector<std::int32_t>& s = (request & 1) ? sounds->accent : sounds->click;
            if (!s.empty()) {
                clickCurrent_ = s.data();
                clickFrames_ = static_cast<std::uint32_t>(s.size());
            }
        }
    }
    if (clickCurrent_ == nullptr) return;
    const double volume = clickVolume_.load(std::memory_order_relaxed);
    // A 600-frame click in 256-frame cycles plays as 256, 256 and 88 frames, with clickRp_
    // carrying the position across.
    const std::uint32_t n = std::min(clickFrames_ - clickRp_, frames);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Summed in 64 bits and then clamped, so a loud click over a loud mix saturates instead of
        // wrapping around.
        const auto s = static_cast<std::int64_t>(volume * clickCurrent_[clickRp_ + i]);
        io.buffers[0][i] = platform::audio::clamp824(io.buffers[0][i] + s);
        io.buffers[1][i] = platform::audio::clamp824(io.buffers[1][i] + s);
    }
    clickRp_ += n;
    if (clickRp_ >= clickFrames_) {
        clickCurrent_ = nullptr;
        clickRp_ = 0;
    }
}

}  // namespace nw::sequencer
