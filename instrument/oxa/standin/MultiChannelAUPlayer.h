// Stand-in for the audio engine's file-transfer System Exclusive queue
// (MultiChannelAUPlayer::outMidiForOxaWithMessage and its drain). The audio
// engine's own queue, drained by its render cycle, replaces this class when
// the audio engine lands; until then the instrument link sends through it.
//
// Like the engine's queue it copies each message, under a lock, into a record
// of one length byte (message length + 5), the message and the port as four
// bytes most significant first, in a ring of 16384 bytes; a record that does
// not fit, or a message over 250 bytes, is dropped without notice. drain()
// takes whole records from at most the first 1024 bytes and sends each through
// the output port. With auto-drain on (the default once an output port is
// set), every enqueue drains at once on the calling thread, which stands in
// for the next render cycle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "sequencer/audio/MidiOutputPort.h"

namespace nw::instrument::oxa::standin {

inline constexpr std::size_t kOxaQueueBytes = 16384;
inline constexpr std::size_t kOxaDrainBytes = 1024;
inline constexpr std::size_t kOxaMaxMessage = 250;

class MultiChannelAUPlayer {
public:
    static MultiChannelAUPlayer& instance();

    // Any thread.
    void outMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port);
    // Any thread that may block: sends the queued records; answers how many.
    std::size_t drain();

    void setOutputPort(sequencer::MidiOutputPort* port, bool autoDrain = true);
    // Messages accepted into the queue so far (tests).
    std::size_t acceptedCount() const;
    // Drops everything queued and resets the count (tests).
    void reset();

private:
    mutable std::mutex mutex_;
    std::mutex drainMutex_;
    std::array<std::uint8_t, kOxaQueueBytes> ring_{};
    std::size_t head_ = 0, used_ = 0, accepted_ = 0;
    sequencer::MidiOutputPort* port_ = nullptr;
    bool autoDrain_ = false;
};

}  // namespace nw::instrument::oxa::standin
