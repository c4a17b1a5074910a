// The part cells on real widgets through QTest, on a manual clock: a tap on
// another part selects it (with both notifications, no menu), a second tap
// opens the menu and a third closes it; the mute and solo buttons' rules;
// the menu's items; the settings dialogs (a cancelled instrument-app dialog
// gives the channel back); and the hold's drag notification, posted only
// while the phrase or song view is shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <string>
#include <vector>

#include "app/controls/dialog/ModalDialogForm.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "model/store/ClipboardManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {
namespace {

using app::testing::ManualMainClock;

// What the cells post, with the current part as each notification found it.
struct Heard {
    std::string name;
    // Read inside the observer, so it tells whether a notification came before or after the
    // current part changed.
    std::int64_t crTrack;
    plist::Dictionary info;
    // Compared as an address only, to identify the posting cell.
    const void* object;
};

// Runs a real column in a real window while time moves only by time.advance(). The model, view
// states, clipboard and dragged index are shared by the whole process, so SetUp puts them into a
// known state and TearDown resets the project and view states again.
class PartCellsTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        mm().newProject();
        mm().appModel().setCrTrack(0);
        model::ViewStates::sharedInstance().initializeStates();
        model::store::ClipboardManager::sharedManager().clear();
        // No part has index -1, so the layout pass hides no cell.
        model::setDraggedTrackIndex(-1);
        window.show();
        auto& centre = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {kTrackWillSelectNotification, kTrackDidSelectNotification, kTrackMoveNotification}) {
            // The lambda captures the fixture, so each token is kept for TearDown to remove before
            // the fixture is destroyed.
            tokens.push_back(centre.addObserver(name, [this](const foundation::Notification& n) {
                heard.push_back({n.name, mm().appModel().crTrack(), n.userInfo, n.object});
            }));
        }
        column = new TrackView(QRect(0, 0, 168, 560), window.rootView());
        column->show();
        // The column doesn't observe the model; this first pass fills the cells from the new
        // project.
        column->update();
    }
    void TearDown() override {
        // Observers go first, so nothing posted while the menu and dialog close reaches the
        // recorder.
        for (int t : tokens) foundation::NotificationCenter::defaultCenter().removeObserver(t);
        app::EditMenu::hide();
        // A failed ASSERT can leave a test with its dialog still open; cancelling closes it before
        // the model is reset.
        if (auto* d = shownDialog(window)) d->cancelButtonDidTap();
        // Objects released with deleteLater() wait for an event loop, which the test doesn't run,
        // so their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model::ViewStates::sharedInstance().initializeStates();
        mm().newProject();
        WidgetTest::TearDown();
    }
    static model::ModelManager& mm() { return model::ModelManager::sharedManager(); }
    // Dereferences without a check, so it is meant for parts 0 to 7 only.
    static model::TrackModel& track(int part) { return *mm().trackModelAtIndex(part); }
    TrackButton* cell(int part) const { return column->trackButtonOfIndex(part); }
    // A tap far enough from the last one not to make a double tap.
    void tap(QWidget* w, QPoint at = {60, 20}) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        time.advance(1);
    }
    // Joins each name with the part that was current at that moment, as in "track_will_select 0",
    // so one comparison covers order and timing.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const Heard& h : heard) n.push_back(h.name + " " + std::to_string(h.crTrack));
        return n;
    }
    static std::vector<std::string> menuTitles() {
        std::vector<std::string> titles;
        for (const app::MenuItem& item : app::EditMenu::items()) titles.push_back(item.title.toStdString());
        return titles;
    }
    static app::ModalDialogView* shownDialog(app::AppWindow& w) {
        // (The dialog class has no meta-object of its own: found by its C++ type.)
        for (QWidget* child : w.findChildren<QWidget*>())
            if (auto* d = dynamic_cast<app::ModalDialogView*>(child); d && d->isShown()) return d;
        return nullptr;
    }

    // Declared before the window, so the clock is constructed first and destroyed after it.
    ManualMainClock time;
    app::AppWindow window;
    TrackView* column = nullptr;
    std::vector<int> tokens;
    std::vector<Heard> heard;
};

TEST_F(PartCellsTest, ATapSelectsAnotherPartTheNextOpensTheMenuAndTheOneAfterClosesIt) {
    // Upper and lower halves alike.
    for (const QPoint at : {QPoint(60, 20), QPoint(60, 50)}) {
        // Each round starts again from part 0 with the menu closed, as the third tap of the
        // previous round left it.
        mm().appModel().setCrTrack(0);
        heard.clear();
        tap(cell(3), at);
        // Part 0 in the first entry and part 3 in the second show that the change happens between
        // the two notifications.
        EXPECT_EQ(names(), (std::vector<std::string>{"track_will_select 0", "track_did_select 3"}));
        EXPECT_FALSE(app::EditMenu::isVisible()) << "the selecting tap opens no menu";
        tap(cell(3), at);
        EXPECT_TRUE(app::EditMenu::isVisible());
        EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Copy", "Clear", "Edit"}));
        tap(cell(3), at);
        EXPECT_FALSE(app::EditMenu::isVisible());
        // The two entries are those of the selecting tap; the later taps added none.
        EXPECT_EQ(heard.size(), 2u) << "taps on the current part post nothing";
    }
    // The taps changed only the model's current part, so the column must be told to refresh its
    // selection frames.
    column->updateSelectedTrack();
    for (int part = 0; part < 8; ++part) EXPECT_EQ(cell(part)->isSelected(), part == 3) << part;

    // Mute on another part neither selects it nor opens the menu.
    heard.clear();
    tap(cell(6)->muteButton(), {5, 5});
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(app::EditMenu::isVisible());
    EXPECT_TRUE(track(6).muteSwitch());
    EXPECT_EQ(mm().appModel().crTrack(), 3);
}

TEST_F(PartCellsTest, MuteAndSoloFollowTheSoloPart) {
    struct Case {
        const char* what;
        bool solo;  // the solo button, else mute
        int part;
        // A solo part of -1 means that no part is soloed.
        std::int64_t soloBefore, current;
        bool muteBefore;
        std::int64_t soloAfter;
        bool muteAfter;
        std::vector<std::string> posted;
    } const cases[] = {
        {"muting the solo part clears the solo", false, 2, 2, 2, false, -1, true, {}},
        {"unmuting the solo part keeps it", false, 2, 2, 2, true, 2, false, {}},
        {"muting another part keeps the solo", false, 1, 2, 2, false, 2, true, {}},
        {"solo on the solo part clears it", true, 2, 2, 2, false, -1, false, {}},
        {"solo on another part moves it there and selects it", true, 5, 2, 0, false, 5, false,
         {"track_will_select 0", "track_did_select 5"}},
        {"solo on the current part", true, 4, -1, 4, true, 4, true, {}},
    };
    for (const Case& c : cases) {
        // Every case sets solo, current part and mute switch itself, so none depends on what the
        // one before left behind.
        mm().commonModel().setSoloTrack(c.soloBefore);
        mm().appModel().setCrTrack(c.current);
        track(c.part).setMuteSwitch(c.muteBefore);
        heard.clear();
        tap(c.solo ? cell(c.part)->soloButton() : cell(c.part)->muteButton(), {5, 5});
        EXPECT_EQ(mm().commonModel().soloTrack(), c.soloAfter) << c.what;
        EXPECT_EQ(track(c.part).muteSwitch(), c.muteAfter) << c.what;
        EXPECT_EQ(names(), c.posted) << c.what;
        EXPECT_FALSE(app::EditMenu::isVisible()) << c.what;
    }

    // The column shows the solo part's mute off whatever its switch holds.
    mm().commonModel().setSoloTrack(3);
    // Parts 3 and 4 both have the switch on, so the different mute displays can come only from
    // part 3 being the solo part.
    track(3).setMuteSwitch(true);
    track(4).setMuteSwitch(true);
    column->updateMuteSoloStates();
    EXPECT_FALSE(cell(3)->muteShown());
    EXPECT_TRUE(cell(3)->soloShown());
    EXPECT_TRUE(cell(4)->muteShown());
    EXPECT_FALSE(cell(4)->soloShown());
}

TEST_F(PartCellsTest, TheMenuOffersPasteWithACopiedPartAndTheAppItemOnAnInstrumentAppPart) {
    struct Case {
        bool copied, instrumentApp;
        std::vector<std::string> titles;
    } const cases[] = {
        {false, false, {"Copy", "Clear", "Edit"}},
        {false, true, {"Copy", "Clear", "Edit", "Switch to Inst App"}},
        {true, false, {"Copy", "Paste", "Clear", "Edit"}},
        {true, true, {"Copy", "Paste", "Clear", "Edit", "Switch to Inst App"}},
    };
    for (const Case& c : cases) {
        model::store::ClipboardManager::sharedManager().clear();
        // The copy is taken from part 1 while the menu is opened on part 0, so Paste depends on
        // the clipboard and not on which part was copied.
        if (c.copied) cell(1)->copyMenuDidSelect();
        // Changing the manufacturer code is enough to switch part 0 between the two kinds;
        // update() then carries the kind to the cell, which the ASSERT confirms.
        track(0).setInterAppAudioManufacturer(c.instrumentApp ? 0x1234u : 0xFFFFFFFFu);
        column->update();
        ASSERT_EQ(cell(0)->usingInstrumentApp(), c.instrumentApp);
        // Part 0 has been current since SetUp, so a single tap opens the menu.
        tap(cell(0));
        ASSERT_TRUE(app::EditMenu::isVisible());
        EXPECT_EQ(menuTitles(), c.titles);
        for (const char* action : {"pasteMenuDidSelect:", "openMenuDidSelect:"}) {
            // Availability of each action must agree with the titles: Paste follows the clipboard,
            // the app item follows the part's kind.
            const bool offered = std::string(action) == "pasteMenuDidSelect:" ? c.copied : c.instrumentApp;
            EXPECT_EQ(cell(0)->canPerformAction(action), offered) << action;
        }
        // A menu left open would be closed by the next case's tap instead of being opened.
        app::EditMenu::hide();
    }
}

TEST_F(PartCellsTest, CancellingTheInstrumentAppDialogGivesTheChannelBack) {
    // Part 0 sits in row 1, so its title must read "Part 2"; with the default order, a title built
    // from the part index would pass unnoticed.
    mm().commonModel().setTrackPositions({1LL, 0LL, 2LL, 3LL, 4LL, 5LL, 6LL, 7LL});
    track(0).setInterAppAudioManufacturer(0x1234u);
    track(0).setInterAppAudioOutChannel(4);
    track(0).setTrackColor(-1);
    column->update();
    // Cancel runs first because it puts the channel back to 4, from which the OK round again
    // counts up to 6.
    for (const bool cancel : {true, false}) {
        cell(0)->editMenuDidSelect();
        app::ModalDialogView* dialog = shownDialog(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->type(), app::ModalDialogType::ModalDialogTypeInstAppTrackSettings);
        auto* title = static_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kTitleTag));
        EXPECT_EQ(title->text(), "Part 2") << "the number the cell shows";
        // A stored colour of -1 appears in the form as index 0.
        EXPECT_EQ(dialog->form()->selectedColorIndex(), 0) << "the part's own colour";
        auto* stepper = dynamic_cast<app::ParameterIncDecView*>(
                app::viewWithTag(dialog, app::ModalDialogForm::kTransmitChannelTag));
        ASSERT_NE(stepper, nullptr);
        // Two steps take the channel from 4 to 6, and the model is checked before either button is
        // pressed.
        stepper->accessibilityIncrement();
        stepper->accessibilityIncrement();
        EXPECT_EQ(track(0).interAppAudioOutChannel(), 6) << "each change is written at once";
        // The colour, unlike the channel, reaches the model only with OK: the same press leaves -1
        // after cancel and gives 7 after OK.
        QTest::mouseClick(app::viewWithTag(dialog, app::ModalDialogForm::kFirstColorButtonTag + 7), Qt::LeftButton);
        if (cancel) {
            dialog->cancelButtonDidTap();
            EXPECT_EQ(track(0).interAppAudioOutChannel(), 4);
            EXPECT_EQ(track(0).trackColor(), -1) << "cancel keeps the colour";
        } else {
            dialog->okButtonDidTap();
            EXPECT_EQ(track(0).interAppAudioOutChannel(), 6);
            EXPECT_EQ(track(0).trackColor(), 7);
        }
        // Clears out the closed dialog before the next round searches the window for its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PartCellsTest, ADoubleTapOpensThePartSettingsWhoseOKWritesNameColourAndVoiceLink) {
    track(2).setTrackName(std::string("Bass"));
    track(2).setTrackColor(5);
    track(2).setVoiceLink(false);
    // With part 2 already current, the first click isn't a selecting tap.
    mm().appModel().setCrTrack(2);
    // Clicks directly instead of through tap(), which would advance the clock by a second and
    // separate the two clicks. With the clock standing still they form a double tap.
    QTest::mouseClick(cell(2), Qt::LeftButton, {}, {60, 20});
    QTest::mouseClick(cell(2), Qt::LeftButton, {}, {60, 20});
    app::ModalDialogView* dialog = shownDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->type(), app::ModalDialogType::ModalDialogTypeNormalTrackSettings);
    // The first click of the pair must not have opened the edit menu.
    EXPECT_FALSE(app::EditMenu::isVisible());
    EXPECT_EQ(dialog->nameField()->text(), "Bass");
    EXPECT_EQ(dialog->form()->selectedColorIndex(), 5);
    dialog->nameField()->setText("Lead");
    dialog->setVoiceLinkButtonSelected(true);
    // The offset from the first colour button is the stored index, so this one changes the colour
    // from 5 to 1.
    QTest::mouseClick(app::viewWithTag(dialog, app::ModalDialogForm::kFirstColorButtonTag + 1), Qt::LeftButton);
    dialog->okButtonDidTap();
    EXPECT_EQ(track(2).trackName(), std::optional<std::string>("Lead"));
    EXPECT_EQ(track(2).trackColor(), 1);
    EXPECT_TRUE(track(2).voiceLink());
}

TEST_F(PartCellsTest, AHoldPostsTheDragOnlyWhileThePhraseOrSongViewIsShown) {
    struct Case {
        std::int32_t selectedView;
        bool posts;
    } const cases[] = {{0, true}, {6, true}, {2, false}, {5, false}};
    for (const Case& c : cases) {
        model::ViewStates::sharedInstance().setSelectedView(c.selectedView);
        mm().appModel().setCrTrack(0);
        heard.clear();
        QTest::mousePress(cell(4), Qt::LeftButton, {}, {40, 30});
        // The button stays down for 0.6 s of manual time, long enough for the hold to begin; the
        // move and release that follow continue and end it.
        time.advance(0.6);
        QTest::mouseMove(cell(4), {40, 45});
        QTest::mouseRelease(cell(4), Qt::LeftButton, {}, {40, 45});
        // Separates this gesture from the next case's press on the same cell.
        time.advance(1);
        if (!c.posts) {
            EXPECT_TRUE(heard.empty()) << c.selectedView;
            EXPECT_EQ(mm().appModel().crTrack(), 0);
            continue;
        }
        // At least a beginning and an end are required; the number of moves between them is left
        // open.
        ASSERT_GE(heard.size(), 2u) << c.selectedView;
        EXPECT_EQ(mm().appModel().crTrack(), 4) << "set directly, without the selection notifications";
        std::vector<std::int64_t> states;
        for (const Heard& h : heard) {
            // Checking every name also proves that no selection notification was mixed in.
            ASSERT_EQ(h.name, kTrackMoveNotification);
            EXPECT_EQ(h.object, static_cast<const void*>(cell(4)));
            // 104 is 100 plus part 4.
            EXPECT_EQ(h.info.at("tag").integerValue(), 104);
            states.push_back(*h.info.at("state").integerValue());
        }
        // The gesture states run from 1, began, to 3, ended.
        EXPECT_EQ(states.front(), 1);
        EXPECT_EQ(states.back(), 3);
        // The first notification carries the press point in global coordinates, not the cell's own
        // (40, 30) and not the point moved to later.
        const QPointF began = cell(4)->mapToGlobal(QPointF(40, 30));
        EXPECT_EQ(heard.front().info.at("x").realValue(), began.x());
        EXPECT_EQ(heard.front().info.at("y").realValue(), began.y());
    }
}

}  // namespace
}  // namespace nw::mainscreen
