// The controller's places as real widgets on a tablet: each place's class
// in its container at its frame, the frame images flush with the
// background, the transport bar following the shown place, and the memory
// warning on and off the window and while launching.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <functional>
#include <optional>

#include "ControllerOnHub.h"
#include "app/controls/chordinfo/ChordInfoView.h"
#include "app/controls/keyboard/KeyboardView.h"
#include "app/controls/knobs/CustomButton.h"
#include "chordassist/AudioChordAssistView.h"
#include "content/views/ContentListView.h"
#include "content/views/ProjectConfigView.h"
#include "content/views/VoiceSelectView.h"
#include "mainscreen/controller/PlaceImageView.h"
#include "mainscreen/bars/SubMenuView.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/SongPhraseModel.h"
#include "model/UndoRedoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "model/store/FileManager.h"
#include "panels/MixerView.h"
#include "panels/PartEditView.h"
#include "panels/PhraseEditChordView.h"
#include "panels/SectionEditChordView.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;

// The device class is a global setting made once, before the first test here, and not again for
// each test. A test that switches to another class therefore has to put Tablet back before it
// ends, or the tests after it would measure phone frames.
class MainViewControllerPlaces : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
};

// True for a widget of class W or of one derived from it, false for null. Its instantiations fill
// the case table below, where each stands for the class expected at that place.
template <class W>
bool is(QWidget* w) {
    return dynamic_cast<W*>(w) != nullptr;
}

// Shows the places one after another on a single controller and hides none in between, so each
// frame must hold whatever was shown before it.
TEST_F(MainViewControllerPlaces, EachPlaceIsItsWidgetInItsContainerAtItsTabletFrame) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    // Names the expected parent only. The widget itself is looked up in the loop, case by case,
    // since it comes from the running controller.
    enum class In { Root, Background, Balloon };
    struct Case {
        std::int64_t place;
        In container;
        std::optional<QRect> frame;  // none: the widget sizes itself
        std::function<bool(QWidget*)> isItsClass;
    };
    // Frames are in the parent's coordinates. The background starts at (0, 0) of the root, so for
    // its children they are screen positions too: the phrase grid runs from x 282 to 282 + 730 =
    // 1012 on the 1024 wide screen, and ends at y 82 + 560 = 642, 18 above the keyboard's 660.
    const Case cases[] = {
            {kMainViewTransportTool, In::Background, QRect(4, 0, 1020, 76), is<TransportToolView>},
            {kMainViewViewSelection, In::Background, QRect(0, 85, 110, 684), is<ViewSelectionView>},
            {kMainViewTrack, In::Background, QRect(108, 85, 168, 560), is<TrackView>},
            {kMainViewPhraseSubMenu, In::Background, std::nullopt, is<SubMenuView>},
            {kMainViewChordInfo, In::Background, QRect(108, 655, 166, 112), is<app::ChordInfoView>},
            {kMainViewKeyboard, In::Background, QRect(282, 660, 730, 96), is<app::KeyboardView>},
            {kMainViewPhrase, In::Background, QRect(282, 82, 730, 560), is<PhraseView>},
            {kMainViewPhraseSelect, In::Background, QRect(282, 62, 730, 695), is<content::views::standin::ContentListView>},
            {kMainViewPhraseEditChord, In::Background, QRect(282, 62, 730, 695), is<panels::PhraseEditChordView>},
            {kMainViewPhraseVoice, In::Background, QRect(282, 62, 730, 580), is<content::views::standin::VoiceSelectView>},
            {kMainViewPartEdit, In::Background, QRect(282, 62, 730, 580), is<panels::PartEditView>},
            {kMainViewSectionEditChord, In::Background, QRect(282, 62, 730, 695), is<panels::SectionEditChordView>},
            {kMainViewSong, In::Background, QRect(288, 67, 726, 575), is<timeline::SongView>},
            {kMainViewMixer, In::Background, QRect(293, 66, 712, 576), is<panels::MixerView>},
            {kMainViewPianoRoll, In::Root, std::nullopt, is<timeline::PianoRollView>},
            {kMainViewAudioChordAssist, In::Root, std::nullopt, is<chordassist::AudioChordAssistView>},
            {kMainViewProjectConfig, In::Balloon, QRect(20, 44, 986, 676), is<content::views::ProjectConfigView>},
    };
    // With true as the second argument a place is found only while it is not itself hidden; with
    // false a hidden one is found as well. The tests below lean on this difference.
    QWidget* background = c.viewAtIndex(kMainViewBackground, true);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->parentWidget(), c.rootView());
    EXPECT_EQ(background->geometry(), QRect(0, 0, 1024, 768));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.place);
        c.setViewAtIndex(k.place, true);
        QWidget* w = c.viewAtIndex(k.place, true);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(k.isItsClass(w));
        QWidget* container = k.container == In::Root         ? c.rootView()
                             : k.container == In::Background ? background
                                                             : c.transportToolView()->configBalloon().container();
        EXPECT_EQ(w->parentWidget(), container);
        // Places without a frame in the table are checked for class and parent only.
        if (k.frame) {
            EXPECT_EQ(w->geometry(), *k.frame);
        }
    }
    // The sub-menu bars give only their origin.
    EXPECT_EQ(c.viewAtIndex(kMainViewPhraseSubMenu, false)->pos(), QPoint(110, 87));
}

// The frames depend on the device class and the screen size together, so each case builds a whole
// new controller rather than resizing one.
TEST_F(MainViewControllerPlaces, OnPhonesThePlacesTakeTheirClasssFrames) {
    struct Case {
        model::DeviceClass device;
        QSize screen;
        std::int64_t place;
        QRect frame;
    };
    // The short phone's settings panel is centred across its screen, 8 + 464 + 8 = 480, while its
    // song view ends 5 short of the right edge, 135 + 340 = 475.
    for (const Case& k : {Case{model::DeviceClass::Phone, {568, 320}, kMainViewKeyboard, {160, 249, 403, 64}},
                          Case{model::DeviceClass::Phone, {568, 320}, kMainViewTransportTool, {0, 0, 568, 36}},
                          Case{model::DeviceClass::ShortPhone, {480, 320}, kMainViewSong, {135, 43, 340, 196}},
                          Case{model::DeviceClass::ShortPhone, {480, 320}, kMainViewEffectConnect, {133, 43, 340, 272}},
                          Case{model::DeviceClass::ShortPhone, {480, 320}, kMainViewAppConfig, {8, 22, 464, 268}}}) {
        SCOPED_TRACE(k.place);
        // Set before the fixture is made, because the controller is built, and its background
        // sized, in the fixture's constructor.
        model::setDeviceClass(k.device);
        {
            // The inner block ends the fixture's life while the phone class still holds; only then
            // does the class go back to Tablet.
            ControllerOnHub f;
            f.controller->setViewAtIndex(k.place, true);
            EXPECT_EQ(f.controller->size(), k.screen);
            EXPECT_EQ(f.controller->viewAtIndex(kMainViewBackground, false)->size(), k.screen);
            ASSERT_NE(f.controller->viewAtIndex(k.place, true), nullptr);
            EXPECT_EQ(f.controller->viewAtIndex(k.place, true)->geometry(), k.frame);
        }
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
}

TEST_F(MainViewControllerPlaces, TheLaunchedScreenDrawsItsPlaces) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    // grab() renders the controller and its children into a pixmap, so the picture doesn't depend
    // on what else is on the desktop.
    const QImage shot = c.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath("mainscreen-controller-tablet.png").string())));
    // The bar, the selector and the grid each draw something of their own
    // over the background.
    const QRgb background = shot.pixel(1015, 650);
    // The reference pixel (1015, 650) lies outside all three frames: right of the grid's last
    // column, 1011, below its last row, 641, and well clear of the bar and the selector.
    for (std::int64_t place : {kMainViewTransportTool, kMainViewViewSelection, kMainViewPhrase}) {
        SCOPED_TRACE(place);
        const QRect r = c.viewAtIndex(place, true)->geometry();
        int differing = 0;
        // Every fourth pixel in both directions is enough. The selector's frame ends at row 768,
        // one past the picture's last, but from 85 in steps of 4 the last row read is 765, so no
        // read falls outside the image.
        for (int y = r.top(); y <= r.bottom(); y += 4)
            for (int x = r.left(); x <= r.right(); x += 4) differing += shot.pixel(x, y) != background;
        EXPECT_GT(differing, 20);
    }
    // The part panel in the grid's place.
    c.setViewAtIndex(kMainViewPhrase, false);
    // The grid is hidden first, so the second picture shows the panel where the first showed the
    // grid.
    c.setViewAtIndex(kMainViewPartEdit, true);
    const QImage panel = c.grab().toImage();
    ASSERT_TRUE(panel.save(QString::fromStdString(app::testing::screenshotPath("mainscreen-controller-partedit.png").string())));
    const QRect r = c.viewAtIndex(kMainViewPartEdit, true)->geometry();
    int differing = 0;
    // Compared with the first picture at the same spot, not with the background colour: the panel
    // has to look different from what stood there before.
    for (int y = r.top(); y <= r.bottom(); y += 4)
        for (int x = r.left(); x <= r.right(); x += 4) differing += panel.pixel(x, y) != shot.pixel(x, y);
    EXPECT_GT(differing, 100);
}

TEST_F(MainViewControllerPlaces, TheFrameImagesSitOnTheBackgroundAndLetTouchesThrough) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    QWidget* background = c.viewAtIndex(kMainViewBackground, false);
    EXPECT_FALSE(background->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The images cover other views, so they must pass mouse events on, while the background
    // beneath them must still take its own.
    for (std::int64_t place : {kMainViewFrameImage, kMainViewFrameBarImage, kMainViewSectionEditFrameBarImage}) {
        SCOPED_TRACE(place);
        c.setViewAtIndex(place, true);
        auto* image = dynamic_cast<PlaceImageView*>(c.viewAtIndex(place, true));
        ASSERT_NE(image, nullptr);
        ASSERT_FALSE(image->image().isNull());
        EXPECT_EQ(image->parentWidget(), background);
        EXPECT_TRUE(image->testAttribute(Qt::WA_TransparentForMouseEvents));
        // An image view takes its size from its picture; only its position is then left to check.
        EXPECT_EQ(image->size(), image->image().size());
        // Shown last, it lies over the place's other views.
        EXPECT_EQ(background->children().back(), image);
        // QRect's right() and bottom() name the last pixel inside, so adding 1 gives the edge to
        // compare with the background's size.
        EXPECT_EQ(image->geometry().right() + 1, background->width());
        // This bar is flush with the right edge only; its height on the screen is fixed at 127
        // instead of following the bottom.
        if (place == kMainViewSectionEditFrameBarImage) {
            EXPECT_EQ(image->y(), 127);
        } else {
            EXPECT_EQ(image->geometry().bottom() + 1, background->height());
        }
    }
}

TEST_F(MainViewControllerPlaces, TheBarFollowsTheShownPlace) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    TransportToolView* bar = c.transportToolView();
    ASSERT_NE(bar, nullptr);
    auto& undo = model::UndoRedoManager::sharedManager();
    // The undo manager is shared by the process. A step left over from elsewhere could enable the
    // undo button in the first rows, so the test insists on an empty history.
    ASSERT_EQ(undo.undoCount(), 0);
    struct Case {
        std::int64_t place;
        bool savedUndoStepFirst;
        std::int32_t code;
        bool undo;
    };
    // The rows build on each other. The step saved before the third row stays in the history: the
    // phrase chord place still shows undo disabled, then the part panel and the song view show it
    // enabled. The song view comes first and last to show that the same place gives either answer,
    // depending on the history.
    for (const Case k : {Case{kMainViewSong, false, 0, false}, Case{kMainViewSectionEditChord, false, 4, false},
                         Case{kMainViewPhraseEditChord, true, 5, false}, Case{kMainViewPartEdit, false, 5, true},
                         Case{kMainViewSong, false, 0, true}}) {
        SCOPED_TRACE(k.place);
        // Saved before the place is shown, so the button is read after the show has had its chance
        // to update it.
        if (k.savedUndoStepFirst) {
            ASSERT_TRUE(undo.saveWithMessage("volume", {model::UndoRedoManager::target(model::kUndoTrack, 0)}));
        }
        c.setViewAtIndex(k.place, true);
        EXPECT_EQ(bar->selectionSettingsView().targetView(), k.code);
        EXPECT_EQ(bar->undoButton()->isEnabled(), k.undo);
        EXPECT_FALSE(bar->redoButton()->isEnabled());
        // No earlier place is hidden by the test, so the index must follow the latest one shown.
        EXPECT_EQ(c.visibleDataViewIndex(), k.place);
    }
}

TEST_F(MainViewControllerPlaces, TheSettingsPanelsComeAndGoWithTheBarsBalloon) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    TransportToolView* bar = c.transportToolView();
    // Clears the global balloon flag, so that no state from an earlier test is carried into the
    // click.
    model::setBalloonShowing(false);
    QTest::mouseClick(bar->buttonWithTag(kTransportProjectTag), Qt::LeftButton);
    ASSERT_TRUE(bar->configBalloon().isOnScreen());
    QWidget* project = c.viewAtIndex(kMainViewProjectConfig, true);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->parentWidget(), bar->configBalloon().container());
    EXPECT_EQ(c.viewAtIndex(kMainViewAppConfig, true), nullptr);
    // The checks follow at once, with no event loop in between: the notification has to close the
    // balloon and hide the panel before post() returns.
    foundation::NotificationCenter::defaultCenter().post("dismiss_config_balloon");
    EXPECT_FALSE(bar->configBalloon().isOnScreen());
    EXPECT_EQ(c.viewAtIndex(kMainViewProjectConfig, true), nullptr);
    EXPECT_EQ(c.viewAtIndex(kMainViewProjectConfig, false), project);  // hidden, kept

    // Both buttons use the same balloon. Opening it for the app settings must not bring back the
    // project panel, which still exists from the first round.
    QTest::mouseClick(bar->buttonWithTag(kTransportAppSettingsTag), Qt::LeftButton);
    ASSERT_TRUE(bar->configBalloon().isOnScreen());
    EXPECT_NE(c.viewAtIndex(kMainViewAppConfig, true), nullptr);
    EXPECT_EQ(c.viewAtIndex(kMainViewProjectConfig, true), nullptr);
    foundation::NotificationCenter::defaultCenter().post("dismiss_config_balloon");
    EXPECT_EQ(c.viewAtIndex(kMainViewAppConfig, true), nullptr);
}

TEST_F(MainViewControllerPlaces, TheSelectionBalloonsButtonsReachTheShownSongViewsBlocks) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    // The blocks go into the model before the song view is shown, each on a track of its own, so
    // the view has to pick up all three when it appears.
    for (int block = 0; block < 3; ++block) {
        model::SongPhraseModel* b = f.mm.songPhraseModelAtIndex(block);
        b->setTrackNumber(block);
        b->setStartPosition(0);
        b->setSongPhLength(4);
        b->setIsValid(true);
    }
    c.setViewAtIndex(kMainViewSong, true);
    auto* song = f.widget<timeline::SongView>(kMainViewSong, true);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(song->blocks().size(), 3u);
    TransportToolView* bar = c.transportToolView();
    model::setBalloonShowing(false);
    QTest::mouseClick(bar->buttonWithTag(kTransportSelectionTag), Qt::LeftButton);
    SelectionSettingsView& balloon = bar->selectionSettingsView();
    ASSERT_TRUE(balloon.isOnScreen());
    // The selection goes from 3 to 0 and back to 3. Inverting is tried from the empty selection,
    // where a button that did nothing would leave 0.
    QTest::mouseClick(balloon.allButton(), Qt::LeftButton);
    EXPECT_EQ(song->selection().size(), 3u);
    QTest::mouseClick(balloon.noneButton(), Qt::LeftButton);
    EXPECT_TRUE(song->selection().empty());
    QTest::mouseClick(balloon.invertButton(), Qt::LeftButton);
    EXPECT_EQ(song->selection().size(), 3u);
    balloon.hide();
}

TEST_F(MainViewControllerPlaces, AMemoryWarningOnTheWindowFreesOnlyTheHiddenPlaces) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    // The song view replaces the grid; the keyboard came and went; the
    // project settings sit in the bar's balloon, which is not up.
    c.setViewAtIndex(kMainViewSong, true);
    c.setViewAtIndex(kMainViewPhrase, false);
    c.setViewAtIndex(kMainViewKeyboard, true);
    c.setViewAtIndex(kMainViewKeyboard, false);
    c.createViewAtIndex(kMainViewProjectConfig);
    // Its own flag is clear, so it is found; its container is not on screen.
    ASSERT_NE(c.viewAtIndex(kMainViewProjectConfig, true), nullptr);
    // A QPointer turns null when its widget is destroyed, so freed and merely hidden can be told
    // apart without touching a dead pointer. The keys are place indexes: the first five must
    // survive the warning, the last three must not.
    std::map<std::int64_t, QPointer<QWidget>> before;
    for (std::int64_t place : {0, 4, 5, 10, 26, 13, 12, 33}) before[place] = c.viewAtIndex(place, false);
    const auto editing = *model::store::FileManager::projectFilePathWithName(std::string(model::kEditingFileName),
                                                                             model::kLocationDocuments);
    // With the file deleted beforehand, its presence after the warning can only come from a save
    // made while handling it.
    std::filesystem::remove(editing);

    c.didReceiveMemoryWarning();
    for (std::int64_t place : {0, 4, 5, 10, 26}) {
        SCOPED_TRACE(place);
        EXPECT_NE(before[place], nullptr);
        // The same pointer, still shown: the place was kept, not freed and built again.
        EXPECT_EQ(c.viewAtIndex(place, true), before[place].data());
    }
    for (std::int64_t place : {13, 12, 33}) {
        SCOPED_TRACE(place);
        EXPECT_EQ(before[place], nullptr);  // freed
        // The controller must also forget the freed widget, or a later lookup would hand out a
        // dangling pointer.
        EXPECT_EQ(c.viewAtIndex(place, false), nullptr);
    }
    EXPECT_TRUE(std::filesystem::exists(editing));  // the project was saved first
    // The root view survives here, so the timer and the model delegate stay in force, unlike in
    // the next test.
    EXPECT_TRUE(c.mainViewTimer());
    EXPECT_TRUE(f.parts().isModelDelegate());
    // Shown again, a freed place is built anew.
    c.setViewAtIndex(kMainViewPhrase, true);
    EXPECT_NE(c.viewAtIndex(kMainViewPhrase, true), nullptr);
}

TEST_F(MainViewControllerPlaces, AMemoryWarningOffTheWindowFreesEverythingAndTheNextShowRebuilds) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    QPointer<QWidget> bar = c.transportToolView();
    QPointer<QWidget> root = c.rootView();
    // Without a parent the controller is outside any window, which is the one difference in set-up
    // that makes the same warning free the root view as well.
    c.setParent(nullptr);  // off the window
    c.didReceiveMemoryWarning();
    EXPECT_EQ(bar, nullptr);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(c.rootView(), nullptr);
    // Runs over the full index range, so places that were never built are covered along with the
    // freed ones.
    for (std::int64_t place = 0; place < kMainViewPlaceCount; ++place) EXPECT_EQ(c.viewAtIndex(place, false), nullptr);
    EXPECT_FALSE(c.mainViewTimer());
    EXPECT_FALSE(f.parts().isModelDelegate());
    // The next show builds the root view again, with a new timer.
    c.setMainViewVisible(true);
    EXPECT_NE(c.rootView(), nullptr);
    EXPECT_TRUE(c.mainViewTimer());
    EXPECT_TRUE(f.parts().isModelDelegate());
    EXPECT_NE(c.transportToolView(), nullptr);
    // Puts the controller back under the window's root, so that the fixture is taken down with the
    // parentage it started with.
    c.setParent(f.window->rootView());
}

TEST_F(MainViewControllerPlaces, AMemoryWarningWhileLaunchingChangesNothing) {
    ControllerOnHub f;
    app::AppWindow window;
    // A second controller is needed, since the one in the fixture is not used in its launching
    // state. Declared after its window, it is destroyed before it.
    MainViewController launching(window.rootView());
    ASSERT_TRUE(launching.launching());
    launching.enginesDidStart();
    // Built and then hidden, this is the kind of place that a warning frees once launching is
    // over.
    launching.createViewAtIndex(kMainViewPhraseSelect);
    launching.setViewAtIndex(kMainViewPhraseSelect, false);
    QPointer<QWidget> hidden = launching.viewAtIndex(kMainViewPhraseSelect, false);
    ASSERT_NE(hidden, nullptr);
    // Taken off the window too, the case in which the previous test lost everything; while
    // launching, the hidden place, the root view and the timer must all remain.
    launching.setParent(nullptr);
    launching.didReceiveMemoryWarning();
    EXPECT_NE(hidden, nullptr);
    EXPECT_EQ(launching.viewAtIndex(kMainViewPhraseSelect, false), hidden.data());
    EXPECT_NE(launching.rootView(), nullptr);
    EXPECT_TRUE(launching.mainViewTimer());
}

}  // namespace
}  // namespace nw::mainscreen
