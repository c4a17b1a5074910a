/*
 * Carries file-transfer messages from the calling threads to an output port through a byte ring of
 * variable-length records. mutex_ guards the ring, the counters and the port, and is held only
 * while records are copied in or out. drain() holds drainMutex_ throughout and takes mutex_ inside
 * it, so sending never blocks threads that are queueing.
 */
#include "instrument/oxa/standin/MultiChannelAUPlayer.h"

#include <vector>

namespace nw::instrument::oxa::standin {

MultiChannelAUPlayer& MultiChannelAUPlayer::instance() {
    static MultiChannelAUPlayer* player = new MultiChannelAUPlayer;  // lives for the whole run
    return *player;
}

void MultiChannelAUPlayer::outMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length,
                                                    std::int32_t port) {
    // The length cap keeps length + 5 at 255 or less, which fits the record's single length byte.
    if (bytes == nullptr || length == 0 || length > kOxaMaxMessage) return;
    bool drainNow = false;
    {
        std::lock_guard lock(mutex_);
        const std::size_t record = length + 5u;
        if (used_ + record > ring_.size()) return;
        // Records may wrap: with head_ at 16380 and an empty ring, an 8-byte record fills 16380 to
        // 16383, then 0 to 3.
        std::size_t w = (head_ + used_) % ring_.size();
        auto put = [&](std::uint8_t b) {
            ring_[w] = b;
            w = (w + 1) % ring_.size();
        };
        put(static_cast<std::uint8_t>(record));
        for (std::uint16_t i = 0; i < length; ++i) put(bytes[i]);
        const auto p = static_cast<std::uint32_t>(port);
        for (int s = 24; s >= 0; s -= 8) put(static_cast<std::uint8_t>(p >> s));
        used_ += record;
        ++accepted_;
        drainNow = autoDrain_ && port_ != nullptr;
    }
    // Called after the lock is released, because drain() locks mutex_ itself and std::mutex is not
    // recursive.
    if (drainNow) drain();
}

std::size_t MultiChannelAUPlayer::drain() {
    std::lock_guard drainLock(drainMutex_);  // records leave in order even with two drainers
    std::size_t sent = 0;
    for (;;) {
        std::vector<std::uint8_t> batch;
        sequencer::MidiOutputPort* port = nullptr;
        {
            std::lock_guard lock(mutex_);
            // The port is read once per batch, so a batch already taken still goes to the old port
            // after setOutputPort. With no port, records are removed and counted but not sent.
            port = port_;
            std::size_t taken = 0;
            while (used_ > 0) {
                const std::size_t record = ring_[head_];
                // Four 255-byte records make 1020, so a fifth waits for the next batch. A single
                // record is always below the limit, so an empty batch means an empty ring.
                if (taken + record > kOxaDrainBytes) break;
                for (std::size_t i = 0; i < record; ++i) batch.push_back(ring_[(head_ + i) % ring_.size()]);
                head_ = (head_ + record) % ring_.size();
                used_ -= record;
                taken += record;
            }
        }
        if (batch.empty()) return sent;
        for (std::size_t at = 0; at < batch.size();) {
            const std::size_t record = batch[at];
            const std::uint8_t* msg = &batch[at + 1];
            const std::size_t len = record - 5;
            const std::uint8_t* pb = msg + len;
            const auto p = static_cast<std::int32_t>((std::uint32_t{pb[0]} << 24) | (std::uint32_t{pb[1]} << 16) |
                                                     (std::uint32_t{pb[2]} << 8) | pb[3]);
            if (port) port->sendMidiForOxaWithMessage(msg, static_cast<std::uint16_t>(len), p);
            ++sent;
            at += record;
        }
    }
}

void MultiChannelAUPlayer::setOutputPort(sequencer::MidiOutputPort* port, bool autoDrain) {
    std::lock_guard lock(mutex_);
    port_ = port;
    autoDrain_ = autoDrain;
}

std::size_t MultiChannelAUPlayer::acceptedCount() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

// The ring's bytes can stay, since used_ alone decides what is read; the port setting is kept too.
void MultiChannelAUPlayer::reset() {
    std::lock_guard lock(mutex_);
    head_ = used_ = accepted_ = 0;
}

}  // namespace nw::instrument::oxa::standin
