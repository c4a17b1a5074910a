// The keyboard sender's queue: records of (options >> 7, options & 0x7F,
// length, message bytes) on a MidiByteRing. Every header byte is below 0x80
// and every message begins with a status byte, which is how the drain finds
// messages. One producer thread enqueues, one consumer thread drains.
#pragma once

#include <cstdint>
#include <memory>

#include "sequencer/audio/MidiByteRing.h"

namespace nw::sequencer {

class MidiQueue;

class MidiQueueDelegate {
public:
    virtual ~MidiQueueDelegate() = default;
    // On the draining thread; the delegate may change the bytes.
    virtual void midiQueue(MidiQueue& queue, std::uint8_t* bytes, std::uint16_t length, std::int32_t options) = 0;
};

class MidiQueue {
public:
    MidiQueue() : MidiQueue(512) {}
    explicit MidiQueue(std::uint16_t bufSize);
    void setDelegate(MidiQueueDelegate* delegate) { delegate_ = delegate; }
    MidiQueueDelegate* delegate() const { return delegate_; }
    // Producer thread. The length, or 0 (nothing stored) for an empty message,
    // one of 128 bytes or more, one without a leading status byte, or when
    // fewer than length + 3 bytes are free.
    std::uint32_t enqueueMidiMessage(const std::uint8_t* bytes, std::uint32_t length, std::int32_t options);
    // Consumer thread. Hands every whole queued message to the delegate, in order.
    void dequeueAllMidiMessages();

private:
    MidiQueueDelegate* delegate_ = nullptr;
    std::unique_ptr<std::uint8_t[]> queBuf_;
    MidiByteRing que_;
    bool hasRing_ = false;
    std::uint8_t dequeBuf_[256] = {};
};

}  // namespace nw::sequencer
