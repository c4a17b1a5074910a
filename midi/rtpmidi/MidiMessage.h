// The message record (one MIDI message inline or in a byte ring), the
// power-of-two byte ring, the fixed ring of message records, and a small set of
// at most 13 values. No locks, no allocation.
//
// Threads: a ring's indexes are atomics so that one producer thread and one
// consumer thread may share it (the host's send path fills the send queue, the
// command thread drains it); everything else belongs to one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nw::rtpmidi {

struct ByteRing {
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> write{0};
    std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t mask = 0;
};

void byteRingInit(ByteRing* r, std::uint8_t* data, std::uint64_t size);  // size: a power of two
std::uint64_t byteRingFree(const ByteRing* r);
std::uint64_t byteRingUsed(const ByteRing* r);
std::int32_t byteRingSetWrite(ByteRing* r, const std::uint8_t* address);
std::int32_t byteRingCopyOut(const ByteRing* r, const std::uint8_t* start, std::uint64_t count, std::uint8_t* buffer,
                             std::uint64_t capacity);

struct MidiMessage {
    std::uint32_t kind = 11;
    std::uint8_t flag = 0;
    union {
        std::uint8_t inlineBytes[8];
        ByteRing* ring;
    } storage{};
    std::uint8_t* ringPos = nullptr;
    std::uint64_t length = 0;
    bool inRing = false;
    std::int32_t time = 0;
    std::uint16_t sequence = 0;
    bool free = true;
};

void midiMsgInit(MidiMessage* m);
void midiMsgRelease(MidiMessage* m);
const std::uint8_t* midiMsgBytes(const MidiMessage* m);
std::uint8_t midiMsgByteAt(const MidiMessage* m, std::uint64_t index);  // follows the ring's wrap-around
std::int32_t midiMsgBeginInRing(MidiMessage* m, ByteRing* ring);
std::int32_t midiMsgAppend(MidiMessage* m, std::uint8_t byte);
std::int32_t midiMsgDropLast(MidiMessage* m);
std::int32_t midiMsgRewind(MidiMessage* m);
std::int32_t midiMsgMoveToRing(MidiMessage* m, ByteRing* other);
void midiMsgDetach(MidiMessage* m);
std::uint64_t midiMsgRoom(const MidiMessage* m);
std::int32_t midiMsgCopyOut(const MidiMessage* m, std::uint8_t* buffer, std::uint64_t capacity);
std::int32_t midiMsgSysExBody(const MidiMessage* m, std::uint8_t* buffer, std::uint64_t* size);
bool midiMsgIsSysExData(const MidiMessage* m);
bool midiMsgIsMtcFull(const MidiMessage* m);
bool midiMsgIsF4F5(const MidiMessage* m);
bool midiMsgIsModeControl(const MidiMessage* m);
bool midiMsgIsResetControllers(const MidiMessage* m);
bool midiMsgNeverMatches(const MidiMessage* m);
// Fills the inline bytes from a short message (at most 3 bytes) with its kind.
std::int32_t midiMsgSetInline(MidiMessage* m, const std::uint8_t* bytes, std::uint64_t length);

struct MidiMessageRing {
    MidiMessage* records = nullptr;
    std::uint32_t count = 0;
    std::atomic<std::uint32_t> read{0};
    std::atomic<std::uint32_t> write{0};
};

using MidiMessageVisitor = std::int32_t (*)(MidiMessage* m, void* user);

void msgRingInit(MidiMessageRing* r, MidiMessage* array, std::uint32_t count);
std::int32_t msgRingPush(MidiMessageRing* r, const MidiMessage* m);
MidiMessage* msgRingPeek(MidiMessageRing* r);
MidiMessage* msgRingAt(MidiMessageRing* r, std::uint32_t offset);  // offset from read, or nullptr
void msgRingDrop(MidiMessageRing* r);
void msgRingDropN(MidiMessageRing* r, std::uint32_t n, MidiMessageVisitor fn, void* user);
std::int32_t msgRingForEach(MidiMessageRing* r, MidiMessageVisitor fn, void* user);
void msgRingClear(MidiMessageRing* r);
std::uint32_t msgRingCount(const MidiMessageRing* r);

struct SmallValueSet {
    std::uint64_t count = 0;
    std::uint32_t values[13];
};
void smallSetInit(SmallValueSet* s);
std::int32_t smallSetAdd(SmallValueSet* s, std::uint32_t v);
std::int32_t smallSetGet(const SmallValueSet* s, std::uint64_t index, std::uint32_t* out);
std::uint64_t smallSetCount(const SmallValueSet* s);

}  // namespace nw::rtpmidi
