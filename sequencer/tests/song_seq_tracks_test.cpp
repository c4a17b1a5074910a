// The sequence's track list and its undoable track and loop operations.
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"
#include "support/SeqRecorder.h"

namespace nw::sequencer {
namespace {

// Each test gets a new sequence with one recorder as its delegate. SetUp marks the test's own
// thread as the main one, so that main-thread work can be delivered here by draining the queue by
// hand.
class SongSeqTracks : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        seq->setDelegate(&rec);
        // Drain first, then clear: what construction and setDelegate queued is delivered now and
        // thrown away, so a test's log holds only what the test caused.
        dispatch::drainMainQueue();
        rec.log.clear();
    }
    SongSeqRef seq = std::make_shared<SongSeq>();
    testing::SeqRecorder rec;
};

// The note-off track is in seqTracks but not in trackCount, hence 1 against 0. Removing it must
// return false.
TEST_F(SongSeqTracks, NewSequenceHoldsOnlyItsNoteOffTrack) {
    EXPECT_EQ(seq->trackCount(), 0u);
    ASSERT_EQ(seq->seqTracks().size(), 1u);
    EXPECT_EQ(seq->seqTracks().front(), seq->noteOffTrack());
    EXPECT_EQ(seq->noteOffTrack()->trackName(), "NoteOff TR");
    EXPECT_EQ(seq->availableUndoCount(), 0u);
    EXPECT_TRUE(seq->isStop());
    EXPECT_FALSE(seq->removeTrack(seq->noteOffTrack())) << "the note-off track stays";
    EXPECT_EQ(seq->trackCount(), 0u);
}

TEST_F(SongSeqTracks, AddTakesTheLoopAndPositionAndIsUndoable) {
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(480, 2400, false));
    ASSERT_TRUE(seq->setLoop(true));
    ASSERT_TRUE(seq->seekSeqPosition(1000));
    auto t = std::make_shared<SongTrack>();
    // The loop switch has already reported its own count. Clearing here leaves the single report
    // made by the add, which is 2 because the loop switch and the add are steps, while setting the
    // loop range and seeking are not.
    rec.undoCounts.clear();
    ASSERT_TRUE(seq->addTrack(t));
    EXPECT_EQ(seq->trackCount(), 1u);
    EXPECT_TRUE(t->SEQIsLoopOn());
    EXPECT_EQ(t->loopStartPositionTick(), 480u);
    EXPECT_EQ(t->loopEndPositionTick(), 2400u);
    EXPECT_EQ(t->trackPositionTick(), 1000u);
    EXPECT_EQ(t->noteOnDelegate(), seq.get());
    EXPECT_EQ(rec.undoCounts, std::vector<std::string>{"undo 2"}) << "the loop switch and the add";

    // Add, undo, redo and remove put the track in twice and take it out twice, which is why op 5
    // and op 6 are each expected two times below. The notices wait in the main queue, so they can
    // be counted only after the drain.
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_FALSE(seq->containsTrack(t.get()));
    EXPECT_EQ(seq->availableRedoCount(), 1u);
    ASSERT_TRUE(seq->seqRedo());
    EXPECT_TRUE(seq->containsTrack(t.get()));
    ASSERT_TRUE(seq->removeTrack(t));
    EXPECT_EQ(seq->trackCount(), 0u);
    dispatch::drainMainQueue();
    EXPECT_EQ(rec.matching(" op 5").size(), 2u);
    EXPECT_EQ(rec.matching(" op 6").size(), 2u);
}

// This test does without the fixture because the sequence has to be destroyed inside the inner
// block while both tracks live on. Both are started first, so that the stops at the end act on
// running tracks.
TEST(SongSeqLifetime, TracksThatOutliveTheirSequenceLetItGo) {
    dispatch::markMainThread();
    auto kept = std::make_shared<SongTrack>();
    auto removed = std::make_shared<SongTrack>();
    {
        auto seq = std::make_shared<SongSeq>();
        ASSERT_TRUE(seq->addTrack(kept));
        ASSERT_TRUE(seq->addTrack(removed));
        ASSERT_TRUE(seq->removeTrack(removed));
        EXPECT_EQ(removed->noteOnDelegate(), seq.get()) << "a tick under way may still schedule its note-offs";
        kept->SEQStartTrackOnMainThreadOnlyWithTimingTick(0);
        removed->SEQStartTrackOnMainThreadOnlyWithTimingTick(0);
    }
    // The checks follow the drain, so they hold for the settled state, whether a track is let go
    // at once or by queued work.
    dispatch::drainMainQueue();
    EXPECT_EQ(kept->noteOnDelegate(), nullptr);
    EXPECT_EQ(removed->noteOnDelegate(), nullptr);
    EXPECT_EQ(removed->dateSource(), nullptr);
    kept->SEQStopTrackOnMainThreadOnlyWithTimingTick(0);  // would ask the gone sequence to clean up
    removed->SEQStopTrackOnMainThreadOnlyWithTimingTick(0);
    EXPECT_EQ(removed->trackState(), kTrackStateStopped);
}

// A refused add must change neither the track count nor the undo history, and each refusal reports
// its own error code.
TEST_F(SongSeqTracks, AddingTwiceOrBeyondTheLimitFailsWithItsError) {
    auto t = std::make_shared<SongTrack>();
    ASSERT_TRUE(seq->addTrack(t));
    EXPECT_FALSE(seq->addTrack(t));
    EXPECT_EQ(rec.errors, std::vector<std::int32_t>{kSeqErrorTrackAlreadyAdded});
    // The count starts at 1 because t already takes a place. This direct add records no undo step,
    // which is why the history still holds just the first addTrack at the end.
    for (std::uint32_t i = 1; i < kSeqMaxTracks; ++i) ASSERT_TRUE(seq->SEQAddTrackOnMainThreadOnly(std::make_shared<SongTrack>()));
    EXPECT_EQ(seq->trackCount(), kSeqMaxTracks);
    EXPECT_FALSE(seq->addTrack(std::make_shared<SongTrack>()));
    EXPECT_EQ(rec.errors.back(), kSeqErrorTrackLimit);
    EXPECT_EQ(seq->trackCount(), kSeqMaxTracks);
    EXPECT_EQ(seq->availableUndoCount(), 1u) << "failed adds are not recorded";
}

TEST_F(SongSeqTracks, SetLoopRecordsOnlyAChange) {
    auto t = std::make_shared<SongTrack>();
    ASSERT_TRUE(seq->addTrack(t));
    // Dropping the step of the add lets the next count speak for setLoop alone. Its true result
    // means that the loop is in the state asked for, not that something changed.
    seq->clearSeqUndo();
    ASSERT_TRUE(seq->setLoop(false));
    EXPECT_EQ(seq->availableUndoCount(), 0u) << "already off: YES without a command";
    ASSERT_TRUE(seq->setLoop(true));
    EXPECT_TRUE(seq->isLoopOn());
    EXPECT_TRUE(t->SEQIsLoopOn());
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_FALSE(seq->isLoopOn());
    EXPECT_FALSE(t->SEQIsLoopOn());
    dispatch::drainMainQueue();
    // One op 3 for switching on and one op 4 for the undo: the call that found the loop already
    // off queued neither.
    EXPECT_EQ(rec.matching(" op 3").size(), 1u);
    EXPECT_EQ(rec.matching(" op 4").size(), 1u);
}

// The sequence's own invokers: the main one keeps 31 steps of history, the
// render one none at all.
TEST_F(SongSeqTracks, ItsInvokersKeepThirtyOneStepsAndTheRenderOneNone) {
    // Even steps switch the loop on and odd ones off, so each of the 32 calls is a real change and
    // gets recorded. The last, i = 31, leaves it off.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(seq->setLoop(i % 2 == 0)) << i;
    EXPECT_FALSE(seq->isLoopOn());
    EXPECT_EQ(seq->availableUndoCount(), 31u) << "the 32nd step pushed out the oldest";
    int undone = 0;
    while (seq->seqUndo()) ++undone;
    EXPECT_EQ(undone, 31);
    EXPECT_TRUE(seq->isLoopOn()) << "the first step, switching the loop on, can no longer be undone";
    EXPECT_EQ(seq->availableRedoCount(), 31u);
    // The loop is on after the undos, so this is a change again. It has to be one, since a call
    // that changes nothing would record no step.
    ASSERT_TRUE(seq->setLoop(false));
    EXPECT_EQ(seq->availableRedoCount(), 0u) << "a new step clears redo";
    EXPECT_EQ(seq->availableUndoCount(), 1u);

    int runs = 0;
    // The comma expression counts the run and then yields kCommandDone. The block holds a
    // reference to the local runs, so the job is dropped and the queue drained while runs still
    // exists.
    auto job = std::make_shared<Command>(
        "SeqThreadCommand_Test", [&runs](Command&) { return ++runs, kCommandDone; },
        [](Command&) { return kCommandDone; });
    ASSERT_TRUE(seq->seqThreadCommandInvoker().pushCommand(job));
    rec.run(*seq, 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seq->seqThreadCommandInvoker().availableUndoCount(), 0u) << "even a job with an undo block";
    job.reset();
    dispatch::drainMainQueue();
}

// The query only queues a job, and the result arrives with the next tick. The sequence is never
// started here: a tick runs queued jobs even while it is stopped.
TEST_F(SongSeqTracks, BlockRangeQueryRunsOnTheNextTickWithTheTracksInRange) {
    auto inRange = std::make_shared<SongTrack>();
    auto outside = std::make_shared<SongTrack>();
    outside->setTrackBlockRange({5000, 100});
    ASSERT_TRUE(seq->addTrack(inRange));
    ASSERT_TRUE(seq->addTrack(outside));
    std::vector<SongTrack*> seen;
    seq->tracksInTrackBlockRangeAsynchronously([&seen](const std::vector<SongTrack*>& tracks) { seen = tracks; });
    rec.run(*seq, 1);
    EXPECT_EQ(seen, std::vector<SongTrack*>{inRange.get()});
}

TEST_F(SongSeqTracks, MuteJobRunsOnTheRenderSideAndIsReported) {
    struct Ops : SongTrackDelegate {
        std::vector<std::int32_t> ops;
        void trackDidOperateTrack(SongTrack&, std::int32_t op) override { ops.push_back(op); }
    } ops;
    auto t = std::make_shared<SongTrack>();
    t->setDelegate(&ops);
    ASSERT_TRUE(seq->addTrack(t));
    seq->setMuteAsynchronously(true, t);
    // The call itself changes nothing yet. The tick sets the mute, and the track's delegate hears
    // of it only when the main queue is drained, so the three steps must come in this order.
    EXPECT_FALSE(t->isMute());
    rec.run(*seq, 1);
    EXPECT_TRUE(t->isMute());
    dispatch::drainMainQueue();
    EXPECT_EQ(ops.ops, std::vector<std::int32_t>{kTrackOperationMuted});
}

}  // namespace
}  // namespace nw::sequencer
