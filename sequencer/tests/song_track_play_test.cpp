// Firing, looping, seeking and the state machine of a track, tick by tick.
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongTrack.h"
#include "support/Recorders.h"
#include "support/TrackChecks.h"

namespace nw::sequencer {
namespace {

using testing::ticks;

// Each test drives a lone track with no sequence around it: events go in through the main-thread
// calls, ticks run on that same thread, and the track's callbacks land in the recorder as text
// lines that are filtered by their first word. A tick fires what lies at the current position and
// then moves on, so an event at tick t sounds on tick t + 1 counted from 0. The fire pointer, read
// through SEQLastFiredEvent, marks the last event counted as passed, and edits and seeks must keep
// it in step with the position.
class SongTrackPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        // Jobs left in the queue by an earlier test run here, before the recorder is attached.
        dispatch::drainMainQueue();
        track->setDelegate(&rec);
        track->setNoteOnDelegate(&rec);
    }
    // The fixed velocity 100 and gate 10 are the last two numbers of every expected "on" line; the
    // first two are channel and note.
    SongEventRef note(std::uint32_t tick, std::uint8_t n = 60) {
        auto e = makeEvent<SongEventNoteOn>(tick, n, 100, 10);
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
        return e;
    }
    void play() {
        track->SEQStartTrackOnMainThreadOnlyWithTimingTick(0);
        // Whatever the start itself reports is dropped, so later checks of "state" lines see only
        // what the ticks cause.
        rec.log.clear();
    }
    std::vector<std::string> notesAfter(int n) {
        // Clearing first makes the result cover these n ticks alone, not everything since the
        // start.
        rec.log.clear();
        ticks(*track, n);
        return rec.only("on");
    }
    std::shared_ptr<SongTrack> track = std::make_shared<SongTrack>();
    testing::TrackRecorder rec;
};

TEST_F(SongTrackPlay, EventAtTickFiresOnTheTickThatPassesIt) {
    note(0, 60);
    note(5, 62);
    play();
    EXPECT_EQ(notesAfter(1), std::vector<std::string>{"on 0 60 100 10"});
    EXPECT_EQ(track->trackPositionTick(), 1u);
    // These four ticks start at positions 1 to 4; the next one starts at 5 and fires the second
    // note.
    EXPECT_TRUE(notesAfter(4).empty());
    EXPECT_EQ(notesAfter(1), std::vector<std::string>{"on 0 62 100 10"});
}

TEST_F(SongTrackPlay, LoopJumpsBackAndFiresAgain) {
    note(0);
    ASSERT_TRUE(track->SEQSetLoopStartPositionOnMainThreadOnly(0, 960));
    ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(true));
    play();
    EXPECT_EQ(notesAfter(1).size(), 1u);
    EXPECT_EQ(notesAfter(958).size(), 0u);
    EXPECT_EQ(track->trackPositionTick(), 959u);
    // The tick that reaches 960 only wraps the position to 0; the note at 0 waits for the tick
    // after it.
    EXPECT_EQ(notesAfter(1).size(), 0u);
    EXPECT_EQ(track->trackPositionTick(), 0u) << "959 -> 960 jumps back to the loop start";
    EXPECT_EQ(notesAfter(1).size(), 1u);
    EXPECT_EQ(notesAfter(960 * 3).size(), 3u) << "once per pass";
}

TEST_F(SongTrackPlay, InsertBehindThePositionWaitsForTheNextPass) {
    ASSERT_TRUE(track->SEQSetLoopStartPositionOnMainThreadOnly(0, 960));
    ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(true));
    note(500);
    play();
    ticks(*track, 200);
    // The position is 200, so the pointer has to move onto this new event; left before it, the
    // next tick would fire the note 100 ticks late.
    note(100);
    EXPECT_EQ(track->SEQLastFiredEvent()->positionTick(), 100u) << "treated as passed";
    EXPECT_EQ(notesAfter(760).size(), 1u) << "only the note at 500 this pass";
    EXPECT_EQ(track->trackPositionTick(), 0u);
    // After the wrap to 0, the 101st tick is the one that starts at 100.
    EXPECT_EQ(notesAfter(101).size(), 1u) << "the note at 100 fires after the loop";
}

TEST_F(SongTrackPlay, RemovingTheFirePointerEventKeepsTheNextOnTime) {
    auto a = note(10);
    note(20, 64);
    play();
    ticks(*track, 11);
    ASSERT_EQ(track->SEQLastFiredEvent(), a.get());
    ASSERT_TRUE(track->SEQRemoveEventOnMainThreadOnly(a, true));
    // The removed note was the first in the chain, so the pointer steps back to the chain's start
    // marker. The position stays at 11: nine ticks reach 20 in silence and the tenth fires the
    // note there.
    EXPECT_EQ(track->SEQLastFiredEvent(), track->chainStartEvent());
    EXPECT_TRUE(notesAfter(9).empty());
    EXPECT_EQ(notesAfter(1), std::vector<std::string>{"on 0 64 100 10"});
}

TEST_F(SongTrackPlay, BatchInsertRestoresTheFirePointerBehindThePosition) {
    note(10);
    play();
    ticks(*track, 50);
    // With the position at 50, one event falls behind it and one ahead. The pointer must end on
    // the one at 20, the last passed event, rather than on the older one at 10.
    ASSERT_TRUE(track->SEQInsertEventsOnMainThreadOnly(
        {makeEvent<SongEventNoteOn>(20, 61, 100, 10), makeEvent<SongEventNoteOn>(60, 62, 100, 10)}, true));
    EXPECT_EQ(rec.only("added"), (std::vector<std::string>{"added 20", "added 60"})) << "each insert told, in order";
    EXPECT_EQ(track->SEQLastFiredEvent()->positionTick(), 20u);
    EXPECT_EQ(notesAfter(20), std::vector<std::string>{"on 0 62 100 10"});
}

TEST_F(SongTrackPlay, GridStartWaitsForTheGrid) {
    note(960);
    ASSERT_TRUE(track->SEQSeekTrackPositionOnMainThreadOnly(300));
    track->SEQStartTrackOnMainThreadOnlyWithTimingTick(960);
    EXPECT_EQ(track->trackState(), kTrackStateWaitingToStart);
    EXPECT_EQ(rec.only("state"), std::vector<std::string>{"state 1"});
    rec.log.clear();
    // 300 + 660 = 960: the position has reached the grid, but the start is carried out by the tick
    // that begins there, the 661st.
    ticks(*track, 660);
    EXPECT_EQ(track->trackState(), kTrackStateWaitingToStart);
    ticks(*track, 1);
    EXPECT_EQ(track->trackState(), kTrackStatePlaying);
    EXPECT_EQ(rec.only("on").size(), 1u) << "the events at 960 fire on that tick";

    // Stop on a grid: waiting to stop, then stopped on the grid, cleaning up.
    track->SEQStopTrackOnMainThreadOnlyWithTimingTick(480);
    EXPECT_EQ(track->trackState(), kTrackStateWaitingToStop);
    rec.log.clear();
    // The position is 961 here, so the next multiple of 480 is 1440, and the tick that begins
    // there is the 480th. The clean-up is reported before the new state.
    ticks(*track, 480);
    EXPECT_EQ(track->trackState(), kTrackStateStopped);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"cleanup", "state 0"}));
}

TEST_F(SongTrackPlay, OneShotTrackStopsAtItsLoopEnd) {
    note(0);
    track->setIsOneShopPlay(true);
    ASSERT_TRUE(track->SEQSetLoopStartPositionOnMainThreadOnly(0, 480));
    ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(true));
    play();
    ticks(*track, 480);
    EXPECT_EQ(track->trackState(), kTrackStateStopped);
    // The "auto" suffix marks a stop the track made by itself at the loop end; the requested stop
    // in the grid test reports a plain "state 0".
    EXPECT_EQ(rec.only("state"), std::vector<std::string>{"state 0 auto"});
    EXPECT_EQ(rec.only("cleanup").size(), 1u);
    EXPECT_EQ(notesAfter(960).size(), 0u) << "a stopped track fires nothing";
}

TEST_F(SongTrackPlay, BlockRangeGatesFiringAndAnnouncesEntry) {
    note(100, 60);
    note(500, 62);
    note(700, 64);
    track->setTrackCh(2);
    // Location 400 and length 200 cover ticks 400 to 599, so of the three notes only the one at
    // 500 may sound.
    track->setTrackBlockRange({400, 200});
    play();
    ticks(*track, 800);
    EXPECT_EQ(rec.only("on"), std::vector<std::string>{"on 2 62 100 10"});
    // Told on the tick that moves the position from 399 into the range.
    EXPECT_EQ(rec.only("enter"), std::vector<std::string>{"enter 400 at 399"});

    // Starting inside the range announces it on the next tick, with set-up
    // events because the track has a channel.
    track->SEQStopTrackOnMainThreadOnlyWithTimingTick(0);
    ASSERT_TRUE(track->SEQSeekTrackPositionOnMainThreadOnly(450));
    rec.log.clear();
    track->SEQStartTrackOnMainThreadOnlyWithTimingTick(0);
    ticks(*track, 1);
    EXPECT_EQ(rec.only("enter").size(), 1u);
    EXPECT_EQ(rec.only("setup"), std::vector<std::string>{"setup 2"});
    // The "range" line reaches the recorder through the main queue, unlike "enter" and "setup",
    // which are there right after the tick.
    dispatch::drainMainQueue();
    EXPECT_EQ(rec.only("range"), std::vector<std::string>{"range 400 200"});
}

TEST_F(SongTrackPlay, SeekToZeroFiresTickZeroAgain) {
    note(0);
    play();
    ticks(*track, 100);
    ASSERT_TRUE(track->SEQSeekTrackPositionOnMainThreadOnly(0));
    EXPECT_EQ(track->SEQLastFiredEvent(), track->chainStartEvent());
    EXPECT_EQ(notesAfter(1).size(), 1u);
    // Seeking past the note at 0 counts it as passed, whereas the seek to 0 put the pointer back
    // before it.
    ASSERT_TRUE(track->SEQSeekTrackPositionOnMainThreadOnly(50));
    EXPECT_EQ(track->trackPositionTick(), 50u);
    EXPECT_TRUE(notesAfter(100).empty());
}

TEST_F(SongTrackPlay, SustainCleanupSendsOnceAndMuteIsReported) {
    auto sustain = makeEvent<SongEventControlChange>(0, 64, 127);
    ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(sustain, false));
    track->setTrackCh(5);
    play();
    ticks(*track, 1);
    rec.log.clear();
    // The tick before sent controller 64 with 127, so the clean-up sends it again with 0 on the
    // track's channel. That settles it, and the second call finds nothing to send.
    track->SEQCleanupControlChangeForSeqThreadOnly();
    EXPECT_EQ(rec.log, std::vector<std::string>{"cc 5 64 0"});
    track->SEQCleanupControlChangeForSeqThreadOnly();
    EXPECT_EQ(rec.log.size(), 1u);

    rec.log.clear();
    EXPECT_TRUE(track->SEQSetMuteOnSeqThreadOnly(true));
    // Repeating the current mute state succeeds but changes nothing: three calls give one clean-up
    // and two "op" lines.
    EXPECT_TRUE(track->SEQSetMuteOnSeqThreadOnly(true));
    EXPECT_TRUE(track->SEQSetMuteOnSeqThreadOnly(false));
    EXPECT_EQ(rec.log, std::vector<std::string>{"cleanup"});
    dispatch::drainMainQueue();
    EXPECT_EQ(rec.only("op"), (std::vector<std::string>{"op 2", "op 3"}));
}

}  // namespace
}  // namespace nw::sequencer
