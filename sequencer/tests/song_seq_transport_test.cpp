// Count-in, play, loop, end of sequence, click and the measure notices.
#include <gtest/gtest.h>

#include <functional>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"
#include "support/SeqRecorder.h"
#include "support/TrackChecks.h"

namespace nw::sequencer {
namespace {

// The sequence, its note-off track and the tracks under test all write into one log, trackLog by
// way of rec. The tests can therefore compare the exact order of states, clicks, notes and
// note-offs in a single list. Entries begin with the tick count, as in "t962 on 0 60".
class SongSeqTransport : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        seq->setDelegate(&rec);
        // Note-offs are sent by the sequence's own note-off track, not by the track that played
        // the note, so the recorder has to listen there as well.
        seq->setNoteOffTrackDelegate(&rec);
        dispatch::drainMainQueue();
        rec.log.clear();
    }
    // A playing track with a note and a controller at 0.
    SongTrackRef addPlayingTrack(std::uint8_t ch = 0) {
        auto track = std::make_shared<SongTrack>();
        track->setDelegate(&trackLog);
        track->setTrackCh(ch);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a track. The note goes in before the controller on purpose: the
        // controller must still be sent first on their shared tick.
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(0, 60, 100, 120), false));
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventControlChange>(0, 7, 100), false));
        EXPECT_TRUE(seq->addTrack(track));
        EXPECT_TRUE(seq->startTrack(track));
        return track;
    }
    SongSeqRef seq = std::make_shared<SongSeq>();
    testing::SeqRecorder rec;
    testing::TrackIntoSeqLog trackLog{rec};
};

// A count-in of one 4/4 measure takes 960 ticks. Counting starts at t1 and the state turns to
// playing at t961, and position 0 is played one tick later, at t962. The running track stays
// silent until then.
TEST_F(SongSeqTransport, CountInThenPlayInExactOrder) {
    addPlayingTrack();
    seq->setIsClickOn(true);
    rec.log.clear();
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(1));
    EXPECT_EQ(seq->seqState(), kSeqStateCountInRequested);
    // One tick more than t962 needs, and the later 120 ticks reach t1083, just past the note-off
    // at t1082.
    rec.run(*seq, 963);

    std::vector<std::string> expected{"t0 state 1", "t1 state 0", "t1 mb -1 3", "t2 click A", "t2 mb -1 3"};
    // Beats are counted down, with -1 as the measure. Beat 3 falls on t2, so beat 2 is due at 2 +
    // 240 * 1 = 242, beat 1 at 482 and beat 0 at 722.
    for (int beat : {2, 1, 0}) {
        const int t = 2 + 240 * (3 - beat);
        expected.push_back("t" + std::to_string(t) + " click");
        expected.push_back("t" + std::to_string(t) + " mb -1 " + std::to_string(beat));
    }
    // The order within t962 is part of the check: the tracks' events come first, then the click,
    // then the measure notice.
    expected.insert(expected.end(), {"t961 state 2", "t962 cc 0 7 100", "t962 on 0 60", "t962 click A", "t962 mb 0 0",
                                     "t1082 off 0 60"});
    // The note of 120 ticks ends 120 ticks later.
    rec.run(*seq, 120);
    EXPECT_EQ(rec.log, expected);
}

// With nothing to count, state 0 is never entered: the request at t0 is followed by state 2 at t1.
TEST_F(SongSeqTransport, CountInOfZeroMeasuresPlaysOnTheNextTick) {
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    rec.run(*seq, 1);
    EXPECT_EQ(seq->seqState(), kSeqStatePlaying);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"t0 state 1", "t1 state 2", "t1 mb 0 0"}));
}

TEST_F(SongSeqTransport, LoopReturnsToTheStartAndTracksLoopWithIt) {
    auto track = addPlayingTrack();
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 1920, false));
    ASSERT_TRUE(seq->setLoop(true));
    EXPECT_TRUE(track->SEQIsLoopOn());
    EXPECT_EQ(track->loopEndPositionTick(), 1920u);
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    rec.run(*seq, 1);  // state 2
    rec.log.clear();
    // These 1920 ticks play positions 0 to 1919. The loop end is exclusive, so the position is
    // already back at 0 and never rests on 1920. The extra tick below then plays the note at 0 a
    // second time.
    rec.run(*seq, 1920);
    EXPECT_EQ(seq->seqPositionTick(), 0u);
    EXPECT_EQ(track->trackPositionTick(), 0u);
    rec.run(*seq, 1);
    EXPECT_EQ(rec.matching(" on ").size(), 2u) << "the note at 0 plays once per pass";
    // The loop was switched on before the log was cleared, yet its op 3 is counted here: operation
    // notices stay queued until this drain, while notes and states are logged during the run.
    dispatch::drainMainQueue();
    EXPECT_EQ(rec.matching(" op 3").size(), 1u);
    EXPECT_EQ(rec.matching(" op 7").size(), 1u);
}

// The end is at 3840, four measures of 960. The note at 3830 sounds at t3832 and its note-off
// falls past the end, at t3932. The note at 3850 lies beyond the end and must not sound.
TEST_F(SongSeqTransport, EndOfSequenceStopsTracksButNotNoteOffsOrClick) {
    auto track = std::make_shared<SongTrack>();
    track->setDelegate(&trackLog);
    ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(3830, 60, 100, 100), false));
    ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(3850, 62, 100, 10), false));
    ASSERT_TRUE(seq->addTrack(track));
    ASSERT_TRUE(seq->startTrack(track));
    seq->setEndOfSeqPositionTick(3840);
    seq->setIsClickOn(true);
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    rec.run(*seq, 1);
    rec.log.clear();
    rec.run(*seq, 4100);
    EXPECT_EQ(rec.matching(" on "), std::vector<std::string>{"t3832 on 0 60"});
    EXPECT_EQ(rec.matching(" off "), std::vector<std::string>{"t3932 off 0 60"}) << "pending note-offs still end";
    // The track halts on the last tick before the end, while the sequence's own position runs on
    // to 4100. Clicks fall on 0, 240 and so on up to 4080, and 4080 / 240 + 1 gives 18.
    EXPECT_EQ(track->trackPositionTick(), 3839u);
    EXPECT_EQ(seq->seqPositionTick(), 4100u);
    EXPECT_EQ(rec.matching("click").size(), 18u) << "the click goes on";
}

TEST_F(SongSeqTransport, StopDuringCountInFlushesAndResetsTheCount) {
    auto track = addPlayingTrack();
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    rec.run(*seq, 2);  // plays the note at 0: a note-off is pending
    // Continuing during play returns true but starts no count-in. The stop and the second continue
    // then follow without a tick between them, so the sequence goes into the count-in with the
    // note-off still pending.
    ASSERT_TRUE(seq->continueSeqWithPreCountMeasure(1));
    EXPECT_EQ(seq->seqState(), kSeqStatePlaying) << "continue while playing does nothing";
    ASSERT_TRUE(seq->stopSeq());
    ASSERT_TRUE(seq->continueSeqWithPreCountMeasure(2));
    rec.run(*seq, 5);
    EXPECT_TRUE(seq->isPreCount());
    rec.log.clear();
    ASSERT_TRUE(seq->stopSeq());
    EXPECT_EQ(seq->seqState(), kSeqStateStopRequested);
    // stopSeq only requests the stop, logged as state 5; the next tick carries it out. The note
    // began at t2 and would end at t122, but its note-off is flushed at t8, ahead of state 4, so
    // that no note hangs.
    rec.run(*seq, 1);
    EXPECT_TRUE(seq->isStop());
    EXPECT_EQ(rec.log, (std::vector<std::string>{"t7 state 5", "t8 off 0 60", "t8 state 4", "t8 mb 0 0"}));
    EXPECT_EQ(seq->totalSeqProceededTick(), 0u);
    EXPECT_EQ(seq->noteOffTrack()->eventCount(), 0u);
}

// While the timer is off, ticks are neither counted nor used to run jobs, but the start request
// and the query are kept. The first tick after switching it on runs the waiting job, and the total
// is 1, not 11.
TEST_F(SongSeqTransport, TimerSwitchedOffIgnoresTicksAndJobs) {
    seq->setEnableReceivingTimer(false);
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    int runs = 0;
    seq->tracksInTrackBlockRangeAsynchronously([&runs](const std::vector<SongTrack*>&) { ++runs; });
    rec.run(*seq, 10);
    EXPECT_EQ(seq->seqState(), kSeqStateCountInRequested);
    EXPECT_EQ(seq->totalSeqProceededTick(), 0u);
    EXPECT_EQ(runs, 0);
    seq->setEnableReceivingTimer(true);
    rec.run(*seq, 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seq->totalSeqProceededTick(), 1u);
}

TEST_F(SongSeqTransport, SettingsAndTheirRefusals) {
    EXPECT_FALSE(seq->setClickBeatInterval(59));
    EXPECT_FALSE(seq->setClickBeatInterval(961));
    // The click distance follows from the position: at 100 with an interval of 120 the next click
    // is at 120, so 20 ticks remain.
    ASSERT_TRUE(seq->seekSeqPosition(100));
    ASSERT_TRUE(seq->setClickBeatInterval(120));
    EXPECT_EQ(seq->clickRemainTick(), 20);
    EXPECT_FALSE(seq->setLoopRangeWithStartPosition(960, 960, false));
    EXPECT_FALSE(seq->SEQSetTimeSignatureOnMainThreadOnlyNumerator(0, 4));
    EXPECT_FALSE(seq->SEQSetTimeSignatureOnMainThreadOnlyNumerator(3, 0));
    // In 3/8 a beat is 960 / 8 = 120 ticks and a measure 360. Tick 1000 is two whole measures
    // (720) and 280 more, which is two whole beats, so the zero-based answer is {2, 2}. Four
    // measures end at 1440.
    ASSERT_TRUE(seq->SEQSetTimeSignatureOnMainThreadOnlyNumerator(3, 8));
    EXPECT_EQ(seq->oneBeatTick(), 120);
    EXPECT_EQ(seq->oneMeasureTick(), 360);
    EXPECT_EQ(seq->SEQMeasAndBeatFromTick(1000), (MeasBeat{2, 2}));
    ASSERT_TRUE(seq->setEndOfSeqMeasure(4));
    EXPECT_EQ(seq->endOfSeqPositionTick(), 1440u);
    dispatch::drainMainQueue();
    // The list is exact, so a notice from any of the refused calls would show up here as an extra
    // entry.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"t0 op 2", "t0 op 1"}));
}

TEST_F(SongSeqTransport, ForcedLoopRangeFoldsThePosition) {
    ASSERT_TRUE(seq->setLoop(true));
    ASSERT_TRUE(seq->seekSeqPosition(5000));
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(960, 1920, true));
    // The overshoot past the loop end is folded by the loop's length: 5000 - 1920 = 3080, and 3080
    // % 960 = 200, which puts the position at 1160. The true argument asks for this.
    EXPECT_EQ(seq->seqPositionTick(), 960u + (5000u - 1920u) % 960u);
}

// Three mended faults of the core, one row each (two for the rewind): a
// late insert on the fire pointer's tick that ranks before the pointer's
// event must not rewind onto it (that event would fire twice); the count-in
// stops at what its 16-bit counter holds; a denominator above 16 is refused.
TEST_F(SongSeqTransport, MendedCoreFaultsStayMended) {
    using ::testing::AssertionFailure;
    using ::testing::AssertionResult;
    using ::testing::AssertionSuccess;
    // A track that fired a note at 10 and stands at 11, then gets `late` at 10.
    auto lateInsertAtTen = [](SongEventRef late, SongEvent** pointerAfter) {
        // The track is ticked directly, without a sequence. Eleven ticks play positions 0 to 10,
        // so the note at 10 has fired and the track stands at 11 when the late event arrives.
        testing::TrackRecorder log;
        auto track = std::make_shared<SongTrack>();
        track->setDelegate(&log);
        auto fired = makeEvent<SongEventNoteOn>(10, 60, 100, 10);
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(fired, false));
        track->SEQStartTrackOnMainThreadOnlyWithTimingTick(0);
        testing::ticks(*track, 11);
        EXPECT_EQ(log.only("on").size(), 1u);
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(late, false));
        *pointerAfter = track->SEQLastFiredEvent();
        // Clearing here means that the returned log holds only what the next 100 ticks send. The
        // fire pointer was read before them, so it shows the effect of the insert alone.
        log.log.clear();
        testing::ticks(*track, 100);
        return log.log;
    };
    struct Row {
        const char* name;
        std::function<AssertionResult()> check;
    };
    const Row rows[] = {
        {"a bank select ranked before the fired note on its tick: nothing rewinds, nothing fires again",
         [&]() -> AssertionResult {
             SongEvent* pointer = nullptr;
             auto bank = makeEvent<SongEventControlChange>(10, 0, 3);
             // The track is gone once the helper returns, so the pointer is only compared, never
             // followed. bank is held here, which keeps its address valid for the comparison.
             const auto sent = lateInsertAtTen(bank, &pointer);
             if (pointer == bank.get()) return AssertionFailure() << "the pointer went back onto the bank select";
             if (!sent.empty()) return AssertionFailure() << "sent again: " << sent.front();
             return AssertionSuccess();
         }},
        {"a note ranked after the fired note on its tick counts as passed",
         [&]() -> AssertionResult {
             SongEvent* pointer = nullptr;
             auto second = makeEvent<SongEventNoteOn>(10, 64, 100, 10);
             // The new note has the same rank as the fired one and is chained after it. The
             // pointer must move onto it, which marks it as passed, and it is not played late.
             const auto sent = lateInsertAtTen(second, &pointer);
             if (pointer != second.get()) return AssertionFailure() << "the pointer did not move onto it";
             if (!sent.empty()) return AssertionFailure() << "fired late: " << sent.front();
             return AssertionSuccess();
         }},
        {"a count-in of 35 measures of 960 ticks lasts 32767 ticks",
         [&]() -> AssertionResult {
             auto s = std::make_shared<SongSeq>();
             testing::SeqRecorder log;
             s->setDelegate(&log);
             if (!s->startSeqWithPreCountMeasure(35)) return AssertionFailure() << "start refused";
             // 35 measures would be 33600 ticks, more than the 32767 a signed 16-bit counter
             // holds. Counting from t1, play must begin at t32768. The run of 40000 is long enough
             // to show a later start too, and the failure text then names its tick.
             log.run(*s, 40000);
             const auto counting = log.matching("state 0"), playing = log.matching("state 2");
             if (counting != std::vector<std::string>{"t1 state 0"}) return AssertionFailure() << "count-in did not start at t1";
             if (playing != std::vector<std::string>{"t32768 state 2"})
                 return AssertionFailure() << "plays at " << (playing.empty() ? "never" : playing.front());
             return AssertionSuccess();
         }},
        {"a denominator above 16 is refused and 16 is taken",
         [&]() -> AssertionResult {
             auto s = std::make_shared<SongSeq>();
             // Each refused value must also leave the 4/4 setting untouched, with its beat of 240
             // ticks. The accepted 7/16 gives 960 / 16 = 60 per beat and 420 per measure.
             for (std::uint8_t d : {17, 32, 64, 255, 0}) {
                 if (s->SEQSetTimeSignatureOnMainThreadOnlyNumerator(4, d)) return AssertionFailure() << "took " << int(d);
                 if (s->timeSignatureDenominator() != 4 || s->oneBeatTick() != 240)
                     return AssertionFailure() << "changed by " << int(d);
             }
             if (!s->SEQSetTimeSignatureOnMainThreadOnlyNumerator(7, 16)) return AssertionFailure() << "16 refused";
             if (s->oneBeatTick() != 60 || s->oneMeasureTick() != 420) return AssertionFailure() << "7/16 measures wrong";
             return AssertionSuccess();
         }},
    };
    // EXPECT lets the remaining rows run after one fails.
    for (const Row& row : rows) EXPECT_TRUE(row.check()) << row.name;
}

}  // namespace
}  // namespace nw::sequencer
