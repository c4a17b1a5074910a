// Recording into a record track: count-in, record grid, held notes, replace
// mode over loop passes, one-loop takes, and the take's single undo step.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongTrackRec.h"
#include "support/Recorders.h"

namespace nw::sequencer {
namespace {

using testing::TrackRecorder;

// "tick:note:gate" for every chained note, in chain order.
std::vector<std::string> notes(SongTrack& t) {
    std::vector<std::string> out;
    for (SongEvent* e = t.SEQTopEvent(); e && e != t.chainEndEvent(); e = e->nextEvent()) {
        if (auto* n = dynamic_cast<SongEventNoteOn*>(e)) {
            out.push_back(std::to_string(e->positionTick()) + ":" + std::to_string(n->note()) + ":" +
                          std::to_string(n->gateTimeTickLength()));
        }
    }
    return out;
}

struct Silence : SongTrackNoteOffDelegate {
    void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t, std::uint8_t, std::uint32_t) override {}
};

class SongTrackRecording : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        seq->setNoteOffTrackDelegate(&silence);
        track->setDelegate(&rec);
        ASSERT_TRUE(seq->addTrack(track));
        seq->startTrack(track);
        dispatch::drainMainQueue();
        seq->clearSeqUndo();
    }
    void TearDown() override { dispatch::drainMainQueue(); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) seq->proceedSeqTimer(1);
    }
    // Plays until the track's position is `tick`.
    void playTo(std::uint32_t tick) {
        for (int guard = 0; track->trackPositionTick() != tick && guard < 100000; ++guard) ticks(1);
        ASSERT_EQ(track->trackPositionTick(), tick);
    }
    bool send(std::vector<std::uint8_t> bytes) {
        return seq->recMidiMessage(bytes.data(), static_cast<std::uint16_t>(bytes.size()), track);
    }
    bool on(std::uint8_t note) { return send({0x90, note, 100}); }
    bool off(std::uint8_t note) { return send({0x80, note, 0}); }
    SongEventRef put(std::uint32_t tick, std::uint8_t note) {
        auto e = makeEvent<SongEventNoteOn>(tick, note, 90, 20);
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
        return e;
    }
    std::size_t noteOnsSent(std::uint8_t note) const { return rec.only("on 0 " + std::to_string(note) + " ").size(); }

    Silence silence;
    TrackRecorder rec;
    std::shared_ptr<SongSeq> seq = std::make_shared<SongSeq>();
    SongTrackRecRef track = std::make_shared<SongTrackRec>();
};

TEST_F(SongTrackRecording, CountInAcceptsNotesOnlyInItsLastThirtyTicks) {
    ASSERT_TRUE(seq->recStandby(track, 0, 0));
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(1));
    ticks(2);  // the first tick only enters the count-in
    ASSERT_GT(track->preCountTick(), 40u);
    while (track->preCountTick() > 40) ticks(1);
    ASSERT_EQ(track->preCountTick(), 40u);
    EXPECT_FALSE(on(61));  // 40 ticks early: lost
    while (track->preCountTick() > 20) ticks(1);
    EXPECT_TRUE(on(60));   // 20 ticks early: recorded at the start
    ASSERT_TRUE(seq->isPreCount());
    ticks(20);
    ASSERT_TRUE(seq->isPlaying());
    ticks(10);
    EXPECT_TRUE(off(60));
    EXPECT_FALSE(off(61));  // no waiting note-on
    EXPECT_EQ(notes(*track), (std::vector<std::string>{"0:60:30"}));
    EXPECT_TRUE(track->isRecording());
}

TEST_F(SongTrackRecording, RecordGridSnapsNoteStartsHalfwayGoesEarlier) {
    ASSERT_TRUE(seq->recStandby(track, 0, 60));
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    for (std::uint8_t i = 0; i < 3; ++i) {
        playTo(89u + i);
        ASSERT_TRUE(on(static_cast<std::uint8_t>(60 + i)));
    }
    playTo(100);
    for (std::uint8_t i = 0; i < 3; ++i) ASSERT_TRUE(off(static_cast<std::uint8_t>(60 + i)));
    // Gate times are the held time; starts move to the grid.
    EXPECT_EQ(notes(*track), (std::vector<std::string>{"60:60:11", "60:61:10", "120:62:9"}));
}

// A note the grid moves onto the loop's end would never sound there: the
// looping track jumps back from the tick before. It goes to the loop start
// and sounds from the next pass on; a note the grid keeps inside the loop
// stays where the grid puts it.
class RecordGridAtTheLoopEnd : public SongTrackRecording, public ::testing::WithParamInterface<std::array<int, 3>> {};

TEST_P(RecordGridAtTheLoopEnd, ANoteSnappedOntoTheLoopEndGoesToTheLoopStart) {
    const auto [loopStart, pressed, expectedTick] = GetParam();
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(static_cast<std::uint32_t>(loopStart), 480, false));
    ASSERT_TRUE(seq->setLoop(true));
    ASSERT_TRUE(seq->recStandby(track, 0, 60));
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    playTo(static_cast<std::uint32_t>(pressed));
    ASSERT_TRUE(on(60));
    ticks(5);
    ASSERT_TRUE(off(60));
    EXPECT_EQ(notes(*track), std::vector<std::string>{std::to_string(expectedTick) + ":60:5"});
    playTo(479);
    const std::size_t before = noteOnsSent(60);
    playTo(static_cast<std::uint32_t>(loopStart) + 1);  // round the loop
    playTo(479);
    EXPECT_EQ(noteOnsSent(60), before + 1) << "once in the next pass";
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordGridAtTheLoopEnd,
                         ::testing::Values(std::array<int, 3>{0, 470, 0}, std::array<int, 3>{120, 455, 120},
                                           std::array<int, 3>{120, 445, 420}));

// A take that recorded three notes (one still held at the stop) and replaced
// one older note is one undo step holding all four changes.
TEST_F(SongTrackRecording, OneTakeIsOneUndoStepWithHeldNoteClosedAtTheStop) {
    SongEventRef older = put(200, 50);
    SongEventRef kept = put(400, 51);
    track->enableToReplaceNote();
    ASSERT_TRUE(seq->recStandby(track, 0, 0));
    // Armed: edits of the track and of its events are refused.
    EXPECT_FALSE(seq->setEvent(makeEvent<SongEventNoteOn>(10, 1, 1, 1), track));
    EXPECT_FALSE(seq->editNoteOnEventWithVelocity(kept, 10));
    EXPECT_FALSE(seq->editNoteOnEventsWithVelocityOffset({kept}, 10));
    EXPECT_FALSE(seq->moveEvent(kept, 410));
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    playTo(10);
    on(70);
    playTo(30);
    off(70);
    playTo(50);
    on(71);
    playTo(60);
    off(71);
    playTo(180);
    on(72);
    playTo(250);  // the head passed the older note at 200: replaced
    EXPECT_FALSE(older->isChained());
    EXPECT_FALSE(track->SEQEventsOfEventTypeOnMainThreadOnly(0, 0, 1000).has_value());
    EXPECT_FALSE(seq->eventsOfEventType(0, track).has_value());
    ASSERT_TRUE(seq->recStop(track));
    EXPECT_EQ(track->recTrackState(), kRecStateStopRequested);
    EXPECT_EQ(seq->availableUndoCount(), 0u);
    ticks(1);
    EXPECT_EQ(track->recTrackState(), kRecStateOff);
    dispatch::drainMainQueue();
    // The held note sounds through the tick that carries out the stop: 180 to 250.
    const std::vector<std::string> after{"10:70:20", "50:71:10", "180:72:71", "400:51:20"};
    EXPECT_EQ(notes(*track), after);
    EXPECT_TRUE(seq->currentRecordingTracks().empty());
    ASSERT_EQ(seq->availableUndoCount(), 1u);
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(notes(*track), (std::vector<std::string>{"200:50:20", "400:51:20"}));
    ASSERT_TRUE(seq->seqRedo());
    EXPECT_EQ(notes(*track), after);
    EXPECT_TRUE(kept->isChained());
}

TEST_F(SongTrackRecording, ATakeThatChangedNothingLeavesNoUndoStep) {
    ASSERT_TRUE(seq->recStandby(track, 0, 0));
    EXPECT_FALSE(seq->notifyRecStop(track));  // armed
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    ticks(100);
    EXPECT_FALSE(seq->notifyRecStop(track));  // recording
    ASSERT_TRUE(seq->recStop(track));
    EXPECT_FALSE(seq->notifyRecStop(track));  // stop requested: the take still runs
    EXPECT_FALSE(seq->recStop(track));        // already stopping
    ticks(1);
    dispatch::drainMainQueue();
    EXPECT_EQ(track->recTrackState(), kRecStateOff);
    EXPECT_EQ(seq->availableUndoCount(), 0u);
}

// Replace mode removes older notes as the head passes them; what the first
// pass recorded is silent in that pass, plays in the second and stays.
TEST_F(SongTrackRecording, ReplaceModeSparesNotesOfEarlierPassesOfTheTake) {
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 480, false));
    ASSERT_TRUE(seq->setLoop(true));
    put(100, 50);
    put(300, 51);
    seq->clearSeqUndo();
    track->enableToReplaceAll();
    // The grid puts the new note ahead of the head: it must stay silent until
    // the next pass all the same.
    ASSERT_TRUE(seq->recStandby(track, 0, 60));
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    playTo(91);
    ASSERT_TRUE(on(60));
    playTo(95);
    ASSERT_TRUE(off(60));
    playTo(479);
    EXPECT_EQ(notes(*track), (std::vector<std::string>{"120:60:4"}));
    EXPECT_EQ(noteOnsSent(50) + noteOnsSent(51) + noteOnsSent(60), 0u);
    playTo(470);  // round the loop once more
    EXPECT_EQ(noteOnsSent(60), 1u);
    EXPECT_EQ(notes(*track), (std::vector<std::string>{"120:60:4"}));
    EXPECT_TRUE(track->isRecording());
    ASSERT_TRUE(seq->stopSeq());
    ticks(1);
    dispatch::drainMainQueue();
    ASSERT_EQ(seq->availableUndoCount(), 1u);
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(notes(*track), (std::vector<std::string>{"100:50:20", "300:51:20"}));
}

TEST_F(SongTrackRecording, OneLoopTakeStartsAtTheLoopStartAndStopsAtTheWrap) {
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 480, false));
    ASSERT_TRUE(seq->setLoop(true));
    seq->clearSeqUndo();
    ASSERT_TRUE(seq->seekSeqPosition(240));
    ASSERT_TRUE(seq->recStandby(track, kRecOptionOneLoop, 0));
    ASSERT_TRUE(seq->continueSeqWithPreCountMeasure(0));
    playTo(300);
    EXPECT_TRUE(track->isRecStandby());
    EXPECT_FALSE(send({0xB0, 7, 100}));  // controllers wait for the take
    playTo(10);
    EXPECT_TRUE(track->isRecording());
    EXPECT_TRUE(send({0xB3, 7, 90}));  // the channel is not consulted
    EXPECT_TRUE(send({0xE0, 0, 64}));
    EXPECT_FALSE(send({0xF8}));
    EXPECT_FALSE(send({0xC0, 5}));
    playTo(479);
    EXPECT_TRUE(track->isRecording());
    ticks(1);
    EXPECT_EQ(track->recTrackState(), kRecStateOff);
    EXPECT_EQ(track->trackBlockRange().location, 0u);
    EXPECT_GE(track->trackBlockRange().length, 480u);
    ticks(50);
    EXPECT_EQ(track->recTrackState(), kRecStateOff);
    dispatch::drainMainQueue();
    auto cc = seq->eventsOfEventType(kSongEventControlChange, track);
    ASSERT_TRUE(cc.has_value());
    ASSERT_EQ(cc->size(), 1u);
    EXPECT_EQ(cc->front()->positionTick(), 10u);
    EXPECT_EQ(static_cast<SongEventControlChange&>(*cc->front()).value(), 90);
    EXPECT_TRUE(seq->notifyRecStop(track));
    EXPECT_EQ(seq->availableUndoCount(), 1u);
}

// Stopping the sequence mid-take, and stopping a take on a sequence that does
// not play: both end in state 0 with the held note closed at the stop tick.
TEST_F(SongTrackRecording, StopSeqAndRecStopOnAStoppedSequenceEndTheTake) {
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "stopSeq during a take" : "recStop, sequence stopped");
        ASSERT_TRUE(seq->recStandby(track, 0, 0));
        if (playing) {
            ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
        }
        ticks(20);
        const std::uint32_t at = track->trackPositionTick();
        ASSERT_TRUE(on(80));
        ticks(30);
        const std::uint32_t undo = seq->availableUndoCount();
        ASSERT_TRUE(playing ? seq->stopSeq() : seq->recStop(track));
        ticks(1);
        dispatch::drainMainQueue();
        EXPECT_EQ(track->recTrackState(), kRecStateOff);
        EXPECT_TRUE(seq->isStop());
        EXPECT_TRUE(seq->currentRecordingTracks().empty());
        auto found = seq->eventsOfEventTypeAtPosition(kSongEventNoteOn, at, track);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 1u);
        // Held for 30 ticks and through the tick that ends the take.
        EXPECT_EQ(static_cast<SongEventNoteOn&>(*found->front()).gateTimeTickLength(), 31);
        EXPECT_EQ(seq->availableUndoCount(), undo + 1);
        ASSERT_TRUE(seq->removeEventsOfEventType(0, track));
    }
}

}  // namespace
}  // namespace nw::sequencer
