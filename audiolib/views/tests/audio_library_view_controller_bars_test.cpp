// The library screen's frame on real widgets: the tool bar's set and enabling
// per device class and orientation, the pause item kept through a phone's
// rotation, the panel opened and closed by the pan, and "Copy Audio" from
// the action sheet.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

#include "audiolib/views/tests/support/LibraryScreenFixture.h"
#include "platform/audio/AudioDriver.h"
#include "platform/testing/Process.h"

namespace nw::audiolib {
namespace {

using testsupport::LibraryScreenTest;
using Item = AudioLibraryToolBar::Item;

// Puts the whole library screen on a host widget with present(), works it with taps, mouse events
// and turns, and reads back its bars, list, panel, sheets and the clipboard. What the screen
// depends on is set before present(): the recorded tracks, the sign-in, the reachability and the
// offline audio driver. screen.reset() ends a case so that the next one gets a new screen, while
// the files and the home folder last for the whole test. The mouse helpers take positions in the
// coordinates of the widget they send to.
class AudioLibraryScreenBars : public LibraryScreenTest {
protected:
    std::shared_ptr<platform::audio::OfflineDriver> offline = std::make_shared<platform::audio::OfflineDriver>();

    void SetUp() override {
        LibraryScreenTest::SetUp();
        NW_REQUIRE_PROGRAM("sox", "sox");  // the recorded tracks
        previewDriver = offline;
    }

    void press(QWidget* w, QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &e);
    }
    // A drag names no changed button but holds the left one. A release is the reverse: the left
    // button changed and none is held.
    void move(QWidget* w, QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &e);
    }
    void release(QWidget* w, QPoint at) {
        QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(AudioLibraryScreenBars, TheSetAndTheEnablingFollowTheDeviceClassAndOrientation) {
    struct Case {
        model::DeviceClass device;
        bool landscape;
        std::size_t items;
    };
    // Only a phone in portrait gets the short set of 10, which leaves out the waveform and refresh
    // items among others. A phone in landscape has the same 14 as a tablet.
    const Case cases[] = {{model::DeviceClass::Tablet, true, 14},
                          {model::DeviceClass::Tablet, false, 14},
                          {model::DeviceClass::Phone, true, 14},
                          {model::DeviceClass::Phone, false, 10},
                          {model::DeviceClass::ShortPhone, false, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.device)) + (c.landscape ? " landscape" : " portrait"));
        auto& s = present(c.device, c.landscape);
        const AudioLibraryToolBar& bar = *s.toolBar();
        EXPECT_EQ(bar.items().size(), c.items);
        EXPECT_EQ(bar.contains(Item::Waveform), c.items == 14);
        EXPECT_EQ(bar.contains(Item::Refresh), c.items == 14);
        // Nothing is selected in an empty library.
        for (Item item : {Item::Waveform, Item::Action, Item::Trash, Item::Info})
            if (bar.contains(item)) {
                EXPECT_FALSE(bar.isItemEnabled(item)) << static_cast<int>(item);
            }
        EXPECT_EQ(bar.infoTint(), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
        // Every item sits inside the bar, left to right, without overlap.
        int right = 0;
        // These five items are in both sets, so they can be measured in each case. The variable
        // right carries the edge of the item before, starting from the left end of the bar.
        for (Item item : {Item::Play, Item::Upload, Item::Action, Item::Trash, Item::Info}) {
            const QRect r = bar.itemRect(item);
            ASSERT_FALSE(r.isEmpty()) << static_cast<int>(item);
            EXPECT_GE(r.left(), right);
            right = r.right();
        }
        EXPECT_LE(right, bar.width());
        // The references s and bar point into this screen and must not be used past here.
        screen.reset();
    }
}

TEST_F(AudioLibraryScreenBars, UploadIsOfferedOnlyForARecordedTrackSignedInAndOnline) {
    ASSERT_NO_FATAL_FAILURE(fileRecordedTrack("Song.wav"));
    struct Case {
        int category;
        bool signedIn, online, upload;
    };
    // The first case meets all three conditions, and each of the others takes away just one: the
    // sign-in, the connection, then the recorded category 0.
    const Case cases[] = {{0, true, true, true}, {0, false, true, false}, {0, true, false, false},
                          {1, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + (c.signedIn ? " in" : " out") + (c.online ? " online" : " offline"));
        // The token file outlives the screen: without this, the second case would still be signed
        // in from the first. Removing a file that is not there is no error.
        std::filesystem::remove(home.tmp() / soundcloud::kTokenFileName);
        if (c.signedIn) signIn();
        reachability->reachable = c.online;
        auto& s = present(model::DeviceClass::Tablet, true, c.category);
        const AudioLibraryToolBar& bar = *s.toolBar();
        ASSERT_TRUE(bar.contains(Item::Upload));
        EXPECT_EQ(bar.isItemEnabled(Item::Upload), c.upload);
        if (c.category == 0) {  // the filed track is selected
            for (Item item : {Item::Waveform, Item::Action, Item::Trash, Item::Info, Item::Play})
                EXPECT_TRUE(bar.isItemEnabled(item)) << static_cast<int>(item);
            EXPECT_EQ(s.navigationBar()->title(), "Song");
        }
        // A tap on a disabled upload item opens nothing.
        tapToolBarItem(Item::Upload);
        // An enabled item opens the form, so the same flag settles both checks.
        EXPECT_EQ(s.isTrackInfoViewVisible(), c.upload);
        screen.reset();
    }
}

TEST_F(AudioLibraryScreenBars, APhoneTurnedToPortraitKeepsThePauseItemInThePlaySlot) {
    ASSERT_NO_FATAL_FAILURE(fileRecordedTrack("Song.wav", "44100", "3"));
    present(model::DeviceClass::Phone, true);
    ASSERT_EQ(screen->toolBar()->items().size(), 14u);
    tapToolBarItem(Item::Play);
    ASSERT_TRUE(screen->audioPlayer().isPlaying());
    EXPECT_TRUE(screen->toolBar()->contains(Item::Pause));
    EXPECT_EQ(screen->listView()->playingTrackID(), files->activeTrackID());
    // Both sizes are read before the call, so this swaps them. The screen takes its orientation
    // from the new shape of its host.
    host->resize(host->height(), host->width());  // portrait
    ASSERT_FALSE(screen->isLandscape());
    EXPECT_EQ(screen->toolBar()->items().size(), 10u);
    // The turn replaces the set of 14 by one of 10. Slot 1 must then follow the player, which is
    // still running, and not start again with the play item.
    EXPECT_EQ(screen->toolBar()->items()[1], Item::Pause);
    EXPECT_FALSE(screen->toolBar()->contains(Item::Play));
    // Paused, the play item comes back.
    tapToolBarItem(Item::Pause);
    EXPECT_TRUE(screen->audioPlayer().isPaused());
    EXPECT_EQ(screen->toolBar()->items()[1], Item::Play);
}

TEST_F(AudioLibraryScreenBars, ATurnClosesTheFormOnATabletOnly) {
    ASSERT_NO_FATAL_FAILURE(fileRecordedTrack("Song.wav"));
    for (const auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone}) {
        SCOPED_TRACE(static_cast<int>(device));
        auto& s = present(device, true, 0);
        tapToolBarItem(Item::Info);
        ASSERT_TRUE(s.isTrackInfoViewVisible());
        // Type 1 is the form in which only the title can be edited.
        EXPECT_EQ(s.trackInfoViewController()->type(), 1);
        host->resize(host->height(), host->width());
        ASSERT_FALSE(s.isLandscape());
        // The same turn leaves the form open on a phone.
        EXPECT_EQ(s.isTrackInfoViewVisible(), device == model::DeviceClass::Phone);
        screen.reset();
    }
}

TEST_F(AudioLibraryScreenBars, APanOpensThePanelByAFlickOrPastThirtyPercent) {
    app::testing::ManualMainClock time;
    auto& s = present(model::DeviceClass::Phone, true);
    // With the panel open the list rests at this x, and with the panel covered at 0.
    const int panel = s.categoryView()->width();
    // Covered first through the category button.
    QTest::mouseClick(s.navigationBar(), Qt::LeftButton, {}, s.navigationBar()->categoryButtonRect().center());
    // The clock is moved by hand, so a slide gets no further until time is advanced.
    time.advance(0.3);
    ASSERT_EQ(s.listView()->x(), 0);
    ASSERT_FALSE(s.categoryViewVisible());
    const int W = s.listView()->width();
    struct Case {
        int dx, steps;
        double seconds;
        bool opens;
    };
    // The slow cases lie on either side of the 30 % limit and far below the speed of the flick: a
    // list 568 wide would give 142 and 198 pt/s.
    const Case cases[] = {
            {60, 3, 0.03, true},                                    // a flick of 2000 pt/s, short
            {static_cast<int>(0.25 * W), 10, 1.0, false},           // slow, not far enough
            {static_cast<int>(0.35 * W), 10, 1.0, true},            // slow, past 30 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        QWidget* list = s.listView();
        const QPoint start(60, 200);
        // Positions in the screen: the list moves under the finger.
        const QPoint startInScreen = list->mapTo(&s, start);
        press(list, start);
        for (int i = 1; i <= c.steps; ++i) {
            // Time passes before each move, so the speed is dx / seconds. The flick makes three
            // steps of 20 pt, 0.01 s apart.
            time.advance(c.seconds / c.steps, c.seconds / c.steps);
            // mapFrom() goes by where the list is now. With the list slid to x = 40, a finger at
            // 100 in the screen is at 60 in the list; fixed list positions would add the list's
            // own movement to the finger's.
            move(list, list->mapFrom(&s, startInScreen + QPoint(c.dx * i / c.steps, 0)));
            // Looked at once, half way: after step 1 of 3 or step 5 of 10.
            if (i == c.steps / 2 && c.dx < panel) {
                EXPECT_GT(list->x(), 0);  // it follows the finger
            }
        }
        release(list, list->mapFrom(&s, startInScreen + QPoint(c.dx, 0)));
        time.advance(0.3);
        EXPECT_EQ(s.categoryViewVisible(), c.opens);
        EXPECT_EQ(list->x(), c.opens ? panel : 0);
        // Covered again for the next case.
        if (s.categoryViewVisible()) {
            s.dismissCategoryViewAnimated(false);
            // Even without animation the clock is moved on a little, so that queued work is done
            // before the next press.
            time.advance(0.05);
        }
    }
    screen.reset();
    // A tablet in landscape lays the panel beside the list: no pan.
    auto& pad = present(model::DeviceClass::Tablet, true);
    QWidget* list = pad.listView();
    const int x = list->x();
    press(list, QPoint(300, 200));
    // Drags to the left, the way that would cover the panel: 300 pt in 0.05 s is 6000 pt/s, three
    // times the phone's flick, and the list still stays put.
    for (int i = 1; i <= 5; ++i) {
        time.advance(0.01);
        move(list, QPoint(300 - 60 * i, 200));
    }
    release(list, QPoint(0, 200));
    time.advance(0.3);
    EXPECT_EQ(list->x(), x);
    EXPECT_TRUE(pad.categoryViewVisible());
    EXPECT_FALSE(pad.navigationBar()->categoryButtonShown());
}

// The child of `parent` that assistive technology knows by `name`, or null.
QAccessibleInterface* accessibleChild(QWidget* parent, const QString& name) {
    // Gives null both when the parent has no accessible interface and when no child has the name.
    // The first match wins, and the caller does not own the result.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(parent);
    for (int i = 0; bar && i < bar->childCount(); ++i)
        if (QAccessibleInterface* child = bar->child(i); child && child->text(QAccessible::Name) == name) return child;
    return nullptr;
}

TEST_F(AudioLibraryScreenBars, AssistiveTechnologyFindsEachBarButtonByItsLabelWhereItIsDrawn) {
    ASSERT_NO_FATAL_FAILURE(fileRecordedTrack("Song.wav"));
    auto& s = present(model::DeviceClass::Phone, true);  // the full set and the category button
    AudioLibraryToolBar* bar = s.toolBar();
    AudioLibraryNavigationBar* nav = s.navigationBar();
    // Accessible rectangles are in global coordinates, while the bars give theirs relative to
    // themselves.
    const auto at = [](QWidget* w, const QRect& r) { return QRect(w->mapToGlobal(r.topLeft()), r.size()); };
    struct Case {
        Item item;
        const char* label;
    };
    // Signed out: the upload item is disabled, the others are enabled for the selected track.
    for (const Case& c : {Case{Item::Waveform, "Waveform"}, Case{Item::Play, "Play"}, Case{Item::Upload, "Upload"},
                          Case{Item::Action, "Action"}, Case{Item::Trash, "Delete"}, Case{Item::Refresh, "Refresh"},
                          Case{Item::Info, "Information"}}) {
        SCOPED_TRACE(c.label);
        QAccessibleInterface* button = accessibleChild(bar, c.label);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->rect(), at(bar, bar->itemRect(c.item)));
        EXPECT_EQ(button->state().disabled, !bar->isItemEnabled(c.item));
    }
    EXPECT_FALSE(bar->isItemEnabled(Item::Upload));
    const QAccessibleInterface* pause = accessibleChild(bar, "Pause");
    // Either outcome will do: no child of that name, or one marked invisible.
    EXPECT_TRUE(!pause || pause->state().invisible) << "an item out of the bar is not on screen";
    for (const auto& [label, place] : {std::pair{"Category", nav->categoryButtonRect()}, {"Done", nav->doneButtonRect()}}) {
        QAccessibleInterface* button = accessibleChild(nav, label);
        ASSERT_NE(button, nullptr) << label;
        EXPECT_EQ(button->rect(), at(nav, place)) << label;
    }
    // A press is a tap: the waveform item shows the strip.
    ASSERT_FALSE(s.waveformView()->visible());
    accessibleChild(bar, "Waveform")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // This is a wait in real time, as the test sets up no manual clock.
    QTest::qWait(200);  // a pressed button is released after 100 ms
    EXPECT_TRUE(s.waveformView()->visible());
    // Japanese labels where they differ.
    bar->setLabelLanguage(true);
    nav->setLabelLanguage(true);
    EXPECT_NE(accessibleChild(bar, QString::fromUtf8("波形")), nullptr);
    EXPECT_NE(accessibleChild(nav, QString::fromUtf8("カテゴリー")), nullptr);
    // This label is the same in both languages, so its English name still finds it.
    EXPECT_NE(accessibleChild(bar, "Upload"), nullptr);
}

TEST_F(AudioLibraryScreenBars, CopyAudioTakesOnlyAFortyFourOneSixteenBitFile) {
    struct Case {
        std::string rate;
        bool copied;
    };
    // Both files stay filed, so the second case also relies on the newest track being the selected
    // one.
    for (const auto& c : {Case{"48000", false}, Case{"44100", true}}) {
        SCOPED_TRACE(c.rate);
        const std::string name = "Take" + c.rate + ".wav";
        ASSERT_NO_FATAL_FAILURE(fileRecordedTrack(name, c.rate));
        // The recorded list outlives the screen, so it is emptied to count only this case's copy.
        clipboard.uris.clear();
        auto& s = present(model::DeviceClass::Tablet, true, 0);
        tapToolBarItem(Item::Action);
        ASSERT_NE(s.activeActionSheet(), nullptr);
        ASSERT_EQ(s.activeActionSheet()->actions().size(), 2u);
        EXPECT_EQ(s.activeActionSheet()->actions()[1].title, "Copy Audio");
        QTest::mouseClick(s.activeActionSheet()->buttonOfAction(1), Qt::LeftButton);
        EXPECT_EQ(s.activeActionSheet(), nullptr);
        if (c.copied) {
            ASSERT_EQ(clipboard.uris.size(), 1u);
            EXPECT_EQ(clipboard.uris[0], "file://" + (documents() / name).string());
            EXPECT_EQ(s.activeAlert(), nullptr);
        } else {
            // A refused file leaves the clipboard alone and raises an alert instead.
            EXPECT_TRUE(clipboard.uris.empty());
            ASSERT_NE(s.activeAlert(), nullptr);
            EXPECT_EQ(s.activeAlert()->title(), "There is a problem with the file format");
        }
        screen.reset();
    }
    // Without one given, the screen puts it on the system clipboard as text/uri-list.
    systemClipboard = true;
    // Emptied first, so that the address found below can only come from this tap.
    QApplication::clipboard()->clear();
    // No further track is filed: the selected one is still Take44100.wav from the last round of
    // the loop.
    auto& s = present(model::DeviceClass::Tablet, true, 0);
    tapToolBarItem(Item::Action);
    ASSERT_NE(s.activeActionSheet(), nullptr);
    QTest::mouseClick(s.activeActionSheet()->buttonOfAction(1), Qt::LeftButton);
    // The data belongs to the clipboard, so read it before the clipboard changes again.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat("text/uri-list"));
    ASSERT_EQ(mime->urls().size(), 1);
    EXPECT_EQ(mime->urls()[0].toLocalFile().toStdString(), (documents() / "Take44100.wav").string());
}

}  // namespace
}  // namespace nw::audiolib
