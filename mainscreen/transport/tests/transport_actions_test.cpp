// The transport bar's flows over a recording sequencer and the real song
// model and snapshot undo: play, stop and count-in starts, record and exit
// on the recording screen, top and the seek steps, undo and redo routing,
// and which sequence the position label follows.
#include "mainscreen/transport/TransportActions.h"
#include "mainscreen/transport/tests/FakeTransportSequencer.h"

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace nw::mainscreen {
namespace {

using testing::RecordingSequencer;

// Checks the transport flows by comparing whole call lists. The fake sequencer and this listener
// write to one log, so an expected list fixes the order between sequencer calls and listener calls
// as well as their content. The fixture gives the section, phrase, song block and count-in
// different numbers, which come back in the expected texts. Most tests walk a table of cases,
// clearing the log and setting the state again for each row. Model undo and the record mode are
// read back from the real model instead.
struct Listener : TransportActionsListener {
    std::vector<std::string>& log;
    explicit Listener(std::vector<std::string>& l) : log(l) {}
    void playbackLocationDidChange() override { log.push_back("located"); }
    void playbackWillStartWithPlayButton() override {
        // Reads the flag at the moment of the call, so "willStart(armed)" proves that the start
        // was armed before the listener was told.
        log.push_back(model::isMixdownStartArmed() ? "willStart(armed)" : "willStart");
    }
    void exitDidTap() override { log.push_back("exit"); }
};

using Log = std::vector<std::string>;

// Member order matters: `seq` and `listener` keep references to `log`, and `actions` is built from
// both, so the log comes first and the actions last.
struct Transport : ::testing::Test {
    Log log;
    RecordingSequencer seq{log};
    Listener listener{log};
    model::ModelManager& models = model::ModelManager::sharedManager();
    std::int32_t editTarget = model::kEditTargetPart;
    // The target is looked up through the lambda on each call, so assigning `editTarget` between
    // taps is enough to move the bar to another target.
    TransportActions actions{seq, models, listener, [this] { return editTarget; }};

    void SetUp() override {
        dispatch::markMainThread();
        model::AppModel& app = models.appModel();
        // 7, 2, 12 and 41 are all different, so a flow that passes the wrong one shows up in the
        // logged text.
        app.setActiveSection(7);
        app.setMetroCount(2);
        app.setCrPhrase(12);
        app.setMixdownSyncMode(false);
        // This flag lives outside the fixture and would otherwise carry over from a test that left
        // it set.
        model::setMixdownStartArmed(false);
        model::setSelectedSongPhraseIndex(41);
        setParts({});
    }
    // (part, active phrase, playable); every other part has no active phrase.
    struct Part {
        std::int32_t part;
        // -1 stands for no active phrase; 0 is a real phrase index.
        std::int64_t phrase;
        // True means the part's phrase is already armed, so a start leaves it out of the enable
        // call.
        bool playable;
    };
    // Clears all eight parts before applying the list, so a table row does not inherit phrases
    // from the row before it.
    void setParts(const std::vector<Part>& parts) {
        for (std::int32_t p = 0; p < 8; ++p) {
            models.trackModelAtIndex(p)->setActivePhrase(-1);
            models.trackModelAtIndex(p)->setIsPlayable(false);
        }
        for (const Part& p : parts) {
            models.trackModelAtIndex(p.part)->setActivePhrase(p.phrase);
            models.trackModelAtIndex(p.part)->setIsPlayable(p.playable);
        }
    }
};

TEST_F(Transport, PlayWhileStoppedEnablesExactlyTheActiveUnarmedPhrasesThenStartsWithoutCountIn) {
    struct Case {
        const char* what;
        std::vector<Part> parts;
        Log calls;
    };
    // In the first row part 2 is skipped as already armed, and parts 0, 5 and 7 give 3, 40, 0 in
    // part order. With nothing left to enable, no enable call is made at all, not one with an
    // empty list.
    const Case cases[] = {
        {"two unarmed among armed and empty parts",
         {{0, 3, false}, {2, 5, true}, {5, 40, false}, {7, 0, false}},
         {"enable(3,40,0 | 7 | restart)", "start"}},
        {"every active phrase already armed", {{1, 9, true}, {4, 2, true}}, {"start"}},
        {"no active phrase at all", {}, {"start"}},
        {"an unarmed part without a phrase is left out", {{3, -1, false}, {6, 17, false}},
         {"enable(17 | 7 | restart)", "start"}},
    };
    for (const Case& c : cases) {
        log.clear();
        setParts(c.parts);
        actions.playTapped();
        EXPECT_EQ(log, c.calls) << c.what;
    }
}

TEST_F(Transport, PlayWhilePlayingOrCountingInStopsAndStartsNothing) {
    // Leaves one phrase that a start would enable, so a flow that went on from stop to start would
    // add "enable" to the log.
    setParts({{0, 3, false}});
    struct Case {
        bool playing, preCount;
    };
    // A count-in counts as running even while the sequence is not yet playing, which is the second
    // of these cases.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        for (bool toggle : {false, true}) {
            log.clear();
            // Set again on each pass, because the fake's stop only logs and does not clear them.
            seq.playing = c.playing;
            seq.preCount = c.preCount;
            EXPECT_TRUE(actions.isPlayingOrCountingIn());
            toggle ? actions.togglePlayPause() : actions.playTapped();
            EXPECT_EQ(log, (Log{"stop"})) << c.playing << c.preCount << toggle;
        }
    }
}

TEST_F(Transport, MixdownSyncArmsTheStartAndTellsTheListenerFirstButNotOnAToggle) {
    models.appModel().setMixdownSyncMode(true);
    actions.playTapped();
    // No "enable" appears because the setup left every part without a phrase.
    EXPECT_EQ(log, (Log{"willStart(armed)", "start"}));
    EXPECT_TRUE(model::isMixdownStartArmed());
    // The play tap leaves the flag set, so it is cleared here; otherwise the last check could not
    // show that the toggle leaves it alone.
    model::setMixdownStartArmed(false);
    log.clear();
    actions.togglePlayPause();
    EXPECT_EQ(log, (Log{"start"}));
    EXPECT_FALSE(model::isMixdownStartArmed());
}

TEST_F(Transport, RecordOnTheRecordingScreen) {
    struct Case {
        const char* what;
        std::int32_t type;
        // Target 2 records into the pattern sequence at the current phrase, 12, and target 3 into
        // the song sequence at the selected block, 41.
        std::int32_t target;
        bool armed;  // the addressed track records or waits
        Log calls;
    };
    const Case cases[] = {
        {"recorded phrase: the current phrase, then a count-in start", 2, 2, false,
         {"recStart(pattern,12)", "enable(3 | 7 | restart)", "startPre(2)"}},
        {"song block: the selected block", 2, 3, false,
         {"recStart(song,41)", "enable(3 | 7 | restart)", "startPre(2)"}},
        {"phrase in standby: recording stops, playback goes on", 2, 2, true, {"recStop(pattern,12)"}},
        {"block recording: recording stops", 2, 3, true, {"recStop(song,41)"}},
        {"a target without MIDI data", 2, 0, false, {}},
        {"a style phrase", 2, 1, false, {}},
        {"the main bar", 0, 2, false, {}},
        {"the piano-roll bar", 1, 3, false, {}},
    };
    // One unarmed phrase on part 4 shows that a count-in start enables phrases just as a plain
    // start does, hence "enable(3 | 7 | restart)" between recStart and startPre.
    setParts({{4, 3, false}});
    for (const Case& c : cases) {
        log.clear();
        seq.armedTracks.clear();
        if (c.armed) {
            // Arms only the track that this row's target addresses. A flow that asked about the
            // other sequence would find nothing armed and start a recording instead of stopping
            // one.
            seq.armedTracks.insert({c.target == 2 ? TransportSequence::Pattern : TransportSequence::Song,
                                    c.target == 2 ? 12 : 41});
        }
        actions.setType(c.type);
        editTarget = c.target;
        actions.recordTapped();
        EXPECT_EQ(log, c.calls) << c.what;
    }
}

TEST_F(Transport, ExitStopsARunningRecordingOnlyOnTheRecordingScreenAndAlwaysTellsTheListener) {
    struct Case {
        std::int32_t type, target;
        bool armed;
        Log calls;
    };
    const Case cases[] = {
        {2, 2, true, {"recStop(pattern,12)", "exit"}},
        {2, 3, true, {"recStop(song,41)", "exit"}},
        {2, 2, false, {"exit"}},
        {2, 0, true, {"exit"}},
        {1, 2, true, {"exit"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // Arms both tracks, so a single recStop shows that the target chose between them. The rows
        // with target 0 or type 1 show that an armed track is left alone there.
        seq.armedTracks = {{TransportSequence::Pattern, 12}, {TransportSequence::Song, 41}};
        if (!c.armed) seq.armedTracks.clear();
        actions.setType(c.type);
        editTarget = c.target;
        actions.exitTapped();
        EXPECT_EQ(log, c.calls) << c.type << "/" << c.target << "/" << c.armed;
    }
}

TEST_F(Transport, TopAndSeekStepsPickTheFormByTypeAndTarget) {
    // With a manual clock the seek chain moves only when the test advances it, so the hold time
    // does not depend on the machine's speed.
    platform::ManualClock clock{10.0};
    platform::ScopedClock scoped{clock};
    auto tapSeek = [&](SeekingState direction) {
        actions.seekPressed(direction);
        // 0.1 seconds is well before a held button's first step at 0.6, so the one logged step
        // comes from the release.
        clock.advance(0.1);
        dispatch::drainMainQueue();
        actions.seekReleased();  // within the first cycles: one step on release
    };
    struct Case {
        std::int32_t type, target;
        Log calls;
    };
    // The pattern-record form needs both a type other than the main bar and target 2: type 0 with
    // target 2 steps with "forward(1)", type 1 with "forwardPatternRec(1)". Top has one form for
    // all five rows.
    const Case cases[] = {
        {0, 2, {"top", "located", "forward(1)", "located", "rewind(1)", "located"}},
        {1, 2, {"top", "located", "forwardPatternRec(1)", "located", "rewindPatternRec(1)", "located"}},
        {2, 2, {"top", "located", "forwardPatternRec(1)", "located", "rewindPatternRec(1)", "located"}},
        {2, 3, {"top", "located", "forward(1)", "located", "rewind(1)", "located"}},
        {1, 0, {"top", "located", "forward(1)", "located", "rewind(1)", "located"}},
    };
    for (const Case& c : cases) {
        log.clear();
        actions.setType(c.type);
        editTarget = c.target;
        actions.topTapped();
        tapSeek(kSeekingForward);
        tapSeek(kSeekingRewind);
        EXPECT_EQ(log, c.calls) << c.type << "/" << c.target;
    }
}

TEST_F(Transport, UndoAndRedoGoToTheSequenceOrToTheSnapshotUndo) {
    // Sequencer mode: the recorded-into sequence, nothing for other targets.
    EXPECT_TRUE(actions.setSequencerUndoable(true));
    EXPECT_FALSE(actions.setSequencerUndoable(true));  // unchanged: the bar keeps its images
    struct Case {
        std::int32_t target;
        Log calls;
    };
    // Targets 0 and 1 have no sequence to ask, so both taps log nothing in this mode.
    const Case cases[] = {{2, {"seqUndo(pattern)", "seqRedo(pattern)"}},
                          {3, {"seqUndo(song)", "seqRedo(song)"}},
                          {0, {}},
                          {1, {}}};
    for (const Case& c : cases) {
        log.clear();
        editTarget = c.target;
        actions.undoTapped();
        actions.redoTapped();
        EXPECT_EQ(log, c.calls) << c.target;
    }

    // Model mode: one saved step of a part's volume goes back and comes again.
    EXPECT_TRUE(actions.setSequencerUndoable(false));
    model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
    // The undo manager is shared, so steps left by other tests would upset the counts checked
    // below.
    undo.clear();
    model::TrackModel& part = *models.trackModelAtIndex(2);
    part.setVolume(90);
    // The save comes before the change, so the step holds volume 90. Undo then takes 30 back to
    // 90, and redo needs the 30 again.
    ASSERT_TRUE(undo.saveWithMessage("volume", {model::UndoRedoManager::target(model::kUndoTrack, 2)}));
    part.setVolume(30);
    log.clear();
    editTarget = model::kEditTargetMidiData;  // the target does not matter here
    actions.undoTapped();
    EXPECT_EQ(part.volume(), 90);
    // The only step has moved from the undo side to the redo side.
    EXPECT_EQ(undo.undoCount(), 0);
    EXPECT_EQ(undo.redoCount(), 1);
    actions.redoTapped();
    EXPECT_EQ(part.volume(), 30);
    EXPECT_TRUE(log.empty());  // the sequences were not asked
}

TEST_F(Transport, RecordModeButtonsWriteAndFollowTheAppSettings) {
    struct Case {
        std::int64_t before;
        bool overdubTapped;
        std::int64_t after;
    };
    // 0 is replace and 1 is overdub. The last two cases tap the mode that is already on, which
    // must keep it and not toggle it.
    for (const Case c : {Case{0, true, 1}, Case{1, false, 0}, Case{1, true, 1}, Case{0, false, 0}}) {
        models.appModel().setRecMode(c.before);
        // The mode was written straight to the model, so this shows that the button state is read
        // from there and not from a copy kept since the last tap.
        EXPECT_EQ(actions.replaceSelected(), c.before == 0);
        actions.recModeTapped(c.overdubTapped);
        EXPECT_EQ(models.appModel().recMode(), c.after);
        EXPECT_EQ(actions.replaceSelected(), c.after == 0);
    }
}

TEST_F(Transport, TheLabelFollowsThePatternOrTheSongSequence) {
    seq.pattern = {11, 2};
    seq.song = {0, 0};
    // The song sequence is followed until setPhraseTransport(true). Positions count from 0, so the
    // pattern's {11, 2} reads "012:03".
    EXPECT_EQ(actions.timeLabel(), "001:01");
    actions.setPhraseTransport(true);
    EXPECT_EQ(actions.timeLabel(), "012:03");
}

}  // namespace
}  // namespace nw::mainscreen
