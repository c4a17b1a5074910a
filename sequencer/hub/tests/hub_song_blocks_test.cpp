// Song blocks: split and combine move events by their song tick, a block's
// neighbours and loop extent on its part, and parts switched between their
// blocks and their pattern phrases.
#include <gtest/gtest.h>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "support/HubFixture.h"
#include "support/ObservedProject.h"

namespace nw::sequencer {
namespace {

using test::HubFixture;

model::ModelManager& mm() { return model::ModelManager::sharedManager(); }

// The length of 64 beats is what the loop extents to the song's end are measured against. Each
// test declares the project ahead of the fixture, so the hub is built on it.
struct FreshProject : test::ObservedProject {
    FreshProject() { mm().commonModel().setSongLength(64); }
};

// Fills in the model only, with start and length in beats. The tests still call
// createSongPhraseAtIndex for the same index to get the hub's block object.
model::SongPhraseModel& block(int b, std::int64_t part, double start, double length, bool loop = false) {
    model::SongPhraseModel& m = *mm().songPhraseModelAtIndex(b);
    m.setTrackNumber(part);
    m.setStartPosition(start);
    m.setSongPhLength(length);
    m.setLoopSwitch(loop);
    m.setIsValid(true);
    return m;
}

std::vector<std::uint32_t> noteTicks(SequenceManager& h, int b) {
    std::vector<std::uint32_t> out;
    for (const SongEventRef& e : h.songSeq()->eventsOfEventType(kSongEventNoteOn, h.songPhraseAtIndex(b)->songTrack()).value_or(EventList{}))
        out.push_back(e->positionTick());
    return out;
}

// The ticks count from the start of the song, not of the block, at 240 a beat. A failed
// ASSERT_TRUE leaves only this helper; the test itself goes on.
void putNotes(SequenceManager& h, int b, const std::vector<std::uint32_t>& ticks) {
    EventList events;
    for (const std::uint32_t t : ticks) events.push_back(makeEvent<SongEventNoteOn>(t, 60, 100, 60));
    ASSERT_TRUE(h.songSeq()->setEvents(events, h.songPhraseAtIndex(b)->songTrack()));
}

TEST(HubSongBlocks, SplitMovesTheEventsFromThePositionOnAndStopsBothLoops) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    block(0, 2, 16, 16, true);
    ASSERT_TRUE(h.createSongPhraseAtIndex(0));
    // The block spans beats 16 to 32, ticks 3840 to 7680. The split at beat 24 is tick 24 * 240 =
    // 5760, so 5759 stays and the note exactly on the split moves.
    putNotes(h, 0, {3840, 5759, 5760, 7000});
    ASSERT_TRUE(h.splitSongPhraseAtIndex(0, 1, 24));
    const model::SongPhraseModel& a = *mm().songPhraseModelAtIndex(0);
    const model::SongPhraseModel& b = *mm().songPhraseModelAtIndex(1);
    EXPECT_EQ(a.startPosition(), 16);
    EXPECT_EQ(a.songPhLength(), 8);
    EXPECT_FALSE(a.loopSwitch());
    EXPECT_TRUE(b.isValid());
    EXPECT_EQ(b.trackNumber(), 2);
    EXPECT_EQ(b.startPosition(), 24);
    EXPECT_EQ(b.songPhLength(), 8);
    EXPECT_FALSE(b.loopSwitch());
    EXPECT_EQ(noteTicks(h, 0), (std::vector<std::uint32_t>{3840, 5759}));
    EXPECT_EQ(noteTicks(h, 1), (std::vector<std::uint32_t>{5760, 7000}));
    // Nothing to split from an index without a block object.
    EXPECT_FALSE(h.splitSongPhraseAtIndex(9, 10, 4));
}

TEST(HubSongBlocks, CombineJoinsTheSpanAndTheEventsAndClearsTheOthers) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    block(3, 1, 0, 8);
    // The gap from beat 8 to 12 becomes part of the joined block, which runs from 0 to 12 + 4 =
    // 16. The notes keep their song ticks, so 2880, at beat 12, needs no shift.
    block(5, 1, 12, 4);
    ASSERT_TRUE(h.createSongPhraseAtIndex(3));
    ASSERT_TRUE(h.createSongPhraseAtIndex(5));
    putNotes(h, 3, {0, 1000});
    putNotes(h, 5, {2880, 3600});
    ASSERT_TRUE(h.combineSongPhraseAtIndexArray({3, 5}));
    EXPECT_EQ(mm().songPhraseModelAtIndex(3)->startPosition(), 0);
    EXPECT_EQ(mm().songPhraseModelAtIndex(3)->songPhLength(), 16);
    EXPECT_EQ(noteTicks(h, 3), (std::vector<std::uint32_t>{0, 1000, 2880, 3600}));
    EXPECT_EQ(h.songPhraseAtIndex(5), nullptr);
    EXPECT_FALSE(mm().songPhraseModelAtIndex(5)->isValid());
    EXPECT_FALSE(h.combineSongPhraseAtIndexArray({7}));
}

// Block 0 covers beats 4 to 8. A neighbour at 6 starts before 8, so the extent is the block's own
// length, 4; one at 20 gives 20 - 4 = 16. One from 5 to 7 ends inside block 0 and is not found as
// its next, but passed in as the next it gives 64 - 4 = 60.
TEST(HubSongBlocks, NeighboursAndLoopExtentOnAPart) {
    struct Case {
        const char* name;
        double nextStart, nextLength;
        int prevOfNext, nextOfLooper;
        double extent;
    };
    // Block 0 loops from beat 4 for 4 beats on part 1; block 1 is its neighbour.
    const std::vector<Case> cases = {
        {"next starts inside it: its own length", 6, 8, 0, 1, 4},
        {"next starts after its end: up to that start", 20, 4, 0, 1, 16},
        {"one inside and ending before it is no next; as the next: to the song's end", 5, 2, 0, -1, 60},
    };
    for (const Case& c : cases) {
        FreshProject project;
        HubFixture f;
        SequenceManager& h = *f.hub;
        block(0, 1, 4, 4, true);
        block(1, 1, c.nextStart, c.nextLength);
        block(2, 2, 0, 64);  // another part: never a neighbour
        for (int b : {0, 1, 2}) ASSERT_TRUE(h.createSongPhraseAtIndex(b));
        // -5 is neither an index nor the -1 for none, so an output left unwritten shows.
        int prev = -5, next = -5;
        h.prevPhraseIndex(&prev, &next, 1);
        EXPECT_EQ(prev, c.prevOfNext) << c.name;
        h.prevPhraseIndex(&prev, &next, 0);
        EXPECT_EQ(prev, -1) << c.name;
        EXPECT_EQ(next, c.nextOfLooper) << c.name;
        EXPECT_EQ(h.loopPhraseLengthFormSongPhraseIndex(0, 1), c.extent) << c.name;
        EXPECT_EQ(h.loopPhraseLengthFormSongPhraseIndex(0, -1), 60) << c.name;
        EXPECT_EQ(h.loopPhraseLengthFormSongPhraseIndex(1, 0), c.nextLength) << c.name;  // not looping
    }
}

TEST(HubSongBlocks, SongBlocksTakeOverAtOnceAndGiveWayAtTheNextMeasure) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    block(4, 2, 0, 64);
    ASSERT_TRUE(h.createSongPhraseAtIndex(4));
    ASSERT_TRUE(h.createPatternPhraseAtIndex(2, std::nullopt));
    const SongTrackRef pattern = h.patternPhraseAtIndex(2)->songTrack();
    const SongTrackRef song = h.songPhraseAtIndex(4)->songTrack();
    h.enablePatternPhrasePlaybackAtIndex(2, 0, false);
    h.midiTimer()->setBpm(120);
    h.start();
    // Tick 470 is about two beats into the first measure, which ends at 960, so a switch that
    // waited for the bar line could not pass for an immediate one.
    for (int i = 0; i < 170; ++i) f.cycles(1);  // about tick 470
    dispatch::drainMainQueue();
    ASSERT_EQ(pattern->trackState(), kTrackStatePlaying);
    h.enableSongTrackPlaybackAtIndex(2);
    // No cycle runs between the call and these checks: the call itself stops and unregisters the
    // pattern track and starts the song track.
    EXPECT_EQ(pattern->trackState(), kTrackStateStopped);
    EXPECT_FALSE(h.isRegistered(pattern.get(), kSeqModePattern));
    EXPECT_EQ(mm().trackModelAtIndex(2)->activePhrase(), -1);
    EXPECT_TRUE(h.isRegistered(song.get(), kSeqModeSong));
    EXPECT_EQ(song->trackState(), kTrackStatePlaying);
    h.enablePatternPhrasePlaybackAtIndex(2, 0, false);
    // The way back is not immediate: the block's track is only marked to stop, though the model
    // already names phrase 2 as active.
    EXPECT_EQ(song->trackState(), kTrackStateWaitingToStop);
    EXPECT_EQ(mm().trackModelAtIndex(2)->activePhrase(), 2);
    h.stop();
    // updateDataOfSongTrackAtIndexArray changes nothing.
    h.updateDataOfSongTrackAtIndexArray({0, 1, 2});
    EXPECT_EQ(mm().trackModelAtIndex(2)->activePhrase(), 2);
}

}  // namespace
}  // namespace nw::sequencer
