// Track event notices: what changed in a track's events (added, removed,
// edited, moved), carried from the thread of the change to the main screen's
// piano roll. A notice is a value record holding owning references to the
// track and the event; the rings that carry notices are preallocated, one for
// each producing thread (main and render), and the main thread takes every
// notice out, which is where the references are let go.
//
// Threads: SongTrackNoticeRing::push() on its one producing thread, pop() and
// everything else on the main thread. push() neither allocates nor frees: it
// moves the references into a slot that pop() emptied.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sequencer/SongEvent.h"
#include "sequencer/SongTrack.h"
#include "sequencer/hub/SequenceManagerDelegate.h"

namespace nw::sequencer {

using SongTrackNoticeType = std::int32_t;
inline constexpr SongTrackNoticeType kSongTrackNoticeAdded = 0;
inline constexpr SongTrackNoticeType kSongTrackNoticeRemoved = 1;
inline constexpr SongTrackNoticeType kSongTrackNoticeEdited = 2;
inline constexpr SongTrackNoticeType kSongTrackNoticeMoved = 3;

struct SongTrackNotice {
    SongTrackNoticeType noticeType = kSongTrackNoticeAdded;
    SeqMode seqMode = 0;           // of the owner, filled in when taken out
    std::int32_t phraseIndex = 0;  // slot or block of the owner, filled in when taken out
    SongTrackRef track;
    SongEventRef event;
    std::uint32_t oldPosition = 0;  // moved notices: the event's tick before the move
};

class SongTrackNoticeRing {
public:
    static constexpr std::uint32_t kSlots = 0x8000;  // holds kSlots - 1 notices at once

    SongTrackNoticeRing() : slots_(kSlots) {}
    SongTrackNoticeRing(const SongTrackNoticeRing&) = delete;
    SongTrackNoticeRing& operator=(const SongTrackNoticeRing&) = delete;

    // Producer. False when full; the references then stay with the caller.
    bool push(SongTrackNotice& notice, std::uint64_t order) {
        const std::uint32_t w = wp_.load(std::memory_order_relaxed);
        const std::uint32_t next = (w + 1) & (kSlots - 1);
        if (next == rp_.load(std::memory_order_acquire)) return false;
        Slot& s = slots_[w];
        s.notice.noticeType = notice.noticeType;
        s.notice.seqMode = notice.seqMode;
        s.notice.phraseIndex = notice.phraseIndex;
        s.notice.oldPosition = notice.oldPosition;
        s.notice.track.swap(notice.track);  // the slot's are empty: nothing is freed here
        s.notice.event.swap(notice.event);
        s.order = order;
        wp_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: the order number of the oldest notice, or false when empty.
    bool front(std::uint64_t* order) const {
        const std::uint32_t r = rp_.load(std::memory_order_relaxed);
        if (r == wp_.load(std::memory_order_acquire)) return false;
        *order = slots_[r].order;
        return true;
    }
    // Consumer: moves the oldest notice out, leaving its slot empty.
    bool pop(SongTrackNotice* out) {
        const std::uint32_t r = rp_.load(std::memory_order_relaxed);
        if (r == wp_.load(std::memory_order_acquire)) return false;
        *out = std::move(slots_[r].notice);
        slots_[r].notice = SongTrackNotice{};
        rp_.store((r + 1) & (kSlots - 1), std::memory_order_release);
        return true;
    }
    std::uint32_t count() const {
        return (wp_.load(std::memory_order_acquire) - rp_.load(std::memory_order_acquire)) & (kSlots - 1);
    }

private:
    struct Slot {
        SongTrackNotice notice;
        std::uint64_t order = 0;
    };
    std::vector<Slot> slots_;
    std::atomic<std::uint32_t> rp_{0};
    std::atomic<std::uint32_t> wp_{0};
};

}  // namespace nw::sequencer
