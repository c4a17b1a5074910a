// Invariant checks of a track's chain and tick index, against linear scans.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sequencer/SongTrack.h"

namespace nw::sequencer::testing {

// Follows the forward links only and includes both markers, so a track without events gives two
// entries.
inline std::vector<SongEvent*> chainOf(SongTrack& t) {
    std::vector<SongEvent*> out;
    for (SongEvent* e = t.chainStartEvent(); e; e = e->nextEvent()) out.push_back(e);
    return out;
}

// Sorted by tick, ranks descending on a tick, links both ways, every event
// owned, and the index slots as the chain says. Returns false at the first fault.
inline ::testing::AssertionResult chainAndIndexHold(SongTrack& t) {
    const auto chain = chainOf(t);
    // Later steps rely on this: with both markers present, entries 1 to size - 2 are the events.
    if (chain.size() < 2 || chain.front() != t.chainStartEvent() || chain.back() != t.chainEndEvent())
        return ::testing::AssertionFailure() << "chain not closed by its markers";
    std::uint32_t owned = 0;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        SongEvent* e = chain[i];
        // Checked for the end marker too; the order and ownership checks below skip it.
        if (e->prevEvent() != chain[i - 1]) return ::testing::AssertionFailure() << "broken back link at " << i;
        if (i + 1 < chain.size()) {
            SongEvent* p = chain[i - 1];
            if (p->positionTick() > e->positionTick()) return ::testing::AssertionFailure() << "unsorted at " << i;
            // The start marker's rank is not compared. Two events with equal rank on one tick pass
            // in either order.
            if (p != t.chainStartEvent() && p->positionTick() == e->positionTick() &&
                p->eventOrderPriority() < e->eventOrderPriority())
                return ::testing::AssertionFailure() << "rank order broken at tick " << e->positionTick();
            if (!t.containsEvent(e) || e->songTrack() != &t)
                return ::testing::AssertionFailure() << "chained event not owned at " << i;
            ++owned;
        }
    }
    // Markers are not counted: a chain of five entries must give an event count of 3.
    if (owned != t.eventCount()) return ::testing::AssertionFailure() << "count " << t.eventCount() << " vs chain " << owned;
    if (t.tickIndexSlot(0) != t.chainStartEvent() || t.tickIndexSlot(1024) != t.chainEndEvent())
        return ::testing::AssertionFailure() << "marker slots";
    // Sized 1025 so that slot numbers up to 1024 index it directly.
    std::vector<SongEvent*> first(1025, nullptr);
    for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
        const std::uint32_t b = SongTrack::SEQHashIndexFromTick(chain[i]->positionTick());
        // Only the first event in chain order claims a slot. If two events fall into slot 7, the
        // earlier one is expected there; a slot with no event must hold null.
        if (b >= 1 && b <= 1023 && !first[b]) first[b] = chain[i];
    }
    for (std::uint32_t b = 1; b <= 1023; ++b) {
        if (t.tickIndexSlot(b) != first[b]) return ::testing::AssertionFailure() << "index slot " << b;
    }
    return ::testing::AssertionSuccess();
}

// Seeks from the markers agree with linear scans of the chain.
inline ::testing::AssertionResult seeksAgree(SongTrack& t, std::uint32_t pos) {
    const auto chain = chainOf(t);
    SongEvent* forward = nullptr;
    // Markers take part as possible results. With ticks 0, 480, 480 and 960 and pos 480, the
    // forward scan stops at the first 480.
    for (SongEvent* e : chain)
        if (e->positionTick() >= pos) {
            forward = e;
            break;
        }
    SongEvent* backward = nullptr;
    // No break here: the last match wins, which for the same ticks is the second 480. This tells
    // apart events that share a tick.
    for (SongEvent* e : chain)
        if (e->positionTick() <= pos) backward = e;
    if (t.SEQSeekEventAtPosition(pos, t.chainStartEvent()) != forward)
        return ::testing::AssertionFailure() << "forward seek to " << pos;
    if (t.SEQReverseSeekEventAtPosition(pos, t.chainEndEvent()) != backward)
        return ::testing::AssertionFailure() << "reverse seek to " << pos;
    return ::testing::AssertionSuccess();
}

// Makes n separate one-tick calls on the calling thread; zero or a negative n does nothing.
inline void ticks(SongTrack& t, int n) {
    for (int i = 0; i < n; ++i) t.SEQProceedTrackTimerForOneTickOnSeqThreadOnly();
}

}  // namespace nw::sequencer::testing
