// The navigation notifications through the controller on the real hub over
// the offline engine: the piano roll opening only from the phrase view or
// the song view, the busy overlay for large active phrases of the other
// parts, the save screens, part selection, and the chord-assist screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "ControllerOnHub.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "mainscreen/controller/ControllerNavigation.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/EventPool.h"
#include "sequencer/PatternPhrase.h"
#include "timeline/PianoRollDataView.h"
#include "timeline/PianoRollView.h"
#include "timeline/PianoRollVoiceList.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;

class MainViewControllerNavigation : public app::testing::WidgetTest {
protected:
    // This hides the base's function of the same name, so the base setup is called explicitly. The
    // device class is global, and tests that change it set Tablet again at their end for the tests
    // that follow.
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
};

// The tests read the results straight after this call with no queue to drain, so they count on the
// handlers having run by the time it returns.
void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

// A singleton that outlives each controller, so each case sets the view states it depends on and
// inherits none from the case before.
model::ViewStates& states() { return model::ViewStates::sharedInstance(); }

TEST_F(MainViewControllerNavigation, ThePianoRollOpensOnlyFromThePhraseViewOrTheSongView) {
    struct Case {
        std::int32_t screen;
        bool opens;
    };
    // Phrase view, song, mixer, section edit, effect.
    for (const Case& c : {Case{0, true}, Case{6, true}, Case{7, false}, Case{5, false}, Case{8, false}}) {
        SCOPED_TRACE(c.screen);
        // A fresh controller for each screen, so a piano roll opened by one case cannot be found
        // by the next.
        ControllerOnHub f;
        f.mm.phraseModelAtIndex(0)->setPhraseLength(16);
        f.mm.phraseModelAtIndex(0)->setIsValid(true);
        f.mm.appModel().setCrPhrase(0);
        // Switched on beforehand so that its change can be seen: opening the roll turns it off,
        // and a refused request leaves it on.
        f.mm.appModel().setMixdownSyncMode(true);
        states().setSelectedView(c.screen);
        // Called after the screen and the current phrase are set, so that the edit target follows
        // this case's state and not the previous one's.
        model::updateCurrentEditTarget();
        TransportToolView* bar = f.controller->transportToolView();
        // Remembered before the request, because an opened roll takes the transport bar over as
        // its own child. In a refused case the bar must still have this parent.
        QWidget* home = bar->parentWidget();

        post(kShowPianoRollNotification);
        // With true, a null result means that the place is not on the screen, which the refused
        // screens must give.
        QWidget* roll = f.controller->viewAtIndex(kMainViewPianoRoll, true);
        EXPECT_EQ(roll != nullptr, c.opens);
        EXPECT_EQ(bar->parentWidget(), c.opens ? roll : home);
        EXPECT_EQ(f.hub->isRecordingStandby(), c.opens);
        EXPECT_EQ(f.mm.appModel().mixdownSyncMode(), !c.opens);
        EXPECT_EQ(bar->type(), c.opens ? 1 : 0);
        if (c.opens) {
            // The bar remembers where the roll was opened from: phrase transport from the phrase
            // view (0), not from the song (6).
            EXPECT_EQ(bar->phraseTransport(), c.screen == 0);
            EXPECT_TRUE(bar->sequencerUndoable());
            // The opened roll replaces the main screen, so its background may not be up at the
            // same time.
            EXPECT_EQ(f.controller->viewAtIndex(kMainViewBackground, true), nullptr);
        }
    }
}

// `count` note events in the phrase's track.
void fill(ControllerOnHub& f, std::int64_t phrase, int count) {
    sequencer::PatternPhrase* p = f.hub->patternPhraseAtIndex(static_cast<int>(phrase));
    ASSERT_NE(p, nullptr);
    // The first argument keeps the events apart at 0, 3, 6 and so on, up to 3597 for 1200 events.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(p->songTrack()->SEQInsertEventOnMainThreadOnly(
                sequencer::makeEvent<sequencer::SongEventNoteOn>(3 * i, 60, 100, 2), true));
    // The overlay is tested at 999 against 1000 events, so the count has to be exact. This also
    // fails if the track was not empty to begin with.
    ASSERT_EQ(p->songTrack()->eventCount(), static_cast<std::uint32_t>(count));
}

TEST_F(MainViewControllerNavigation, TheOtherPartsActivePhrasesOfAThousandEventsShowTheBusyOverlay) {
    struct Case {
        int first, second;
        bool busy;
    };
    // The limit applies to the sum over the other parts: 500 + 499 = 999 stays below it, 500 + 500
    // = 1000 reaches it, and one part with 1000 reaches it alone.
    for (const Case& c : {Case{500, 499, false}, Case{500, 500, true}, Case{0, 1000, true}}) {
        SCOPED_TRACE(c.first + c.second);
        ControllerOnHub f;
        auto& overlay = app::FullScreenIndicatorView::sharedView();
        // The overlay is shared by the whole process, so it is hidden before and after each case;
        // otherwise one case's overlay would answer for the next.
        overlay.hide();
        // Part 0's phrase is current; parts 1 and 2 play theirs.
        for (std::int64_t phrase : {0, 1, 2}) {
            f.mm.phraseModelAtIndex(phrase)->setPhraseLength(16);
            f.mm.phraseModelAtIndex(phrase)->setIsValid(true);
        }
        // With 1200 events this phrase would pass the limit by itself, so the 999 case would show
        // the overlay if it were counted.
        fill(f, 0, 1200);  // the current phrase itself does not count
        if (c.first) fill(f, 1, c.first);
        fill(f, 2, c.second);
        // Phrases 0, 1 and 2 belong to parts 0, 1 and 2 of the first section, and each is made its
        // own part's active phrase, which is what brings its events into the sum.
        f.mm.trackModelAtIndex(0)->setActivePhrase(0);
        f.mm.trackModelAtIndex(1)->setActivePhrase(1);
        f.mm.trackModelAtIndex(2)->setActivePhrase(2);
        f.mm.appModel().setCrPhrase(0);
        states().setSelectedView(0);
        model::updateCurrentEditTarget();

        post(kShowPianoRollNotification);
        // The roll opens in each case, busy or not; only the overlay differs.
        ASSERT_NE(f.controller->viewAtIndex(kMainViewPianoRoll, true), nullptr);
        EXPECT_EQ(overlay.shown(), c.busy);
        overlay.hide();
    }
}

// Counts a place's updates.
struct PlaceUpdates {
    int count = 0;
    // Creates the place's view if there is none yet, then wraps its update callback. Updates made
    // during creation come before the wrapping and are not counted.
    void watch(ControllerParts& parts, std::int64_t place) {
        if (!parts.places.viewAtIndex(place, false)) parts.places.createViewAtIndex(place);
        auto* view = static_cast<WidgetPlaceView*>(parts.places.viewAtIndex(place, false));
        ASSERT_NE(view, nullptr);
        // The old callback is copied into the lambda before being replaced, and is still called if
        // there was one, so the view behaves as before. The lambda points to this counter, which
        // must therefore stay in place while the view can update.
        view->onUpdate = [this, original = view->onUpdate] {
            ++count;
            if (original) original();
        };
    }
};

TEST_F(MainViewControllerNavigation, TheSaveScreensOnSectionEditSwitchOnlyItsSubMenu) {
    struct Case {
        const char* name;
        std::int32_t before, after;
        bool selectorUpdates, subMenuUpdates;
    };
    // From section edit (5) the screen stays and only the sub menu has to follow. From the phrase
    // view (0) the screen itself changes, so the selector updates and the section sub menu place
    // does not.
    for (const Case& c : {Case{kShowSectionSaveViewNotification, 5, 5, false, true},
                          Case{kShowSectionSaveViewNotification, 0, 5, true, false},
                          Case{kShowPhraseSaveViewNotification, 0, 2, true, false}}) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.before));
        ControllerOnHub f;
        states().setSelectedView(c.before);
        // Start values that differ from the expected 8 and 4, so that a handler that leaves them
        // alone is noticed.
        states().setSectionEditSubMenu(6);
        states().setPhraseEditSubMenu(1);
        PlaceUpdates selector, subMenu;
        // Watched after the states are set and before the request, so the counts hold only updates
        // caused by the request.
        selector.watch(f.parts(), kMainViewViewSelection);
        subMenu.watch(f.parts(), kMainViewSectionSubMenu);

        post(c.name);
        EXPECT_EQ(states().selectedView(), c.after);
        EXPECT_EQ(selector.count > 0, c.selectorUpdates);
        EXPECT_EQ(subMenu.count > 0, c.subMenuUpdates);
        // Compared as text, because comparing two char pointers would only compare addresses.
        if (c.name == std::string(kShowSectionSaveViewNotification))
            EXPECT_EQ(states().sectionEditSubMenu(), 8);
        else
            EXPECT_EQ(states().phraseEditSubMenu(), 4);
    }
}

TEST_F(MainViewControllerNavigation, ASelectedPartTakesThePhraseOfTheCurrentSection) {
    ControllerOnHub f;
    // Phrases are numbered as section × 8 + part, here 29. Selecting part 2 keeps the section, 29
    // / 8 = 3, and gives 3 × 8 + 2 = 26.
    f.mm.appModel().setCrPhrase(8 * 3 + 5);  // part 5, section 3
    f.mm.appModel().setCrTrack(2);
    post(kTrackDidSelectNotification);
    EXPECT_EQ(f.mm.appModel().crPhrase(), 8 * 3 + 2);
    // The announcement alone changes nothing.
    f.mm.appModel().setCrTrack(7);
    post(kTrackWillSelectNotification);
    // Acting on part 7 would have given 31; the phrase stays at 26 until the selection is reported
    // as done.
    EXPECT_EQ(f.mm.appModel().crPhrase(), 8 * 3 + 2);
}

TEST_F(MainViewControllerNavigation, OnlyOnAPhoneTheSectionChordKeyboardShowsOrHidesTheFrameBar) {
    for (const model::DeviceClass device : {model::DeviceClass::Phone, model::DeviceClass::Tablet}) {
        const bool phone = device == model::DeviceClass::Phone;
        SCOPED_TRACE(phone ? "phone" : "tablet");
        // Set before the controller is built, so that the controller is created for this device.
        model::setDeviceClass(device);
        ControllerOnHub f;
        // Shown, hidden and shown again, so the bar is proved to come back after being removed. On
        // the tablet it must stay away in all three steps.
        for (const bool on : {true, false, true}) {
            states().setSectionChordKeyboardButton(on);
            post(kShowSectionChordKeyboardNotification);
            EXPECT_EQ(f.controller->viewAtIndex(kMainViewSectionEditFrameBarImage, true) != nullptr, phone && on);
        }
    }
    model::setDeviceClass(model::DeviceClass::Tablet);
}

TEST_F(MainViewControllerNavigation, AMixdownStateChangeUpdatesTheChordInfoBar) {
    ControllerOnHub f;
    PlaceUpdates chordInfo;
    chordInfo.watch(f.parts(), kMainViewChordInfo);
    post(kMixdownStateChangedNotification);
    // Exactly one update, so a handler that ran twice for one notification would fail here.
    EXPECT_EQ(chordInfo.count, 1);
    // Another name reaches none of the handlers.
    post("mixdown_state_unchanged");
    EXPECT_EQ(chordInfo.count, 1);
}

TEST_F(MainViewControllerNavigation, TheChordAssistScreenCoversTheMainScreenUntilDismissed) {
    ControllerOnHub f;
    post(kShowAudioChordAssistNotification);
    EXPECT_NE(f.controller->viewAtIndex(kMainViewAudioChordAssist, true), nullptr);
    // The chord-assist screen takes the place of the main screen, and dismissing it has to bring
    // back both the background and the phrase view.
    EXPECT_EQ(f.controller->viewAtIndex(kMainViewBackground, true), nullptr);
    post(kDismissAudioChordAssistNotification);
    EXPECT_EQ(f.controller->viewAtIndex(kMainViewAudioChordAssist, true), nullptr);
    EXPECT_NE(f.controller->viewAtIndex(kMainViewBackground, true), nullptr);
    EXPECT_NE(f.controller->viewAtIndex(kMainViewPhrase, true), nullptr);

    // Checked before the request so that the later true can be put down to it. The library is
    // presented by a view controller of its own, not looked up as a place.
    EXPECT_FALSE(f.controller->audioLibraryViewController().isPresented());
    post(kShowAudioLibraryNotification);
    EXPECT_TRUE(f.controller->audioLibraryViewController().isPresented());
}

// The bar lies over the top of the opened piano roll: the roll fills the
// screen, and its tabs, its notes and its voice list start below the bar,
// stay reachable by a tap and show in the picture, on each device class.
TEST_F(MainViewControllerNavigation, ThePianoRollKeepsItsControlsClearOfTheBarLaidOverIt) {
    struct Case {
        model::DeviceClass device;
        const char* name;
        int barHeight;
    };
    for (const Case& c : {Case{model::DeviceClass::Tablet, "tablet", 76}, Case{model::DeviceClass::Phone, "phone", 36},
                          Case{model::DeviceClass::ShortPhone, "short", 36}}) {
        SCOPED_TRACE(c.name);
        model::setDeviceClass(c.device);
        ControllerOnHub f;
        f.mm.phraseModelAtIndex(0)->setPhraseLength(16);
        f.mm.phraseModelAtIndex(0)->setIsValid(true);
        f.mm.appModel().setCrPhrase(0);
        states().setSelectedView(0);
        model::updateCurrentEditTarget();
        // Confirms the setup before the roll is requested, so a wrong edit target is not mistaken
        // for a layout failure.
        ASSERT_EQ(model::currentEditTarget(), model::kEditTargetMidiData);
        post(kShowPianoRollNotification);
        auto* roll = f.widget<timeline::PianoRollView>(kMainViewPianoRoll, true);
        ASSERT_NE(roll, nullptr);
        TransportToolView* bar = f.controller->transportToolView();
        ASSERT_EQ(bar->parentWidget(), roll);
        // The bar is now a child of the roll, so its geometry is in the roll's coordinates and can
        // be compared with the tab rectangles without mapping.
        const QRect covered = bar->geometry();
        EXPECT_EQ(covered.height(), c.barHeight);
        // The roll fills the screen, so that the whole bar shows on it.
        QWidget* root = f.window->rootView();
        EXPECT_EQ(roll->geometry(), root->rect());
        EXPECT_TRUE(roll->rect().contains(covered));

        // Taken before the tap below changes the front view, since the tab colour is later read
        // from this picture.
        const QImage shot = root->grab().toImage();
        const std::string name = std::string("pianoroll-with-bar-") + c.name + ".png";
        ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string())));

        for (const std::int32_t tab : {timeline::PianoRollView::kFrontNotes, timeline::PianoRollView::kFrontControls}) {
            const QRect r = roll->frontViewTabRect(tab);
            EXPECT_FALSE(r.intersects(covered)) << "tab " << tab;
            // A tap there reaches the roll, not the bar.
            EXPECT_EQ(roll->childAt(r.center()), nullptr) << "tab " << tab;
        }
        EXPECT_FALSE(roll->dataView().geometry().intersects(covered));
        EXPECT_FALSE(roll->voiceSelectView().geometry().intersects(covered));
        EXPECT_LE(roll->dataView().geometry().bottom(), roll->height());
        // The shown front view's tab in its colour, beside its label.
        const QRect notes = roll->frontViewTabRect(timeline::PianoRollView::kFrontNotes);
        // Three pixels in from the left edge, to land on the tab's fill and miss its label. The
        // point is mapped to the root because the picture was taken of the root.
        const QPoint inTab = roll->mapTo(root, QPoint(notes.left() + 3, notes.center().y()));
        EXPECT_EQ(shot.pixelColor(inTab), QColor(0x3c, 0x8c, 0xd8));
        // A tap on the other tab, on whatever the window shows there, switches the front view.
        const QPoint onTab = roll->mapTo(root, roll->frontViewTabRect(timeline::PianoRollView::kFrontControls).center());
        // The widget is looked up from the root and not assumed to be the roll, so anything lying
        // over the tab would take the click and the front view would not switch.
        QWidget* hit = root->childAt(onTab);
        ASSERT_NE(hit, nullptr);
        // mouseClick expects a position within the clicked widget, so the root position is mapped
        // back into it.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(root, onTab));
        EXPECT_EQ(roll->frontViewType(), timeline::PianoRollView::kFrontControls);
    }
    // The loop ends on the short phone, so the suite's usual device class is put back.
    model::setDeviceClass(model::DeviceClass::Tablet);
}

}  // namespace
}  // namespace nw::mainscreen
