// The byte ring under every MIDI queue of the engine, the keyboard sender's
// queue and the mixdown tap: a bounded ring of fixed-size elements for one
// producer thread and one consumer thread, without locks. The producer
// stores the element bytes and then publishes wp (release); the consumer
// reads wp (acquire) before the bytes and publishes rp (release) after
// copying them out. A multi-element write publishes wp once, so the consumer
// never sees part of it. Holds at most bufSize - 1 elements.
#pragma once

#include <atomic>
#include <cstdint>

namespace nw::sequencer {

struct MidiByteRing {
    std::uint8_t* buf = nullptr;  // bufSize * typeSize bytes, owned by the creator
    std::uint32_t bufSize = 0;
    std::uint8_t typeSize = 0;
    std::atomic<std::uint32_t> rp{0};
    std::atomic<std::uint32_t> wp{0};
};

// 1, or 0 (nothing changed) for a missing ring or storage, fewer than 2 slots
// or an element size of 0. Before either side runs.
int MidiByteRingInit(MidiByteRing* ring, void* storage, std::uint32_t slots, std::uint8_t typeSize);
// Producer side.
int MidiByteRingPut(MidiByteRing* ring, const void* element);
int MidiByteRingPutValue(MidiByteRing* ring, std::uint8_t value);
std::uint32_t MidiByteRingWrite(MidiByteRing* ring, const void* elements, std::uint32_t count, bool allOrNothing);
// Either side (a snapshot).
std::uint32_t MidiByteRingFreeCount(const MidiByteRing* ring);
// Consumer side.
int MidiByteRingGet(MidiByteRing* ring, void* element);
std::uint32_t MidiByteRingRead(MidiByteRing* ring, void* elements, std::uint32_t count, bool peek);
// Consumer side: drops up to `count` elements, giving how many it dropped.
std::uint32_t MidiByteRingDiscard(MidiByteRing* ring, std::uint32_t count);

}  // namespace nw::sequencer
