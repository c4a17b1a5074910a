// The transport bar's flows on a real hub over the offline engine: play and
// stop, the count-in start of a record tap whose phrase has no track, the
// seek and top moves read back through the position label, and the empty
// sequence histories.
#include "mainscreen/transport/HubTransportSequencer.h"
#include "mainscreen/transport/TransportActions.h"

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include <gtest/gtest.h>

#include "support/HubFixture.h"
#include "support/RecordingHub.h"

#include <vector>

namespace nw::mainscreen {
namespace {

// Runs the bar's actions through the hub adapter and checks what the hub itself reports. Taps go
// in through TransportActions, the offline engine is then run for some cycles, and the state is
// read back from the hub, the adapter or the position label. Most cases share one fixture, while
// the recording case builds its own hub with a track to record into. The app settings live in a
// shared model, so each setup writes the ones it depends on.
struct Listener : TransportActionsListener {
    // Counts the location reports, so a test can tell that each seek step and each top tap
    // reported exactly once.
    int located = 0;
    void playbackLocationDidChange() override { ++located; }
    void playbackWillStartWithPlayButton() override {}
    void exitDidTap() override {}
};

struct HubTransport : ::testing::Test {
    sequencer::test::HubFixture f;
    // Built from the hub inside `f`, so `f` has to stay declared above it. In the same way
    // `actions` comes last, after everything it is given.
    HubTransportSequencer seq{*f.hub};
    Listener listener;
    std::int32_t editTarget = model::kEditTargetPart;
    model::ModelManager& models = model::ModelManager::sharedManager();
    // The lambda reads the member when it is called, so a test can change `editTarget` after
    // construction and the next tap sees it.
    TransportActions actions{seq, models, listener, [this] { return editTarget; }};

    void SetUp() override {
        models.appModel().setMixdownSyncMode(false);
        // One measure of count-in keeps the number of cycles to run small.
        models.appModel().setMetroCount(1);
    }
};

TEST_F(HubTransport, PlayStartsTheSongSequenceAndASecondTapStopsIt) {
    EXPECT_FALSE(actions.isPlayingOrCountingIn());
    actions.playTapped();
    // The cycles give the offline engine time to act on the tap before the hub's state is read.
    f.cycles(4);
    EXPECT_TRUE(f.hub->isPlaying());
    EXPECT_FALSE(f.hub->isPreCount());  // the play button never counts in
    EXPECT_TRUE(actions.isPlayingOrCountingIn());
    actions.playTapped();
    f.cycles(4);
    EXPECT_FALSE(f.hub->isPlaying());
    EXPECT_FALSE(actions.isPlayingOrCountingIn());
}

TEST_F(HubTransport, ARecordTapWithoutATrackStillCountsIn) {
    actions.setType(kTransportRecording);
    editTarget = model::kEditTargetMidiData;
    models.appModel().setCrPhrase(5);
    // Pins the precondition: neither sequence has a track to arm, so the count-in below cannot
    // come from a recording that was started.
    EXPECT_FALSE(seq.isTrackRecordingOrStandby(TransportSequence::Pattern, 5));
    EXPECT_FALSE(seq.isTrackRecordingOrStandby(TransportSequence::Song, 0));
    actions.recordTapped();
    f.cycles(2);
    EXPECT_TRUE(f.hub->isPreCount());
    EXPECT_FALSE(f.hub->isRecording());
    actions.playTapped();  // stops the count-in
    f.cycles(2);
    EXPECT_FALSE(actions.isPlayingOrCountingIn());
}

TEST(HubRecordTransport, RecordArmsThePhraseWithACountInAndASecondTapStopsOnlyTheRecording) {
    sequencer::test::RecHub f;
    HubTransportSequencer seq{*f.hub};
    Listener listener;
    model::ModelManager& models = model::ModelManager::sharedManager();
    models.appModel().setMetroCount(1);
    models.appModel().setCrPhrase(0);
    TransportActions actions{seq, models, listener, [] { return model::kEditTargetMidiData; }};
    actions.setType(kTransportRecording);
    // Enters pattern recording for phrase 0 before the tap. Without a track the tap would only
    // count in, as in the test above, and the standby checks would fail.
    f.hub->recEntryWithSeqMode(sequencer::kSeqModePattern, 0);

    actions.recordTapped();
    f.cycle();
    EXPECT_TRUE(seq.isTrackRecordingOrStandby(TransportSequence::Pattern, 0));
    EXPECT_TRUE(f.hub->isRecordingStandby());
    EXPECT_TRUE(f.hub->isPreCount());
    // The wait is capped at 400 cycles, so a count-in that does not end fails the assertion below
    // instead of hanging the run.
    for (int i = 0; i < 400 && !f.hub->isPlaying(); ++i) f.cycle();  // one measure of count-in
    ASSERT_TRUE(f.hub->isPlaying());

    actions.recordTapped();
    for (int i = 0; i < 50 && seq.isTrackRecordingOrStandby(TransportSequence::Pattern, 0); ++i) f.cycle();
    EXPECT_FALSE(seq.isTrackRecordingOrStandby(TransportSequence::Pattern, 0));
    EXPECT_TRUE(f.hub->isPlaying());  // playback goes on
    // Winds down in order: playback stops, record mode is left, then up to 50 cycles let the
    // standby state clear before the hub is destroyed.
    f.hub->stop();
    f.hub->recExitWithSeqMode(sequencer::kSeqModePattern, 0, false);
    for (int i = 0; i < 50 && f.hub->isRecordingStandby(); ++i) f.cycle();
}

TEST_F(HubTransport, SeekStepsAndTopMoveTheLabelByMeasures) {
    EXPECT_EQ(actions.timeLabel(), "001:01");
    // Three steps forward and one back leave measure 2 counted from 0, which the label shows as
    // "003:01". Four taps make four location reports, and the top tap adds the fifth.
    for (SeekingState d : {kSeekingForward, kSeekingForward, kSeekingForward, kSeekingRewind}) {
        actions.seekPressed(d);
        actions.seekReleased();  // a tap: one measure
    }
    EXPECT_EQ(actions.timeLabel(), "003:01");
    EXPECT_EQ(listener.located, 4);
    actions.topTapped();
    EXPECT_EQ(actions.timeLabel(), "001:01");
    EXPECT_EQ(listener.located, 5);
}

TEST_F(HubTransport, EmptySequenceHistoriesUndoNothing) {
    for (TransportSequence s : {TransportSequence::Pattern, TransportSequence::Song}) {
        EXPECT_EQ(seq.availableUndoCount(s), 0);
        EXPECT_EQ(seq.availableRedoCount(s), 0);
        // False here means that nothing was undone, and asking an empty history is allowed.
        EXPECT_FALSE(seq.seqUndo(s));
        EXPECT_FALSE(seq.seqRedo(s));
    }
}

}  // namespace
}  // namespace nw::mainscreen
