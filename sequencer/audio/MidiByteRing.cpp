/*
 * Moves fixed-size elements in and out of a circular buffer by index arithmetic. rp and wp are
 * slot numbers, kept below bufSize, and every byte offset is the slot times typeSize. Each side
 * loads its own index relaxed, because it alone stores it once the ring is in use, and loads the
 * other's with acquire. Init must succeed first: until buf is set, the other calls return 0.
 */
#include "sequencer/audio/MidiByteRing.h"

#include <cstring>

namespace nw::sequencer {
namespace {

// Equal indices mean empty, so one slot must stay free: a completely filled ring would look the
// same. Wrapped example: size 8, rp 6, wp 2 gives 8 - 6 + 2 = 4 held.
std::uint32_t heldCount(std::uint32_t rp, std::uint32_t wp, std::uint32_t size) {
    return wp >= rp ? wp - rp : size - rp + wp;
}

}  // namespace

// Storage must hold slots * typeSize bytes, which is not checked here. One slot would leave no
// room for an element, hence the minimum of 2.
int MidiByteRingInit(MidiByteRing* ring, void* storage, std::uint32_t slots, std::uint8_t typeSize) {
    if (ring == nullptr || storage == nullptr || slots < 2 || typeSize == 0) return 0;
    ring->buf = static_cast<std::uint8_t*>(storage);
    ring->bufSize = slots;
    ring->typeSize = typeSize;
    ring->rp.store(0, std::memory_order_relaxed);
    ring->wp.store(0, std::memory_order_release);
    return 1;
}

std::uint32_t MidiByteRingFreeCount(const MidiByteRing* ring) {
    if (ring == nullptr || ring->buf == nullptr) return 0;
    const std::uint32_t rp = ring->rp.load(std::memory_order_acquire);
    const std::uint32_t wp = ring->wp.load(std::memory_order_acquire);
    return ring->bufSize - 1 - heldCount(rp, wp, ring->bufSize);
}

// When space is short, this either stores nothing or stores the leading elements that fit, and
// returns the number stored.
std::uint32_t MidiByteRingWrite(MidiByteRing* ring, const void* elements, std::uint32_t count, bool allOrNothing) {
    if (ring == nullptr || ring->buf == nullptr || count == 0) return 0;
    const std::uint32_t rp = ring->rp.load(std::memory_order_acquire);
    std::uint32_t wp = ring->wp.load(std::memory_order_relaxed);
    const std::uint32_t space = ring->bufSize - 1 - heldCount(rp, wp, ring->bufSize);
    if (count > space) {
        if (allOrNothing) return 0;
        count = space;
    }
    const auto* src = static_cast<const std::uint8_t*>(elements);
    // Copies up to the end of the buffer, then the rest from slot 0. Size 8, wp 6, count 4: two
    // elements go to slots 6 and 7, two to slots 0 and 1, and wp becomes 2.
    const std::uint32_t first = count < ring->bufSize - wp ? count : ring->bufSize - wp;
    std::memcpy(ring->buf + std::size_t{wp} * ring->typeSize, src, std::size_t{first} * ring->typeSize);
    if (count > first) {
        std::memcpy(ring->buf, src + std::size_t{first} * ring->typeSize, std::size_t{count - first} * ring->typeSize);
    }
    wp = (wp + count) % ring->bufSize;
    ring->wp.store(wp, std::memory_order_release);
    return count;
}

int MidiByteRingPut(MidiByteRing* ring, const void* element) {
    return MidiByteRingWrite(ring, element, 1, true) == 1 ? 1 : 0;
}

int MidiByteRingPutValue(MidiByteRing* ring, std::uint8_t value) {
    // A larger element size would make the copy read past the single byte of value.
    if (ring == nullptr || ring->typeSize != 1) return 0;
    return MidiByteRingPut(ring, &value);
}

std::uint32_t MidiByteRingRead(MidiByteRing* ring, void* elements, std::uint32_t count, bool peek) {
    if (ring == nullptr || ring->buf == nullptr || count == 0) return 0;
    const std::uint32_t wp = ring->wp.load(std::memory_order_acquire);
    std::uint32_t rp = ring->rp.load(std::memory_order_relaxed);
    const std::uint32_t held = heldCount(rp, wp, ring->bufSize);
    if (count > held) count = held;
    auto* dst = static_cast<std::uint8_t*>(elements);
    const std::uint32_t first = count < ring->bufSize - rp ? count : ring->bufSize - rp;
    std::memcpy(dst, ring->buf + std::size_t{rp} * ring->typeSize, std::size_t{first} * ring->typeSize);
    if (count > first) {
        std::memcpy(dst + std::size_t{first} * ring->typeSize, ring->buf, std::size_t{count - first} * ring->typeSize);
    }
    // A peek leaves rp alone, so the next read gives the same elements. Otherwise rp moves only
    // after the copy, since the producer may overwrite the slots as soon as it sees the new rp.
    if (!peek) {
        rp = (rp + count) % ring->bufSize;
        ring->rp.store(rp, std::memory_order_release);
    }
    return count;
}

int MidiByteRingGet(MidiByteRing* ring, void* element) { return MidiByteRingRead(ring, element, 1, false) == 1 ? 1 : 0; }

std::uint32_t MidiByteRingDiscard(MidiByteRing* ring, std::uint32_t count) {
    if (ring == nullptr || ring->buf == nullptr) return 0;
    const std::uint32_t wp = ring->wp.load(std::memory_order_acquire);
    const std::uint32_t rp = ring->rp.load(std::memory_order_relaxed);
    const std::uint32_t held = heldCount(rp, wp, ring->bufSize);
    // Clipping keeps rp from passing wp, which would make stale slots count as held.
    if (count > held) count = held;
    ring->rp.store((rp + count) % ring->bufSize, std::memory_order_release);
    return count;
}

}  // namespace nw::sequencer
