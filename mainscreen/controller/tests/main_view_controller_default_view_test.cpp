// The screen at the end of the launch and after a load, and the closing of
// the piano roll and the recording panel, through the controller on the
// real hub over the offline engine: the first run's cloud question, the
// project's default screen, the load dropping the project's places, the
// recording panel closing the piano roll it covered, and the drum kit's
// chord-follow type on a closed recorded phrase.
#include <gtest/gtest.h>

#include <QLabel>

#include "ControllerOnHub.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Localization.h"
#include "mainscreen/bars/BarWidgets.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/controller/ControllerDefaultView.h"
#include "mainscreen/controller/ControllerNavigation.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;

class MainViewControllerDefaultView : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        // This static function hides the base's one of the same name, so the base set-up has to be
        // called by hand.
        WidgetTest::SetUpTestSuite();
        // The device class is global state that the factory reads when it picks a place's frame,
        // so it is set before the first controller is built.
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
};

foundation::UserDefaults& defaults() { return foundation::UserDefaults::standardUserDefaults(); }

TEST_F(MainViewControllerDefaultView, TheFirstLaunchAsksTheCloudQuestionOnceAndStoresTheVersion) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "YES" : "NO");
        // The first turn leaves the version stored; without this removal the second turn would
        // count as a later launch and ask nothing.
        defaults().removeObjectForKey(kCurrentVersionKey);
        ControllerOnHub f(ControllerOnHub::Options{.firstRun = true});
        // Set after the launch but before the answer, so a true value further down can only come
        // from the OK button, and the NO turn shows that cancelling leaves it false.
        f.mm.appModel().setICloudEnabled(false);
        QPointer<app::ModalDialogView> question = f.parts().defaultView.cloudQuestion();
        ASSERT_TRUE(question);
        EXPECT_TRUE(question->isShown());
        EXPECT_EQ(question->type(), app::ModalDialogType::ModalDialogTypeConfirmation);
        auto* text = qobject_cast<QLabel*>(app::viewWithTag(question, app::ModalDialogView::kMessageTag));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QString::fromStdString(app::localizedString("iCloudSharingConfirmation")));
        // The comparison above would also hold if both sides were the bare key; this makes sure
        // that a real text was found.
        EXPECT_NE(text->text(), QStringLiteral("iCloudSharingConfirmation"));
        // Stored before the answer.
        EXPECT_EQ(defaults().stringForKey(kCurrentVersionKey), std::optional<std::string>("1.0.0"));
        if (yes)
            question->okButtonDidTap();
        else
            question->cancelButtonDidTap();
        EXPECT_EQ(f.mm.appModel().iCloudEnabled(), yes);
        // Delivers the pending deleteLater() calls, so that nothing of the answered dialog is left
        // when a second controller is built on the same root view.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A later launch never asks again, whatever the answer was.
        auto* again = new MainViewController(f.window->rootView());
        again->showDefaultViewForLaunching(true);
        EXPECT_EQ(again->parts().defaultView.cloudQuestion(), nullptr);
        EXPECT_FALSE(again->launching());
        delete again;
    }
}

// Counts the selector's updates and the screen each one was asked for.
struct SelectorUpdates {
    std::vector<std::int32_t> screens;
    // The selector place has to exist already, since the lookup does not create it. It goes
    // through the places and not the controller because the adapter with its hooks is wanted here,
    // not the bare widget.
    void watch(ControllerParts& parts) {
        auto* view = static_cast<WidgetPlaceView*>(parts.places.viewAtIndex(kMainViewViewSelection, false));
        ASSERT_NE(view, nullptr);
        // The old hook is copied into the lambda before the assignment replaces it, so the wrapper
        // calls the original and not itself. The screen is noted first, which shows what was
        // selected at the moment the update was asked for.
        view->onUpdate = [this, original = view->onUpdate] {
            screens.push_back(model::ViewStates::sharedInstance().selectedView());
            if (original) original();
        };
    }
};

// The default screen as the user sees it: its data place and the section
// strip shown, and the selector's button of the screen selected, the others not.
void expectDefaultScreenShown(ControllerOnHub& f, std::int32_t selected, std::int64_t dataPlace) {
    // The selected view and the data place are numbered separately: the song is view 6 but is
    // looked up as kMainViewSong.
    EXPECT_NE(f.controller->viewAtIndex(dataPlace, true), nullptr) << "place " << dataPlace;
    EXPECT_NE(f.controller->viewAtIndex(kMainViewSection, true), nullptr) << "the section strip";
    auto* selector = f.widget<ViewSelectionView>(kMainViewViewSelection, true);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->selectedViewType(), selected);
    EXPECT_FALSE(selector->shouldUpdateSelectedButton());
    // Goes through all nine view types, so a button left selected from the previous screen fails
    // as well. With 6 selected, button 6 must be on and the other eight off.
    for (std::int64_t type = 0; type <= 8; ++type)
        EXPECT_EQ(selector->buttonOfView(type)->isSelected(), type == selected) << "button " << type;
}

TEST_F(MainViewControllerDefaultView, AProjectWhoseDefaultScreenIsTheSongOpensOnItAtLaunchAndAfterALoad) {
    struct Case {
        std::int64_t defaultScreen;
        std::int32_t selected;
        std::int64_t dataPlace;
    };
    // A stored default screen of 1 must lead to selected view 6 over the song, and 0 to view 0
    // over the phrase grid.
    for (const Case& c : {Case{1, 6, kMainViewSong}, Case{0, 0, kMainViewPhrase}}) {
        SCOPED_TRACE(c.defaultScreen);
        ControllerOnHub f(ControllerOnHub::Options{.launch = false});
        f.mm.commonModel().setDefaultScreen(c.defaultScreen);
        // View 3 is neither expected result, so the launch has to change the selection in both
        // cases to pass.
        model::ViewStates::sharedInstance().setSelectedView(3);
        // Created ahead of the launch so that watch() has an adapter to wrap before the first
        // update arrives.
        f.controller->createViewAtIndex(kMainViewViewSelection);
        SelectorUpdates updates;
        updates.watch(f.parts());
        f.controller->showDefaultViewForLaunching(true);
        EXPECT_FALSE(f.controller->launching());
        EXPECT_EQ(model::ViewStates::sharedInstance().selectedView(), c.selected);
        EXPECT_EQ(f.controller->visibleDataViewIndex(), c.dataPlace);
        EXPECT_NE(f.controller->viewAtIndex(kMainViewTransportTool, true), nullptr);
        // Exactly one update, and one made after the selection was set: an update that came too
        // early would have recorded 3.
        EXPECT_EQ(updates.screens, std::vector<std::int32_t>{c.selected});
        expectDefaultScreenShown(f, c.selected, c.dataPlace);

        // A load: the project's places go, the UI state starts over, and the
        // selector switches to the loaded project's default screen.
        f.controller->setViewAtIndex(kMainViewMixer, true);
        f.controller->setViewAtIndex(kMainViewAppConfig, true);
        // The address is kept to show that the load leaves this very widget in place, while the
        // mixer is removed.
        QWidget* chordInfo = f.controller->viewAtIndex(kMainViewChordInfo, false);
        // Both values differ from what is expected after the load, the loaded project's screen and
        // sub-menu 5, so leftovers of the old state would be noticed.
        model::ViewStates::sharedInstance().setSelectedView(7);
        model::ViewStates::sharedInstance().setSectionEditSubMenu(8);
        f.mm.commonModel().setDefaultScreen(c.defaultScreen);
        updates.screens.clear();
        f.controller->showDefaultViewForLaunching(false);
        EXPECT_EQ(model::ViewStates::sharedInstance().selectedView(), c.selected);
        EXPECT_EQ(model::ViewStates::sharedInstance().sectionEditSubMenu(), 5);
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewMixer, false), nullptr);
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewChordInfo, false), chordInfo);
        EXPECT_NE(f.controller->viewAtIndex(kMainViewAppConfig, false), nullptr);
        EXPECT_EQ(updates.screens, std::vector<std::int32_t>{c.selected});
        // The selector already showed this screen before the load: it
        // re-selects all the same, and the removed places come back.
        expectDefaultScreenShown(f, c.selected, c.dataPlace);
    }
}

// A recorded phrase of `part` with its section, current on the phrase view.
void recordedPhraseCurrent(ControllerOnHub& f, std::int64_t phrase) {
    // Makes the phrase valid with a length and selects its track and the phrase itself before the
    // edit target is worked out again from that state. The final assertion ends only this helper
    // when it fails, not the test that called it.
    f.mm.phraseModelAtIndex(phrase)->setPhraseLength(16);
    f.mm.phraseModelAtIndex(phrase)->setIsValid(true);
    model::ViewStates::sharedInstance().setSelectedView(0);
    f.mm.appModel().setCrTrack(model::trackOfPhraseIndex(phrase));
    f.mm.appModel().setCrPhrase(phrase);
    model::updateCurrentEditTarget();
    ASSERT_EQ(model::currentEditTarget(), model::kEditTargetMidiData);
}

void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

TEST_F(MainViewControllerDefaultView, ClosingTheRecordingPanelOverAnOpenPianoRollReturnsToTheMainScreen) {
    ControllerOnHub f;
    recordedPhraseCurrent(f, 1);
    post(kShowPianoRollNotification);
    TransportToolView* bar = f.controller->transportToolView();
    QWidget* roll = f.controller->viewAtIndex(kMainViewPianoRoll, true);
    ASSERT_NE(roll, nullptr);
    // The editor borrows the one transport bar by becoming its Qt parent. The bar's type follows
    // the screen: 0 on the main screen, 1 in the piano roll, 2 in the recording panel.
    EXPECT_EQ(bar->parentWidget(), roll);
    EXPECT_EQ(bar->type(), 1);
    f.parts().delegates.transportToolViewRecKeyboardButtonDidTap(*bar, *bar->recKeyboardButton());
    ASSERT_NE(f.controller->viewAtIndex(kMainViewRec, true), nullptr);
    ASSERT_EQ(bar->type(), 2);

    f.parts().delegates.transportToolViewExitButtonDidTap(*bar, *bar->recKeyboardButton());
    // Through the main queue, after the busy overlay could be drawn.
    EXPECT_NE(f.controller->viewAtIndex(kMainViewRec, true), nullptr);
    dispatch::drainMainQueue();
    // Both editors have to be gone after the single exit; the piano roll beneath must not come
    // back into view.
    EXPECT_EQ(f.controller->viewAtIndex(kMainViewRec, true), nullptr);
    EXPECT_EQ(f.controller->viewAtIndex(kMainViewPianoRoll, true), nullptr);
    for (std::int64_t place : {kMainViewBackground, kMainViewTransportTool, kMainViewViewSelection, kMainViewChordInfo,
                               kMainViewPhrase})
        EXPECT_NE(f.controller->viewAtIndex(place, true), nullptr) << "place " << place;
    EXPECT_EQ(bar->parentWidget(), f.controller->viewAtIndex(kMainViewBackground, false));
    // Asks whether the bar would be seen if its window were, so the check does not depend on the
    // test window being on screen.
    EXPECT_TRUE(bar->isVisibleTo(bar->window()));
    EXPECT_EQ(bar->type(), 0);
    EXPECT_FALSE(bar->sequencerUndoable());
    EXPECT_FALSE(bar->phraseTransport());
    EXPECT_FALSE(f.hub->isRecordingStandby());
}

// While an editor is open the bar is its Qt child, and deleting the editor would delete the bar
// too. The load therefore has to move the bar back to the background before it drops the editors.
TEST_F(MainViewControllerDefaultView, ALoadWithAnEditorOpenBringsTheBarHomeBeforeTheEditorsGo) {
    for (const bool pianoRoll : {true, false}) {
        SCOPED_TRACE(pianoRoll ? "piano roll" : "recording panel");
        ControllerOnHub f;
        recordedPhraseCurrent(f, 3);
        TransportToolView* bar = f.controller->transportToolView();
        if (pianoRoll)
            post(kShowPianoRollNotification);
        else
            f.parts().delegates.transportToolViewRecKeyboardButtonDidTap(*bar, *bar->recKeyboardButton());
        ASSERT_NE(bar->parentWidget(), f.controller->viewAtIndex(kMainViewBackground, false));
        // Turns null if the bar is destroyed. Comparing raw addresses would not be enough, because
        // a new bar could be allocated where the old one was.
        QPointer<TransportToolView> kept(bar);

        f.controller->showDefaultViewForLaunching(false);
        ASSERT_TRUE(kept) << "the bar went with its editor";
        EXPECT_EQ(f.controller->transportToolView(), bar);
        EXPECT_EQ(bar->parentWidget(), f.controller->viewAtIndex(kMainViewBackground, false));
        EXPECT_EQ(bar->type(), 0);
        // Passing false finds hidden places too, so the editors must have been removed and not
        // just hidden.
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewPianoRoll, false), nullptr);
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewRec, false), nullptr);
        EXPECT_NE(f.controller->viewAtIndex(kMainViewBackground, true), nullptr);
        EXPECT_FALSE(f.hub->isRecordingStandby());
    }
}

TEST_F(MainViewControllerDefaultView, ClosingThePianoRollOfADrumPartsRecordedPhraseMakesItFollowChordsAsDrums) {
    struct Case {
        std::int64_t msb, lsb, chordType;
    };
    // The two voice bank numbers decide together: 127/0 and 63/32 give chord type 5, while 127/1
    // shares its first number with a drum pair and still keeps 0.
    for (const Case& c : {Case{127, 0, 5}, Case{63, 32, 5}, Case{0, 0, 0}, Case{127, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.msb) + "/" + std::to_string(c.lsb));
        ControllerOnHub f;
        // Has to be a phrase of part 6, the part whose voice is set below.
        const std::int64_t phrase = 16 + 6;  // part 6, section 2
        recordedPhraseCurrent(f, phrase);
        model::TrackModel& part = *f.mm.trackModelAtIndex(6);
        part.setTrackVceMSB(c.msb);
        part.setTrackVceLSB(c.lsb);
        // Starts from 0, so a 5 at the end can only have been written while the piano roll was
        // opened or closed.
        f.mm.phraseModelAtIndex(phrase)->setChordType(0);
        post(kShowPianoRollNotification);
        ASSERT_NE(f.controller->viewAtIndex(kMainViewPianoRoll, true), nullptr);
        post(kDismissPianoRollNotification);
        // Closing finishes on the main queue, so the queue is emptied before the results are read.
        dispatch::drainMainQueue();
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewPianoRoll, true), nullptr);
        EXPECT_EQ(f.mm.phraseModelAtIndex(phrase)->chordType(), c.chordType);
        EXPECT_FALSE(f.hub->isRecordingStandby());
        EXPECT_EQ(f.controller->transportToolView()->type(), 0);
    }
}

}  // namespace
}  // namespace nw::mainscreen
