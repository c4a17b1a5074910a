// Chain order, the tick index and the editing operations of a track.
#include <gtest/gtest.h>

#include <random>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongTrack.h"
#include "support/Recorders.h"
#include "support/TrackChecks.h"

namespace nw::sequencer {
namespace {

using testing::chainAndIndexHold;
using testing::chainOf;
using testing::seeksAgree;

// The track is tested alone, with no sequence around it. Edits are called directly on the thread
// marked as main, and the recorder is the track's delegate, so it sees the notices and errors.
class SongTrackEdit : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        track->setDelegate(&rec);
    }
    std::shared_ptr<SongTrack> track = std::make_shared<SongTrack>();
    testing::TrackRecorder rec;
};

TEST_F(SongTrackEdit, SameTickOrderFollowsPriority) {
    auto noteOn = makeEvent<SongEventNoteOn>(480, 60, 100, 240);
    auto program = makeEvent<SongEventProgramChange>(480, 5);
    auto bank = makeEvent<SongEventControlChange>(480, 0, 1);
    auto bend = makeEvent<SongEventPitchBend>(480, std::uint16_t{8192});
    auto secondNote = makeEvent<SongEventNoteOn>(480, 64, 100, 240);
    for (const SongEventRef& e : EventList{noteOn, program, bank, bend, secondNote})
        ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, true));
    // The events went in as note, program, bank, bend, note, so the order found below comes from
    // rank, with the two equal notes in order of insertion. The chain has 7 entries: the five
    // events and one more at each end.
    const auto chain = chainOf(*track);
    ASSERT_EQ(chain.size(), 7u);
    EXPECT_EQ(chain[1], bank.get());
    EXPECT_EQ(chain[2], program.get());
    EXPECT_EQ(chain[3], bend.get());
    EXPECT_EQ(chain[4], noteOn.get());
    EXPECT_EQ(chain[5], secondNote.get());
    EXPECT_EQ(rec.only("added").size(), 5u);

    // A controller renumbered 7 -> 0 ranks 4 from then on but keeps its place.
    auto volume = makeEvent<SongEventControlChange>(480, 7, 100);
    ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(volume, false));
    EXPECT_EQ(chainOf(*track)[4], volume.get()) << "a rank-2 controller goes after the pitch bend";
    EXPECT_TRUE(chainAndIndexHold(*track));
    EXPECT_EQ(volume->eventOrderPriority(), 2);
    // Rank is worked out from the controller number, but it is used only when an event is placed.
    // After this change the stored order no longer matches the ranks on the tick, so code must not
    // assume that it does.
    volume->setNumber(0);
    EXPECT_EQ(volume->eventOrderPriority(), 4);
    EXPECT_EQ(chainOf(*track)[4], volume.get());
}

// Random edits are mirrored in live, a plain list of what the track should hold, and chain, index
// and seeks are checked after each step. The fixed seed repeats the run, so the step number in a
// failure leads back to the same edit.
TEST_F(SongTrackEdit, SeededEditRunKeepsChainIndexAndSeeks) {
    std::mt19937 rng(20240611);
    std::vector<SongEventRef> live;
    // Buckets are 960 ticks wide and there are 1024 of them, so each result stays below the bound
    // of 983040 and inserts are never refused for their tick. The default case picks the last tick
    // of a bucket, at most 960 * 1023 + 959 = 983039.
    auto randomTick = [&]() -> std::uint32_t {
        switch (rng() % 4) {
            case 0: return rng() % 960;                 // the chain start's bucket
            case 1: return (rng() % 24) * 960 + rng() % 3;  // bucket edges, many ties
            case 2: return rng() % (kTrackTickLengthMax);
            default: return 960 * (rng() % 1024) + 959;
        }
    };
    // Controller number 0 is drawn far more often than the others because it ranks differently on
    // a shared tick.
    auto randomEvent = [&](std::uint32_t tick) -> SongEventRef {
        switch (rng() % 5) {
            case 0: return makeEvent<SongEventNoteOn>(tick, rng() % 128, 100, 1 + rng() % 480);
            case 1: return makeEvent<SongEventControlChange>(tick, std::uint8_t(rng() % 3 == 0 ? 0 : rng() % 128), 1);
            case 2: return makeEvent<SongEventProgramChange>(tick, 1);
            case 3: return makeEvent<SongEventPitchBend>(tick, std::uint16_t(rng() % 16384));
            default: return makeEvent<SongEventNoteOff>(tick, 0, 60, 0, nullptr);
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const unsigned op = rng() % 100;
        // Below ten live events the step is an insert whatever was drawn. live is therefore never
        // empty where a later branch takes a remainder by its size or where live.back() is read.
        if (op < 45 || live.size() < 10) {
            auto e = randomEvent(randomTick());
            ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, true)) << step;
            live.push_back(e);
        } else if (op < 70) {
            const std::size_t i = rng() % live.size();
            ASSERT_TRUE(track->SEQRemoveEventOnMainThreadOnly(live[i], true)) << step;
            EXPECT_FALSE(track->containsEvent(live[i].get()));
            // The order of live does not matter, so the last entry fills the gap instead of
            // shifting the rest.
            live[i] = live.back();
            live.pop_back();
        } else if (op < 94) {
            auto& e = live[rng() % live.size()];
            const std::uint32_t from = e->positionTick();
            std::uint32_t to = randomTick();
            // Draw 91 aims exactly at the bound. Draws 92 and 93 subtract more than any valid tick
            // holds, so the unsigned value wraps to a huge one: from 2000 it becomes 4293920719 or
            // a little less.
            if (op >= 91) to = (op == 91) ? kTrackTickLengthMax : from - 1 - rng() % 2000 - 0x100000;  // bound, wrap
            // A move to the tick where the event already stands is refused as well, and in both
            // cases the position must stay as it was.
            const bool refused = to >= kTrackTickLengthMax || to == from;
            ASSERT_EQ(track->SEQMoveEventOnMainThreadOnly(e, to, true), !refused) << step;
            EXPECT_EQ(e->positionTick(), refused ? from : to);
            EXPECT_TRUE(track->containsEvent(e.get()));
        } else if (op < 97) {
            ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(!track->SEQIsLoopOn())) << step;
        } else {
            // The margin of 2000 is more than the longest loop of 1920, so both ends of the range
            // stay below the bound and the call has to succeed.
            const std::uint32_t start = randomTick() % (kTrackTickLengthMax - 2000);
            ASSERT_TRUE(track->SEQSetLoopStartPositionOnMainThreadOnly(start, start + 1 + rng() % 1920)) << step;
            EXPECT_EQ(track->loopStartPositionTick(), start);
        }
        ASSERT_TRUE(chainAndIndexHold(*track)) << "step " << step;
        // The loop marker is counted as an event while the loop is on, but it is not in live.
        EXPECT_EQ(track->eventCount(), live.size() + (track->SEQIsLoopOn() ? 1 : 0)) << step;
        for (int k = 0; k < 2; ++k) ASSERT_TRUE(seeksAgree(*track, randomTick())) << "step " << step;
        if (step % 1000 == 0) {
            ASSERT_TRUE(seeksAgree(*track, live.back()->positionTick()));
        }
    }
    // The run contains many refused moves, so this also shows that a refused move is not reported
    // as an error.
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(SongTrackEdit, TheEventLimitRefusesTheNextInsertAndTellsTheDelegate) {
    ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(true));  // the chained loop marker counts
    EventList events;
    // One note fewer than the capacity, because the loop marker already takes a place.
    for (std::uint32_t i = 0; i + 1 < kTrackEventCapacity; ++i)
        events.push_back(makeEvent<SongEventNoteOn>(i * 16, 60, 100, 10));
    for (const auto& e : events) ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
    ASSERT_EQ(track->eventCount(), kTrackEventCapacity);
    auto one = makeEvent<SongEventNoteOn>(100, 60, 100, 10);
    EXPECT_FALSE(track->SEQInsertEventOnMainThreadOnly(one, true));
    EXPECT_EQ(rec.errors, std::vector<std::int32_t>{kTrackErrorEventLimit});
    EXPECT_EQ(track->eventCount(), kTrackEventCapacity);
    EXPECT_FALSE(one->isChained());
    // The notes were inserted without notice and the refused one must not be announced, so no
    // "added" entry may exist, although the last insert asked for notices.
    EXPECT_TRUE(rec.only("added").empty());
    rec.answersErrors = false;
    EXPECT_FALSE(track->SEQInsertEventOnMainThreadOnly(one, true));
    EXPECT_EQ(rec.errors.size(), 1u) << "a delegate that does not answer is not told";
}

TEST_F(SongTrackEdit, MovesToOrPastTheBoundLoseNothing) {
    auto e = makeEvent<SongEventNoteOn>(2000, 60, 100, 10);
    ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
    // The third target is 2000 - 3000 in unsigned arithmetic, 4294966296, which is how a move to
    // before tick 0 arrives. One check against the upper bound covers it too.
    for (std::uint32_t to : {kTrackTickLengthMax, kTrackTickLengthMax + 5, std::uint32_t(2000 - 3000)}) {
        rec.log.clear();
        EXPECT_FALSE(track->SEQMoveEventOnMainThreadOnly(e, to, true)) << to;
        EXPECT_EQ(e->positionTick(), 2000u);
        EXPECT_TRUE(e->isChained());
        EXPECT_TRUE(track->containsEvent(e.get()));
        // 2000 / 960 = 2, so the event must still head bucket 2. A move that unlinked the event
        // before checking its target would lose it here.
        EXPECT_EQ(track->tickIndexSlot(2), e.get());
        EXPECT_EQ(track->eventCount(), 1u);
        EXPECT_TRUE(rec.log.empty()) << "no notice for a refused move";
    }
    // The last valid tick, 983039, is accepted; the bound itself is exclusive, for inserts as well
    // as for moves.
    EXPECT_TRUE(track->SEQMoveEventOnMainThreadOnly(e, kTrackTickLengthMax - 1, true));
    EXPECT_EQ(rec.only("moved"), std::vector<std::string>{"moved 2000 983039"});
    EXPECT_TRUE(chainAndIndexHold(*track));
    auto beyond = makeEvent<SongEventNoteOn>(kTrackTickLengthMax, 60, 100, 10);
    EXPECT_FALSE(track->SEQInsertEventOnMainThreadOnly(beyond, true));
}

// A loop start at or beyond the bound could never go into the chain: refused
// with the loop off as with it on, and the old range kept.
TEST_F(SongTrackEdit, LoopStartAtOrBeyondTheBoundIsRefusedWithTheLoopOnOrOff) {
    for (bool on : {false, true}) {
        ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(on));
        ASSERT_TRUE(track->SEQSetLoopStartPositionOnMainThreadOnly(960, 1920));
        // Even the largest start plus 10 does not wrap, so each range has its start before its end
        // and can only be refused for the bound.
        for (std::uint32_t start : {kTrackTickLengthMax, kTrackTickLengthMax + 1, 0xFFFFFFF0u}) {
            EXPECT_FALSE(track->SEQSetLoopStartPositionOnMainThreadOnly(start, start + 10)) << on << " " << start;
            EXPECT_EQ(track->loopStartPositionTick(), 960u);
            EXPECT_EQ(track->loopEndPositionTick(), 1920u);
        }
        EXPECT_EQ(track->SEQIsLoopOn(), on);
        ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(true)) << "the marker still goes in";
        EXPECT_TRUE(chainAndIndexHold(*track));
        ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(false));
    }
    // Only the start is bound by the limit, since it is what places the marker in the chain. The
    // end may lie beyond it.
    EXPECT_TRUE(track->SEQSetLoopStartPositionOnMainThreadOnly(kTrackTickLengthMax - 1, kTrackTickLengthMax + 100));
}

TEST_F(SongTrackEdit, RefusesMarkersAndEventsOfOtherTracks) {
    auto other = std::make_shared<SongTrack>();
    auto e = makeEvent<SongEventNoteOn>(10, 60, 100, 10);
    // The event is chained in the other track, so inserting, removing or moving it through this
    // one must fail and leave the other chain whole.
    ASSERT_TRUE(other->SEQInsertEventOnMainThreadOnly(e, false));
    EXPECT_FALSE(track->SEQInsertEventOnMainThreadOnly(e, false));
    EXPECT_FALSE(track->SEQRemoveEventOnMainThreadOnly(e, false));
    EXPECT_FALSE(track->SEQMoveEventOnMainThreadOnly(e, 20, false));
    EXPECT_TRUE(other->containsEvent(e.get()));
    EXPECT_TRUE(chainAndIndexHold(*other));
    EXPECT_FALSE(track->SEQInsertEventOnMainThreadOnly(other->loopStartEvent(), false));
    // An empty list counts as a failure, not as a success with nothing to do.
    EXPECT_FALSE(track->SEQRemoveEventsOnMainThreadOnly({}, false));
    EXPECT_FALSE(track->SEQInsertEventsOnMainThreadOnly({}, false));
}

TEST_F(SongTrackEdit, QueriesSkipMarkersAndFilterByType) {
    ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(true));
    EXPECT_TRUE(track->isEmptyTrack()) << "the loop marker alone leaves a track empty";
    auto n1 = makeEvent<SongEventNoteOn>(0, 60, 100, 10);
    auto c1 = makeEvent<SongEventControlChange>(100, 64, 127);
    auto c2 = makeEvent<SongEventControlChange>(1000, 7, 100);
    auto n2 = makeEvent<SongEventNoteOn>(2000, 62, 100, 10);
    ASSERT_TRUE(track->SEQInsertEventsOnMainThreadOnly({n1, c1, c2, n2}, false));
    EXPECT_FALSE(track->isEmptyTrack());
    EXPECT_EQ(track->trackEndPositionTick(), 2000u);
    // Type 0 stands for all types. The marker is left out of the result although eventCount
    // includes it, which gives 5 below for four events.
    EXPECT_EQ(*track->SEQEventsOfEventTypeOnMainThreadOnly(0), (EventList{n1, c1, c2, n2}));
    EXPECT_EQ(*track->SEQEventsOfEventTypeOnMainThreadOnly(kSongEventNoteOn), (EventList{n1, n2}));
    // The range includes its start and excludes its end: c1 at 100 is found and n2 at 2000 is not.
    // An empty range such as 50 to 50 gives an empty list, not null.
    EXPECT_EQ(*track->SEQEventsOfEventTypeOnMainThreadOnly(0, 100, 2000), (EventList{c1, c2}));
    EXPECT_EQ(*track->SEQControlChangeEventsOfControlNumberOnMainThreadOnly(7, 0, 5000), (EventList{c2}));
    EXPECT_TRUE(track->SEQEventsOfEventTypeOnMainThreadOnly(0, 50, 50)->empty());
    EXPECT_EQ(track->eventCount(), 5u);
    // Four notices for four events: the marker is neither removed nor reported, and it is the one
    // event still counted afterwards.
    ASSERT_TRUE(track->SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(true));
    EXPECT_EQ(rec.only("removed").size(), 4u);
    EXPECT_TRUE(track->SEQIsLoopOn()) << "removing all keeps the loop marker";
    EXPECT_EQ(track->eventCount(), 1u);
    EXPECT_TRUE(chainAndIndexHold(*track));
}

}  // namespace
}  // namespace nw::sequencer
