// The chord info panel on the real hub (offline engine, live model) and the
// real mixdown recorder: the chord face follows the playing section's slots
// and the parts' playback state, the mixdown face shows the recording time,
// the blinking lamp and the sync switch; screenshots of both faces.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "StoreOnHub.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/chordinfo/ChordInfoView.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/ViewStates.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/SectionModel.h"
#include "model/store/StoreUtility.h"
#include "platform/clock/WallClock.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/AudioMixdownRecorder.h"

namespace nw::app {
namespace {

// Builds one valid chord slot. A bass below 0 leaves onChord out, which the label takes as a chord
// without a bass line.
plist::Value chordAt(int slot, std::int64_t root, std::int64_t type, std::int64_t bass) {
    plist::Dictionary d{{"isValid", plist::Value(1)},         {"root", plist::Value(root)},
                        {"type", plist::Value(type)},         {"isThru", plist::Value(false)},
                        {"time", plist::Value(slot)}};
    if (bass >= 0) d["onChord"] = plist::Value(bass);
    return plist::Value(std::move(d));
}

// Joins the hub fixture, a hand-driven clock and a recorder, and gives them to each panel through
// deps(), so the time and the mixdown mode a panel sees change only when a test changes them.
class ChordInfoViewTest : public testing::WidgetTest {
protected:
    ChordInfoViewTest() {
        // Set before a test can start a recording, so that its files land in the fixture's own
        // home folder.
        recorder.setAudioDirectoryPath(hub.home.root());
        // The playing section's only valid chord: A on G at slot 10.
        plist::Array chords = model::SectionModel::defaultSectionChords();
        // With slot 0 made invalid, the backward search finds nothing before slot 10 and the tests
        // can tell an empty label from a named chord.
        chords[0].asDictionary()->at("isValid") = plist::Value(0);
        chords[10] = chordAt(10, 9, 0, 7);
        hub.mm.sectionModelAtIndex(static_cast<std::int32_t>(model::playingSectionIndex()))->setSectionChords(chords);
        hub.mm.appModel().setMixdownSyncMode(false);
    }
    ~ChordInfoViewTest() override {
        // A failed assertion can leave a recording running; it is ended here while the engine and
        // models it uses still exist.
        recorder.cancelRecording();
        // The device class outlives the fixture, so the phone setting of the screenshot test must
        // not reach the next test.
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
    ChordInfoView::Dependencies deps() {
        // The lambda reads the member at each call, so setting mixdown turns the face of a panel
        // already built at its next update().
        return {&recorder, hub.hub.get(), &hub.mm, &wall, [this] { return mixdown; }};
    }
    // A part whose active phrase is enabled counts as playing (forced) while
    // the sequence still stands: waiting to start.
    void enablePhraseOnPartTwo() {
        hub.mm.phraseModelAtIndex(2)->setIsValid(true);
        ASSERT_TRUE(hub.hub->createPatternPhraseAtIndex(2, std::nullopt));
        hub.hub->enablePatternPhrasePlaybackAtIndexArray({2}, 0, false);
        ASSERT_EQ(model::store::patternPlaybackState(true), 2);
        ASSERT_FALSE(hub.hub->isPlaying());
    }

    // The build's bundle, for the panel's art: the hub fixture points the
    // bundle at its own wave-table folder.
    std::string buildBundle = std::getenv("NOTEWEAVE_RESOURCES") ? std::getenv("NOTEWEAVE_RESOURCES") : "";
    // The place in the member order matters: after buildBundle, which must read the variable
    // before this fixture changes it, and before bundleArt, which then sets it back.
    model::store::testing::StoreOnHub hub;
    nw::testing::ScopedEnvironmentVariable bundleArt{"NOTEWEAVE_RESOURCES", buildBundle.c_str()};
    // The quarter second starts the clock in the lit half of the lamp's blink; half a second more
    // takes it into the dark half.
    platform::ManualWallClock wall{1'700'000'000.25};
    // Shares the panel's clock, so the start date and the time shown are measured alike. Declared
    // after the hub and the clock it points to, it is destroyed before them.
    sequencer::AudioMixdownRecorder recorder{{hub.engine.get(), nullptr, &wall, nullptr, &hub.mm.appModel()}};
    bool mixdown = false;
};

TEST_F(ChordInfoViewTest, ChordFaceNamesTheChordOnlyWhileAPhrasePlaysOrWaits) {
    ChordInfoView view(deps());
    view.resize(160, 104);
    view.update();
    EXPECT_FALSE(view.chordInfoBackground()->isHidden());
    EXPECT_TRUE(view.audioRecBackground()->isHidden());
    view.updateChordInfoAtMeasure(3, 0);  // slot 12 in 4/4
    EXPECT_EQ(view.chordInfoLabel()->text(), "") << "no part's phrase plays or waits";

    enablePhraseOnPartTwo();
    struct Case {
        std::int64_t measure, beat;
        const char* text;
    };
    // In 4/4 these are slots 2 * 4 + 1 = 9, then 10, 12 and 31 * 4 + 3 = 127: just before the
    // chord, on it, after it, and the last slot there is.
    for (const Case c : {Case{2, 1, ""}, Case{2, 2, "A\non G"}, Case{3, 0, "A\non G"}, Case{31, 3, "A\non G"}}) {
        view.updateChordInfoAtMeasure(c.measure, c.beat);
        EXPECT_EQ(view.chordInfoLabel()->text(), c.text) << "measure " << c.measure << " beat " << c.beat;
    }
    // The position the panel reads itself: the pattern sequence's, at its start.
    view.update();
    // Slot 0 lies before the only valid chord, so the label is empty although a phrase waits.
    EXPECT_EQ(view.chordInfoLabel()->text(), "");

    // Names the chord again before the mode changes: position 0, 0 would clear the label, so a
    // text still there proves that the call was ignored.
    view.updateChordInfoAtMeasure(3, 0);
    mixdown = true;
    view.update();
    view.updateChordInfoAtMeasure(0, 0);
    EXPECT_EQ(view.chordInfoLabel()->text(), "A\non G") << "positions leave the label in mixdown mode";
    EXPECT_TRUE(view.chordInfoBackground()->isHidden());
    EXPECT_FALSE(view.audioRecBackground()->isHidden());
}

TEST_F(ChordInfoViewTest, MixdownFaceCountsTheRecordingAndBlinksWhileIdle) {
    mixdown = true;
    ChordInfoView view(deps());
    view.resize(160, 104);
    view.update();
    EXPECT_EQ(view.recTimeLabel()->text(), "0:00");
    EXPECT_TRUE(view.audioRecLEDLit()) << "x.25 s";
    wall.advance(0.5);
    view.updateRecordingTime();
    EXPECT_FALSE(view.audioRecLEDLit()) << "x.75 s";
    EXPECT_FALSE(view.audioRecButton()->isSelected());
    EXPECT_EQ(view.audioRecButton()->accessibleName(), "Mix Down");
    EXPECT_FALSE(view.syncButton()->isHidden());
    EXPECT_TRUE(view.recTimeLabel()->isHidden()) << "the sync switch holds the lower row while idle";

    QTest::mouseClick(view.audioRecButton(), Qt::LeftButton);
    ASSERT_TRUE(recorder.isRecording());
    // The clock now stands at x.75 again, the dark half when idle, so a lit lamp can come only
    // from the recording.
    wall.advance(75);
    view.update();
    EXPECT_EQ(view.recTimeLabel()->text(), "1:15");
    EXPECT_TRUE(view.audioRecLEDLit()) << "lit throughout a recording, x.75 s too";
    EXPECT_TRUE(view.audioRecButton()->isSelected());
    EXPECT_EQ(view.audioRecButton()->accessibleName(), "Stop");
    EXPECT_TRUE(view.syncButton()->isHidden()) << "no sync switch while recording";
    EXPECT_FALSE(view.recTimeLabel()->isHidden()) << "the elapsed time shows while recording";
    wall.set(*recorder.recStartDate() - 61.5);  // the time of day set back: counted as its absolute value
    view.updateRecordingTime();
    EXPECT_EQ(view.recTimeLabel()->text(), "1:01");

    // The update() above marked the button as selected, which makes this click a stop and not a
    // second start.
    QTest::mouseClick(view.audioRecButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder.isRecording());
    view.update();
    EXPECT_EQ(view.recTimeLabel()->text(), "0:00");
    EXPECT_FALSE(view.syncButton()->isHidden());
}

TEST_F(ChordInfoViewTest, SyncSwitchOnStopsPlaybackOffDoesNot) {
    mixdown = true;
    ChordInfoView view(deps());
    view.resize(160, 104);
    view.update();
    enablePhraseOnPartTwo();
    hub.hub->setBpm(120);
    hub.hub->start();
    hub.playTo(240);
    ASSERT_TRUE(hub.hub->isPlaying());
    // Armed by hand so that its clearing can be seen; the second half does the same for the other
    // direction.
    model::setMixdownStartArmed(true);
    QTest::mouseClick(view.syncButton(), Qt::LeftButton);
    EXPECT_TRUE(hub.mm.appModel().mixdownSyncMode());
    EXPECT_FALSE(model::isMixdownStartArmed());
    EXPECT_FALSE(hub.hub->isPlaying()) << "sync on stops the sequencer";
    // The tap handler changes the model only; updateSyncButton() carries the mode over to the
    // button's selected state.
    view.update();
    EXPECT_TRUE(view.syncButton()->isSelected());

    // The first tap stopped playback, so it has to run again before the second tap can show that
    // turning sync off leaves it alone.
    hub.hub->start();
    hub.playTo(480);
    model::setMixdownStartArmed(true);
    QTest::mouseClick(view.syncButton(), Qt::LeftButton);
    EXPECT_FALSE(hub.mm.appModel().mixdownSyncMode());
    EXPECT_FALSE(model::isMixdownStartArmed());
    EXPECT_TRUE(hub.hub->isPlaying()) << "sync off leaves playback running";
    view.update();
    EXPECT_FALSE(view.syncButton()->isSelected());
}

TEST_F(ChordInfoViewTest, WithoutItsOwnQueryTheFaceFollowsTheSharedMixdownMode) {
    auto d = deps();
    // An empty query sends mixdownMode() to the shared ViewStates.
    d.mixdownMode = nullptr;
    ChordInfoView view(d);
    model::ViewStates& states = model::ViewStates::sharedInstance();
    // On first and off last, so the shared mode is left off for the tests that follow.
    for (const bool on : {true, false}) {
        states.setMixdownMode(on);
        view.update();
        EXPECT_EQ(view.audioRecBackground()->isHidden(), !on) << on;
        EXPECT_EQ(view.chordInfoBackground()->isHidden(), on) << on;
    }
}

TEST_F(ChordInfoViewTest, ScreenshotsOfBothFaces) {
    enablePhraseOnPartTwo();
    for (auto [device, suffix] : {std::pair{model::DeviceClass::Tablet, "tablet"},
                                  std::pair{model::DeviceClass::Phone, "phone"}}) {
        // Must come before the panel is built, because the constructor picks positions and fonts
        // by device class once.
        model::setDeviceClass(device);
        // The frame the main screen gives the panel (its place 10).
        const QSize size = model::isPhone() ? QSize(89, 74) : QSize(166, 112);
        QWidget screen;
        screen.setStyleSheet("background: #1c1e24");
        screen.resize(size + QSize(16, 16));
        // The round before leaves this on, and the chord face is wanted first.
        mixdown = false;
        // Owned by screen, so each round's panel goes with it.
        auto* view = new ChordInfoView(deps(), &screen);
        view->setGeometry(QRect(QPoint(8, 8), size));
        view->update();
        view->updateChordInfoAtMeasure(3, 0);
        ASSERT_EQ(view->chordInfoLabel()->text(), "A\non G");
        // A failed assertion in here leaves only the lambda, so the remaining screenshots are
        // still taken.
        const auto save = [&](const char* face) {
            const auto path = testing::screenshotPath(std::string("chordinfo-") + face + "-" + suffix + ".png");
            ASSERT_TRUE(screen.grab().save(QString::fromStdString(path.string()))) << path;
        };
        save("chord");
        mixdown = true;
        view->update();
        save("mixdown-idle");
        ASSERT_TRUE(recorder.startRecording());
        // Shows 1:15. Whole seconds keep the clock's fraction at .25, so the idle lamp is lit in
        // the second round's picture too.
        wall.advance(75);
        view->update();
        save("mixdown-recording");
        // Brings the recorder back to idle for the next device's idle picture.
        recorder.cancelRecording();
    }
}

}  // namespace
}  // namespace nw::app
