#include "midi/rtpmidi/MidiMessage.h"

#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"

namespace nw::rtpmidi {

// ---- byte ring

void byteRingInit(ByteRing* r, std::uint8_t* data, std::uint64_t size) {
    r->data = data;
    r->size = size;
    r->mask = size - 1;
    r->read.store(0);
    r->write.store(0);
}

std::uint64_t byteRingFree(const ByteRing* r) {
    return (r->read.load(std::memory_order_acquire) - r->write.load(std::memory_order_acquire) - 1) & r->mask;
}
std::uint64_t byteRingUsed(const ByteRing* r) {
    return (r->write.load(std::memory_order_acquire) - r->read.load(std::memory_order_acquire)) & r->mask;
}

std::int32_t byteRingSetWrite(ByteRing* r, const std::uint8_t* address) {
    if (r->data == nullptr || address < r->data || address >= r->data + r->size) return kApiInvalid;
    const std::uint64_t pos = static_cast<std::uint64_t>(address - r->data);
    const std::uint64_t rd = r->read.load(std::memory_order_acquire);
    const std::uint64_t wr = r->write.load(std::memory_order_acquire);
    // Inside the unread part [read, write): those bytes are still in use.
    const std::uint64_t used = (wr - rd) & r->mask;
    if (((pos - rd) & r->mask) < used) return kApiEmpty;
    r->write.store(pos, std::memory_order_release);
    return 0;
}

std::int32_t byteRingCopyOut(const ByteRing* r, const std::uint8_t* start, std::uint64_t count, std::uint8_t* buffer,
                             std::uint64_t capacity) {
    if (r->data == nullptr || start < r->data || start >= r->data + r->size) return kApiInvalid;
    if (capacity < count) return kApiNoRoom;
    std::uint64_t pos = static_cast<std::uint64_t>(start - r->data);
    const std::uint64_t wr = r->write.load(std::memory_order_acquire);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (pos == wr) return kApiEmpty;
        buffer[i] = r->data[pos];
        pos = (pos + 1) & r->mask;
    }
    return 0;
}

// ---- message records

void midiMsgInit(MidiMessage* m) {
    m->kind = kKindNone;
    m->flag = 0;
    m->length = 0;
    m->inRing = false;
    m->ringPos = nullptr;
    m->time = 0;
    std::memset(m->storage.inlineBytes, 0, sizeof m->storage.inlineBytes);
}

void midiMsgRelease(MidiMessage* m) {
    if (m->inRing && m->storage.ring != nullptr && m->ringPos != nullptr) {
        ByteRing* r = m->storage.ring;
        const std::uint64_t pos = static_cast<std::uint64_t>(m->ringPos - r->data);
        if (pos == r->read.load(std::memory_order_acquire)) {
            r->read.store((pos + m->length) & r->mask, std::memory_order_release);
        }
    }
    midiMsgInit(m);
}

const std::uint8_t* midiMsgBytes(const MidiMessage* m) { return m->inRing ? m->ringPos : m->storage.inlineBytes; }

std::uint8_t midiMsgByteAt(const MidiMessage* m, std::uint64_t i) {
    if (!m->inRing) return i < 8 ? m->storage.inlineBytes[i] : 0;
    const ByteRing* r = m->storage.ring;
    return r->data[(static_cast<std::uint64_t>(m->ringPos - r->data) + i) & r->mask];
}

std::int32_t midiMsgBeginInRing(MidiMessage* m, ByteRing* ring) {
    if (ring == nullptr) ring = m->inRing ? m->storage.ring : nullptr;
    if (ring == nullptr || ring->data == nullptr) return kApiInternal;
    if (byteRingFree(ring) == 0) return kApiNoRoom;
    m->storage.ring = ring;
    m->ringPos = ring->data + ring->write.load(std::memory_order_acquire);
    m->length = 0;
    m->inRing = true;
    return 0;
}

std::int32_t midiMsgAppend(MidiMessage* m, std::uint8_t byte) {
    if (m->inRing) {
        ByteRing* r = m->storage.ring;
        if (byteRingFree(r) == 0) return kApiNoRoom;
        const std::uint64_t wr = r->write.load(std::memory_order_relaxed);
        r->data[wr] = byte;
        r->write.store((wr + 1) & r->mask, std::memory_order_release);
        ++m->length;
        return 0;
    }
    if (m->length >= 3) return kApiNoRoom;
    m->storage.inlineBytes[m->length++] = byte;
    return 0;
}

std::int32_t midiMsgDropLast(MidiMessage* m) {
    if (m->length == 0) return kApiEmpty;
    if (m->inRing) {
        ByteRing* r = m->storage.ring;
        r->write.store((r->write.load() - 1) & r->mask, std::memory_order_release);
    }
    --m->length;
    return 0;
}

std::int32_t midiMsgRewind(MidiMessage* m) {
    if (!m->inRing) return kApiEmpty;
    ByteRing* r = m->storage.ring;
    r->write.store(static_cast<std::uint64_t>(m->ringPos - r->data), std::memory_order_release);
    m->length = 0;
    return 0;
}

std::int32_t midiMsgMoveToRing(MidiMessage* m, ByteRing* other) {
    if (!m->inRing || other == nullptr) return kApiEmpty;
    ByteRing* old = m->storage.ring;
    if (byteRingFree(other) < m->length) return kApiNoRoom;
    const std::uint64_t start = static_cast<std::uint64_t>(m->ringPos - old->data);
    // The bytes must be the newest of their ring, so giving them back is a rewind.
    if (((old->write.load() - start) & old->mask) != m->length) return kApiEmpty;
    const std::uint64_t dst = other->write.load();
    for (std::uint64_t i = 0; i < m->length; ++i) other->data[(dst + i) & other->mask] = old->data[(start + i) & old->mask];
    other->write.store((dst + m->length) & other->mask, std::memory_order_release);
    old->write.store(start, std::memory_order_release);
    m->storage.ring = other;
    m->ringPos = other->data + dst;
    return 0;
}

void midiMsgDetach(MidiMessage* m) {
    m->inRing = false;
    m->ringPos = nullptr;
    m->length = 0;
    std::memset(m->storage.inlineBytes, 0, sizeof m->storage.inlineBytes);
}

std::uint64_t midiMsgRoom(const MidiMessage* m) {
    return m->inRing ? byteRingFree(m->storage.ring) : (m->length < 3 ? 3 - m->length : 0);
}

std::int32_t midiMsgCopyOut(const MidiMessage* m, std::uint8_t* buffer, std::uint64_t capacity) {
    if (capacity < m->length) return kApiNoRoom;
    if (!m->inRing) {
        std::memcpy(buffer, m->storage.inlineBytes, m->length);
        return 0;
    }
    const ByteRing* r = m->storage.ring;
    const std::uint64_t start = static_cast<std::uint64_t>(m->ringPos - r->data);
    if (((r->write.load(std::memory_order_acquire) - start) & r->mask) < m->length) return kApiEmpty;
    for (std::uint64_t i = 0; i < m->length; ++i) buffer[i] = r->data[(start + i) & r->mask];
    return 0;
}

std::int32_t midiMsgSysExBody(const MidiMessage* m, std::uint8_t* buffer, std::uint64_t* size) {
    const std::uint64_t framing = m->inRing ? 2 : 1;
    if (m->length < framing) return kApiEmpty;
    const std::uint64_t body = m->length - framing;
    if (size == nullptr || *size < body) return kApiNoRoom;
    for (std::uint64_t i = 0; i < body; ++i) buffer[i] = midiMsgByteAt(m, i + 1);
    *size = body;
    return 0;
}

bool midiMsgIsSysExData(const MidiMessage* m) {
    if (m->length == 0) return false;
    const std::uint8_t first = midiMsgByteAt(m, 0);
    return first == 0xF7 || (first == 0xF0 && !midiMsgIsMtcFull(m));
}

bool midiMsgIsMtcFull(const MidiMessage* m) {
    if (m->length != 10 || (m->kind != kKindSysExComplete && m->kind != kKindSysExCompleteDropped)) return false;
    std::uint8_t b[10];
    for (int i = 0; i < 10; ++i) b[i] = midiMsgByteAt(m, static_cast<std::uint64_t>(i));
    return isMtcFullFrame(b, 10) && b[9] == (m->kind == kKindSysExComplete ? 0xF7 : 0xF5);
}

bool midiMsgIsF4F5(const MidiMessage* m) {
    if (m->length == 0) return false;
    const std::uint8_t f = midiMsgByteAt(m, 0);
    return f == 0xF4 || f == 0xF5;
}

bool midiMsgIsModeControl(const MidiMessage* m) {
    if (m->length != 3 || (midiMsgByteAt(m, 0) & 0xF0) != 0xB0) return false;
    const std::uint8_t c = midiMsgByteAt(m, 1);
    return c == 120 || c >= 123;
}

bool midiMsgIsResetControllers(const MidiMessage* m) {
    return m->length == 3 && (midiMsgByteAt(m, 0) & 0xF0) == 0xB0 && midiMsgByteAt(m, 1) == 121;
}

bool midiMsgNeverMatches(const MidiMessage*) { return false; }

std::int32_t midiMsgSetInline(MidiMessage* m, const std::uint8_t* bytes, std::uint64_t length) {
    if (length == 0 || length > 3) return kApiInvalid;
    midiMsgInit(m);
    std::memcpy(m->storage.inlineBytes, bytes, length);
    m->length = length;
    m->kind = midiKindOf(bytes[0], bytes[length - 1]);
    return 0;
}

// ---- message ring

void msgRingInit(MidiMessageRing* r, MidiMessage* array, std::uint32_t count) {
    r->records = array;
    r->count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        midiMsgInit(&array[i]);
        array[i].free = true;
    }
    r->read.store(0);
    r->write.store(0);
}

std::int32_t msgRingPush(MidiMessageRing* r, const MidiMessage* m) {
    const std::uint32_t w = r->write.load(std::memory_order_relaxed);
    const std::uint32_t next = (w + 1) % r->count;
    if (next == r->read.load(std::memory_order_acquire)) return kApiNoRoom;
    r->records[w] = *m;
    r->records[w].free = false;
    r->write.store(next, std::memory_order_release);
    return 0;
}

MidiMessage* msgRingPeek(MidiMessageRing* r) { return msgRingAt(r, 0); }

MidiMessage* msgRingAt(MidiMessageRing* r, std::uint32_t offset) {
    if (offset >= msgRingCount(r)) return nullptr;
    return &r->records[(r->read.load(std::memory_order_relaxed) + offset) % r->count];
}

void msgRingDrop(MidiMessageRing* r) {
    const std::uint32_t rd = r->read.load(std::memory_order_relaxed);
    if (rd == r->write.load(std::memory_order_acquire)) return;
    midiMsgInit(&r->records[rd]);
    r->records[rd].free = true;
    r->read.store((rd + 1) % r->count, std::memory_order_release);
}

void msgRingDropN(MidiMessageRing* r, std::uint32_t n, MidiMessageVisitor fn, void* user) {
    for (std::uint32_t i = 0; i < n; ++i) {
        MidiMessage* m = msgRingPeek(r);
        if (m == nullptr) return;
        if (fn != nullptr) fn(m, user);
        msgRingDrop(r);
    }
}

std::int32_t msgRingForEach(MidiMessageRing* r, MidiMessageVisitor fn, void* user) {
    const std::uint32_t n = msgRingCount(r);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int32_t rc = fn(msgRingAt(r, i), user);
        if (rc != 0) return rc;
    }
    return 0;
}

void msgRingClear(MidiMessageRing* r) {
    while (MidiMessage* m = msgRingPeek(r)) {
        midiMsgRelease(m);
        msgRingDrop(r);
    }
    r->read.store(0);
    r->write.store(0);
}

std::uint32_t msgRingCount(const MidiMessageRing* r) {
    const std::uint32_t w = r->write.load(std::memory_order_acquire);
    const std::uint32_t rd = r->read.load(std::memory_order_acquire);
    return (w + r->count - rd) % r->count;
}

// ---- small set

void smallSetInit(SmallValueSet* s) {
    s->count = 0;
    for (auto& v : s->values) v = static_cast<std::uint32_t>(kApiInternal);
}

std::int32_t smallSetAdd(SmallValueSet* s, std::uint32_t v) {
    for (std::uint64_t i = 0; i < s->count; ++i) {
        if (s->values[i] == v) return 0;
    }
    if (s->count >= 13) return kApiNoRoom;
    s->values[s->count++] = v;
    return 0;
}

std::int32_t smallSetGet(const SmallValueSet* s, std::uint64_t index, std::uint32_t* out) {
    if (s->count == 0) return kApiEmpty;
    if (index >= s->count || out == nullptr) return kApiInvalid;
    *out = s->values[index];
    return 0;
}

std::uint64_t smallSetCount(const SmallValueSet* s) { return s->count; }

}  // namespace nw::rtpmidi
