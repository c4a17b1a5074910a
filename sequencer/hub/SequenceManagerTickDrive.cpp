// The tick drive: once per render cycle with ticks due, both sequences step
// one tick per due tick, then the timing clock and active sensing go out.
// Both bytes enter the engine's external-output ring in order (the drive runs
// inside the render cycle, so the ring keeps its one producer) and the
// engine's MIDI output thread hands them to the port: nothing here reaches
// the CoreMIDI layer, which locks and allocates.
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

namespace {

// Seconds between two times, with the borrow taken when the microseconds are
// smaller.
double secondsBetween(const Timeval& later, const Timeval& earlier) {
    std::int64_t sec = later.sec - earlier.sec;
    std::int64_t usec = later.usec - earlier.usec;
    if (usec < 0) {
        usec += 1000000;
        sec -= 1;
    }
    return static_cast<double>(sec) + static_cast<double>(usec) / 1e6;
}

}  // namespace

Timeval SequenceManager::timevalOf(double seconds) {
    Timeval tv;
    tv.sec = static_cast<std::int64_t>(seconds);
    tv.usec = static_cast<std::int32_t>((seconds - static_cast<double>(tv.sec)) * 1e6);
    return tv;
}

void SequenceManager::midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*,
                                std::uint16_t internalTimingClockSendCount) {
    if (elapsedTick == 0) return;
    for (std::uint16_t i = 0; i < elapsedTick; ++i) {
        pattSeq_->proceedSeqTimer(1);
        songSeq_->proceedSeqTimer(1);
    }
    if (isClockOut() && internalTimingClockSendCount != 0) {
        const std::uint8_t clock = 0xF8;
        for (std::uint16_t i = 0; i < internalTimingClockSendCount; ++i) {
            if (!engine_->sendExternalFromRenderThread(&clock, 1))
                externalDrops_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // The injectable monotonic clock, read once per cycle with ticks due.
    const Timeval now = timevalOf(this->now());
    if (secondsBetween(now, lastTxFETv_) > kActiveSensingInterval) {
        const std::uint8_t sensing = 0xFE;
        if (!engine_->sendExternalFromRenderThread(&sensing, 1)) externalDrops_.fetch_add(1, std::memory_order_relaxed);
        lastTxFETv_ = now;
    }
}

}  // namespace nw::sequencer
