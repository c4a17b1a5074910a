// The transport bar through QTest on its real buttons, over a recording
// sequencer on the hand-driven main clock: the play and record flows, the
// fast-forward repeat's timing, the position label, what each bar type
// shows, the undo images, the balloon buttons, the selection button's rule,
// and the input lamp lit through the app's MIDI port; screenshots.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <cmath>
#include <functional>

#include "app/controls/ControlImages.h"
#include "app/controls/lamps/MidiIndicatorView.h"
#include "app/shell/AppWindow.h"
#include "mainscreen/widgets/tests/TransportBarFixture.h"
#include "model/AppModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {
namespace {

using app::CustomButton;
using Log = std::vector<std::string>;

// Log, seq, models, time, editTarget and bar come from the base fixture. SetUp() pins the app and
// track models to values that the expected log lines below repeat, and the bar is built on top of
// them.
class TransportToolViewTest : public testing::TransportBarTest {
protected:
    void SetUp() override {
        // These numbers come back in the expected logs: section 7 in "enable(3,9 | 7 | restart)",
        // metronome count 2 in "startPre(2)" and phrase 12 in "recStart(pattern,12)". Changing one
        // here breaks those strings.
        model::AppModel& app = models.appModel();
        app.setActiveSection(7);
        app.setMetroCount(2);
        app.setCrPhrase(12);
        app.setMixdownSyncMode(false);
        // All eight parts start with no active phrase (-1) and not playable, so a test sees just
        // the parts it sets up itself in the enable list.
        for (std::int32_t p = 0; p < 8; ++p) {
            models.trackModelAtIndex(p)->setActivePhrase(-1);
            models.trackModelAtIndex(p)->setIsPlayable(false);
        }
        makeBar();
    }
    void click(CustomButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// The steps build on one another: the track models, the edit target and the bar type carry over,
// while the log is cleared before each new tap so that a comparison covers that tap alone.
TEST_F(TransportToolViewTest, PlayAndRecordRunTheirFlowsOnTheSequencer) {
    // Parts 1 and 4 have active phrases not yet armed, part 6 one already playing.
    models.trackModelAtIndex(1)->setActivePhrase(3);
    models.trackModelAtIndex(4)->setActivePhrase(9);
    models.trackModelAtIndex(6)->setActivePhrase(5);
    models.trackModelAtIndex(6)->setIsPlayable(true);
    // The enable list holds phrases 3 and 9 from parts 1 and 4. Phrase 5 is left out because part
    // 6 is already playable. Enabling has to come before "start" in the log.
    click(bar->shortPlayButton());
    EXPECT_EQ(log, (Log{"enable(3,9 | 7 | restart)", "start"}));

    log.clear();
    // The test marks the two parts as playable itself, so no part is left with an active phrase
    // that still needs enabling and the second tap logs a bare "start".
    for (int p : {1, 4}) models.trackModelAtIndex(p)->setIsPlayable(true);
    click(bar->shortPlayButton());
    EXPECT_EQ(log, (Log{"start"})) << "nothing to enable";

    log.clear();
    // With preCount set, the same button takes the stop path although nothing else has changed.
    // The flag is put back afterwards so that the record steps start from a sequencer that is not
    // counting in.
    seq.preCount = true;
    click(bar->shortPlayButton());
    EXPECT_EQ(log, (Log{"stop"})) << "play while counting in stops";
    seq.preCount = false;

    // Record on the recording screen: a recorded-phrase target counts in by the metronome count.
    editTarget = model::kEditTargetMidiData;
    bar->setType(kTransportRecording);
    ASSERT_FALSE(bar->recButton()->isHidden());
    log.clear();
    // Arming the track comes before the count-in. Phrase 12 is the app model's CrPhrase and the 2
    // is its metronome count, both set in SetUp().
    click(bar->recButton());
    EXPECT_EQ(log, (Log{"recStart(pattern,12)", "startPre(2)"}));

    // In standby the same tap stops recording and playback goes on.
    log.clear();
    // The sequencer has to report phrase 12 as armed for the tap to mean stop recording. The log
    // then holds "recStop" with no "stop" beside it, which is how the test sees that playback goes
    // on.
    seq.armedTracks.insert({TransportSequence::Pattern, 12});
    bar->updateWithRecState(1);
    ASSERT_FALSE(bar->recReadyButton()->isHidden());
    click(bar->recReadyButton());
    EXPECT_EQ(log, (Log{"recStop(pattern,12)"}));

    // Off the recording screen the record button is not there to act.
    log.clear();
    // The record state goes back to 0 before the type changes, so neither the standby button nor
    // the recording screen's record button carries over to the main screen.
    bar->updateWithRecState(0);
    bar->setType(kTransportMain);
    EXPECT_TRUE(bar->recButton()->isHidden());
    click(bar->buttonWithTag(kTransportTopTag));
    EXPECT_EQ(log, (Log{"top", "located"}));
}

// The table is one continuous run on a single bar, so a row's expected result depends on the rows
// before it and they cannot be reordered freely. "back, still standby" holds because the bar keeps
// the record state while the main screen hides the button. The last row expects a full update() to
// take the button down although no new record state was passed in.
TEST_F(TransportToolViewTest, TheStandbyButtonOutlastsAVisibilityUpdateUntilTheRecordStateMoves) {
    editTarget = model::kEditTargetMidiData;
    bar->setType(kTransportRecording);
    CustomButton* standby = bar->recReadyButton();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    const Step steps[] = {
        {"standby", [&] { bar->updateWithRecState(sequencer::kRecStateStandby); }, true},
        {"visibilities", [&] { bar->updateButtonVisibilities(); }, true},
        {"same type again", [&] { bar->setType(kTransportRecording); }, true},
        {"recording", [&] { bar->updateWithRecState(sequencer::kRecStateRecording); }, false},
        {"visibilities", [&] { bar->updateButtonVisibilities(); }, false},
        {"standby again", [&] { bar->updateWithRecState(sequencer::kRecStateStandby); }, true},
        {"main screen", [&] { bar->setType(kTransportMain); }, false},
        {"back, still standby", [&] { bar->setType(kTransportRecording); }, true},
        {"update", [&] { bar->update(); }, false},
    };
    for (const Step& s : steps) {
        s.act();
        // isHidden() reads the button's own flag, which does not depend on the bar being on
        // screen. isVisible() would be false for a child of a window that was never shown.
        EXPECT_EQ(!standby->isHidden(), s.shown) << s.what;
    }
}

// A hold steps first at 0.6 s, then after gaps of 0.4, 0.3, 0.2 and 0.2 s. A press of 0.3 s makes
// its one step at the release. A press of 0.55 s makes none, being too long for a tap and too
// short for the first repeat.
TEST_F(TransportToolViewTest, FastForwardStepsOnTheHoldsScheduleAndOnAShortTapOnly) {
    struct Case {
        double heldFor;
        std::vector<double> stepsAt;  // seconds from the press
    };
    for (const Case& c : {Case{1.75, {0.6, 1.0, 1.3, 1.5, 1.7}}, Case{0.3, {0.3}}, Case{0.55, {}}}) {
        SCOPED_TRACE("held for " + std::to_string(c.heldFor));
        std::vector<double> steps;
        log.clear();
        CustomButton* ff = button(kTransportFastForwardTag);
        // The cases share one running clock, so step times are measured from this press and not
        // from zero.
        const double pressed = time.now();
        QTest::mousePress(ff, Qt::LeftButton);
        EXPECT_EQ(bar->seekingState(), kSeekingForward);
        // One repeat cycle at a time, a hair past each so no cycle waits for rounding.
        const double cycle = 0.1 + 1e-6;
        // The small addition keeps a quotient that lands just under a whole number from losing a
        // cycle: 0.3 / 0.1 can come out as 2.9999999999999996, which would truncate to 2 instead
        // of 3. For 1.75 the result is 17.
        const int cycles = int(c.heldFor / 0.1 + 1e-9);
        for (int k = 0; k < cycles; ++k) {
            time.advance(cycle, cycle);
            while (steps.size() < log.size()) steps.push_back(time.now() - pressed);
        }
        // The whole cycles rarely end on the release time. For 1.75 s, 17 cycles reach about
        // 1.700017 s and this covers the remaining 0.05 s, so that the release comes at the time
        // the case names.
        time.advance(pressed + c.heldFor - time.now());
        while (steps.size() < log.size()) steps.push_back(time.now() - pressed);
        // Steps logged during the hold have been stamped by now, so entries that appear after this
        // call belong to the release. That is where the 0.3 s tap gets its step.
        QTest::mouseRelease(ff, Qt::LeftButton);
        while (steps.size() < log.size()) steps.push_back(time.now() - pressed);
        time.advance(0.5);
        EXPECT_EQ(bar->seekingState(), kSeekingIdle);
        // One step writes two log entries, the move and the position notice, so the log is read in
        // pairs.
        for (std::size_t i = 0; i < log.size(); i += 2) {
            EXPECT_EQ(log[i], "forward(1)");
            EXPECT_EQ(log[i + 1], "located");
        }
        // Times are stamped per log entry, which makes two per step: five steps give ten stamps,
        // and step i is at index 2 * i. This has to be an ASSERT because the loop below indexes by
        // the expected count and would run past a shorter vector.
        ASSERT_EQ(steps.size(), 2 * c.stepsAt.size()) << "steps made";
        for (std::size_t i = 0; i < c.stepsAt.size(); ++i)
            EXPECT_NEAR(steps[2 * i], c.stepsAt[i], 0.001) << "step " << i;
    }
}

// Positions are kept from zero and shown from one, padded to three and two digits, so {11, 2}
// reads "012:03" and {0, 0} reads "001:01". The phrase transport flag switches the label from the
// song position to the pattern position, and a missing value empties it.
TEST_F(TransportToolViewTest, ThePositionLabelFollowsTheChosenSequence) {
    EXPECT_EQ(bar->timeLabel()->text(), "001:01");
    seq.song = {11, 2};
    seq.pattern = {0, 0};
    bar->updateTimeLabel();
    EXPECT_EQ(bar->timeLabel()->text(), "012:03");
    bar->setPhraseTransport(true);
    bar->updateTimeLabel();
    EXPECT_EQ(bar->timeLabel()->text(), "001:01");
    bar->setTimeLabelValue(std::nullopt);
    EXPECT_EQ(bar->timeLabel()->text(), "");
}

// The edit target matters as well as the type. On type 2, target 0 gives the wide play button and
// no record button, while targets 2 and 3 give record beside the short play button with different
// record images.
TEST_F(TransportToolViewTest, EachTypeAndEditTargetShowsItsControls) {
    struct Case {
        std::int32_t type, target;
        const char* shown;
        const char* recordStem;  // the record or recording-keyboard images in use
    };
    // Builds one string from the names of the controls that are not hidden, in the order of this
    // array. The expected strings in the table must keep the same order, and a new control here
    // means editing the rows in which it shows.
    auto shown = [&] {
        std::string s;
        const std::pair<const char*, QWidget*> controls[] = {
            {"recKeyboard", bar->recKeyboardButton()}, {"record", bar->recButton()},
            {"ready", bar->recReadyButton()},           {"widePlay", bar->longPlayButton()},
            {"play", bar->shortPlayButton()},           {"lamps", bar->lampsView()},
            {"select", button(kTransportSelectionTag)}, {"project", button(kTransportProjectTag)},
            {"app", button(kTransportAppSettingsTag)},  {"replace", button(kTransportReplaceTag)},
            {"overdub", button(kTransportOverdubTag)},  {"exit", button(kTransportExitTag)}};
        for (const auto& [name, w] : controls)
            if (!w->isHidden()) s += std::string(s.empty() ? "" : " ") + name;
        return s;
    };
    for (const Case& c : {
             Case{0, 0, "recKeyboard play lamps select project app", "nw_btn_KEY_REC2"},
             Case{0, 2, "recKeyboard play lamps select project app", "nw_btn_KEY_REC"},
             Case{0, 3, "recKeyboard play lamps select project app", "nw_btn_KEY_REC"},
             Case{1, 0, "recKeyboard play select project exit", "nw_btn_KEY_REC2"},
             Case{1, 2, "recKeyboard play select project exit", "nw_btn_KEY_REC"},
             Case{2, 0, "widePlay replace overdub exit", nullptr},
             Case{2, 2, "record play replace overdub exit", "nw_btn_REC_phrase"},
             Case{2, 3, "record play replace overdub exit", "nw_btn_REC_song"},
         }) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " target " + std::to_string(c.target));
        editTarget = c.target;
        // The target is set first because setType() is the call that brings the bar up to date
        // here; nothing else tells the bar that editTarget has changed.
        bar->setType(c.type);
        EXPECT_EQ(shown(), c.shown);
        // A null stem marks the row where neither record button shows, so there is no image to
        // compare. Type 2 carries its image on the record button, the other types on the
        // recording-keyboard button.
        if (c.recordStem) {
            CustomButton* b = c.type == 2 ? bar->recButton() : bar->recKeyboardButton();
            EXPECT_EQ(b->image(CustomButton::State::Normal), app::deviceImage(std::string(c.recordStem) + "_off.png"));
        }
    }
}

TEST_F(TransportToolViewTest, UndoImagesChangeOnlyWithTheFlagAndTheButtonsFollowTheUndoCounts) {
    const QImage model = app::deviceImage("nw_btn_UNDO1_off.png");
    const QImage sequencer = app::deviceImage("nw_btn_UNDO2_off.png");
    EXPECT_EQ(bar->undoButton()->image(CustomButton::State::Normal), model);
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    EXPECT_FALSE(bar->redoButton()->isEnabled());
    bar->setSequencerUndoable(true);
    EXPECT_EQ(bar->undoButton()->image(CustomButton::State::Normal), sequencer);
    EXPECT_EQ(bar->redoButton()->image(CustomButton::State::Normal), app::deviceImage("nw_btn_REDO2_off.png"));

    // Setting the flag to its value touches no image.
    QImage marker(8, 8, QImage::Format_ARGB32);
    // The magenta image matches none of the bar's own, so finding it still in place after the
    // repeated call proves that the call did not set an image again.
    marker.fill(Qt::magenta);
    bar->undoButton()->setImage(marker, CustomButton::State::Normal);
    bar->setSequencerUndoable(true);
    EXPECT_EQ(bar->undoButton()->image(CustomButton::State::Normal), marker);
    // A real change of the flag replaces even the planted marker, which shows that the images are
    // set from the flag and not from what the button held.
    bar->setSequencerUndoable(false);
    EXPECT_EQ(bar->undoButton()->image(CustomButton::State::Normal), model);

    // The snapshot undo manager's counts, as its notice reports them.
    auto& undo = model::UndoRedoManager::sharedManager();
    // The undo manager is shared by the whole process, so its counts may be left over from earlier
    // tests. The checks compare the buttons with the live counts instead of fixed values.
    foundation::NotificationCenter::defaultCenter().post(model::kChangedUndoRedoCountNotification);
    EXPECT_EQ(bar->undoButton()->isEnabled(), undo.undoCount() > 0);
    EXPECT_EQ(bar->redoButton()->isEnabled(), undo.redoCount() > 0);
}

// One shared balloon flag covers both kinds of balloon. The test goes through a refusal by a
// foreign balloon, a refusal by the bar's own balloon, and the two ways of closing, by notice and
// by hiding the view.
TEST_F(TransportToolViewTest, BalloonButtonsStaySelectedWhileTheirBalloonShowsAndARefusedOneStaysOff) {
    app::AppWindow window;
    CustomButton* select = button(kTransportSelectionTag);
    CustomButton* project = button(kTransportProjectTag);
    CustomButton* appSettings = button(kTransportAppSettingsTag);

    // Another balloon is up: both kinds refuse and their buttons stay off, the delegate untold.
    model::setBalloonShowing(true);
    click(select);
    click(project);
    EXPECT_FALSE(select->isSelected());
    EXPECT_FALSE(project->isSelected());
    EXPECT_TRUE(log.empty());
    model::setBalloonShowing(false);

    click(project);
    EXPECT_TRUE(project->isSelected());
    EXPECT_TRUE(bar->configBalloon().isOnScreen());
    EXPECT_EQ(log, (Log{"config(project)"}));
    // The log must stay at one "config(project)" after both clicks. A second entry would mean that
    // a balloon was opened again or that the refusal came after the delegate had been told.
    click(project);  // already selected: nothing
    click(appSettings);  // refused while the project balloon shows
    EXPECT_EQ(log, (Log{"config(project)"}));
    EXPECT_TRUE(project->isSelected());
    EXPECT_FALSE(appSettings->isSelected());
    foundation::NotificationCenter::defaultCenter().post("dismiss_config_balloon");
    EXPECT_FALSE(bar->configBalloon().isOnScreen());
    EXPECT_FALSE(project->isSelected());
    EXPECT_EQ(log, (Log{"config(project)", "configGone"}));

    log.clear();
    // Opening the selection balloon writes nothing to the log, so the later comparison with
    // "sel:all" alone also shows that neither click on this button told the delegate anything.
    click(select);
    EXPECT_TRUE(select->isSelected());
    EXPECT_TRUE(bar->selectionSettingsView().isOnScreen());
    click(select);  // already selected: the balloon stays, nothing else happens
    EXPECT_TRUE(bar->selectionSettingsView().isOnScreen());
    QTest::mouseClick(bar->selectionSettingsView().allButton(), Qt::LeftButton);
    EXPECT_EQ(log, (Log{"sel:all"}));
    bar->selectionSettingsView().hide();
    EXPECT_FALSE(select->isSelected());
}

// Covers the call made from code instead of a tap. On the tablet's piano-roll bar it must do
// nothing at all; on a phone the button sits in the hidden tool area, which has to be brought up
// before the balloon.
TEST_F(TransportToolViewTest, ShowAppConfigViewOpensTheAppSettingsOnlyWhereTheirButtonShows) {
    app::AppWindow window;
    bar->setType(kTransportPianoRoll);  // a tablet's piano-roll bar has no app-settings button
    bar->showAppConfigView();
    EXPECT_FALSE(model::isBalloonShowing());
    EXPECT_TRUE(log.empty());

    // The device class is switched before makeBar(), because the existing bar was built for a
    // tablet.
    model::setDeviceClass(model::DeviceClass::Phone);
    app::AppWindow phoneWindow;
    makeBar();
    ASSERT_TRUE(bar->toolView()->isHidden());
    bar->showAppConfigView();
    EXPECT_FALSE(bar->toolView()->isHidden()) << "the tool area comes first";
    EXPECT_TRUE(bar->transportView()->isHidden());
    EXPECT_TRUE(button(kTransportAppSettingsTag)->isSelected());
    EXPECT_TRUE(bar->configBalloon().isOnScreen());
    EXPECT_EQ(log, (Log{"config(app)"}));
    bar->showAppConfigView();  // already selected
    EXPECT_EQ(log, (Log{"config(app)"}));
}

// Codes 0, 1 and 4 enable the selection button, 2 and 5 disable it. The order alternates between
// the two, so a bar that ignored the later calls would fail at the next code.
TEST_F(TransportToolViewTest, TheSelectionButtonFollowsTheTargetCodesRule) {
    SelectionSettingsView& popup = bar->selectionSettingsView();
    auto* single = popup.buttonWithTag(kSelectionSingleTag);
    auto* additional = popup.buttonWithTag(kSelectionAdditionalTag);
    for (auto [code, enabled] : {std::pair{0, true}, std::pair{2, false}, std::pair{1, true}, std::pair{5, false},
                                 std::pair{4, true}}) {
        SCOPED_TRACE("code " + std::to_string(code));
        bar->updateSelectionConfigButtonForView(code);
        EXPECT_EQ(popup.targetView(), code);
        EXPECT_EQ(button(kTransportSelectionTag)->isEnabled(), enabled);
        // Code 4 leaves the bar's button enabled but closes the mode choice inside the popup: the
        // cover shows, and the single button is both disabled and deselected.
        const bool covered = code == 4;
        EXPECT_EQ(single->isEnabled(), !covered);
        EXPECT_EQ(popup.viewWithTag(kSelectionModeCoverTag)->isHidden(), !covered);
        EXPECT_EQ(single->isSelected(), !covered);
        EXPECT_FALSE(additional->isSelected());
    }
}

// Uses a port and a bar of its own instead of the fixture's, so that a message travels the whole
// way from a virtual device through the port to the lamp.
TEST_F(TransportToolViewTest, AMessageThroughTheAppsPortLightsTheBarsInputLamp) {
    auto& midi = coremidi::VirtualMidi::install();
    coremidi::DeviceSpec d{"Keys", std::string("Acme"), 0, {{"Keys", {{"in", std::string("Keys In"), false, -1}},
                                                         {{"out", std::string("Keys Out"), false, -1}}}}};
    const auto keys = midi.addDevice(d);
    midi::NoteweaveMidiPort appPort;
    auto view = std::make_unique<TransportToolView>(
        TransportToolViewLinks{seq, models, states, appPort, [this] { return editTarget; }});
    EXPECT_NE(appPort.midiIndicatorView(), nullptr);
    EXPECT_TRUE(view->lampsView()->inputLEDView()->isHidden());
    midi.inject(midi.source(keys), {0x90, 0x3C, 0x64});
    // Injecting the message is not enough for the view to change. The lamp request waits on the
    // main queue until it is drained.
    time.drain();
    EXPECT_FALSE(view->lampsView()->inputLEDView()->isHidden());
    EXPECT_TRUE(view->lampsView()->outputLEDView()->isHidden());

    // The bar gone, the port's lamps stay valid and the next bar shows them.
    midi::MidiIndicator* lamps = appPort.midiIndicatorView();
    view.reset();
    EXPECT_EQ(appPort.midiIndicatorView(), lamps);
    // A note-on with velocity 0 counts as a note-off in MIDI, yet it is a message like any other
    // to the lamp. It arrives while no bar exists, and the next bar must show the lamp lit without
    // a message of its own.
    midi.inject(midi.source(keys), {0x90, 0x3C, 0x00});
    time.drain();
    view = std::make_unique<TransportToolView>(
        TransportToolViewLinks{seq, models, states, appPort, [this] { return editTarget; }});
    EXPECT_FALSE(view->lampsView()->inputLEDView()->isHidden());
    // Half a second without messages is enough for the lamp to go out, which shows that the new
    // bar also follows the lamp's later changes.
    time.advance(0.5);
    EXPECT_TRUE(view->lampsView()->inputLEDView()->isHidden());
}

// Writes six images, three bar types on each of two device classes, with names such as
// "transport-main-tablet.png". Apart from the phone's tool area and the image size, the pictures
// themselves are not compared.
TEST_F(TransportToolViewTest, Screenshots) {
    struct Case {
        const char* name;
        std::int32_t type, target, recState;
    };
    for (auto [device, name] : {std::pair{model::DeviceClass::Tablet, "tablet"}, std::pair{model::DeviceClass::Phone, "phone"}}) {
        model::setDeviceClass(device);
        makeBar();
        for (const Case& c : {Case{"main", 0, 0, 0}, Case{"pianoroll", 1, 2, 0}, Case{"recording", 2, 2, 3}}) {
            editTarget = c.target;
            seq.song = {11, 2};
            bar->setType(c.type);
            bar->update();
            // The record state is passed after update(), because update() can take down what an
            // earlier record state put up, as the standby test above shows.
            bar->updateWithRecState(c.recState);
            if (std::string(name) == "phone" && c.type == 2) {
                // The phones' tool button swaps the transport area for the tool area.
                EXPECT_TRUE(bar->toolView()->isHidden());
                QTest::mouseClick(button(kTransportToolTag), Qt::LeftButton);
                EXPECT_TRUE(button(kTransportToolTag)->isSelected());
                EXPECT_TRUE(bar->transportView()->isHidden());
                EXPECT_FALSE(bar->toolView()->isHidden());
            }
            const QImage shot = bar->grab().toImage();
            // A grabbed image is measured in device pixels and the widget in logical ones, so this
            // equality holds at a device pixel ratio of 1.
            EXPECT_EQ(shot.size(), bar->size());
            EXPECT_TRUE(shot.save(QString::fromStdString(
                app::testing::screenshotPath(std::string("transport-") + c.name + "-" + name + ".png").string())));
        }
    }
}

}  // namespace
}  // namespace nw::mainscreen
