// The balloon pop-ups on a key window through QTest: one balloon at a time
// across both kinds, outside taps and escape, controls inside, tags, the
// settings balloon's layout per device class, and the undo list over the real
// undo manager and the live project.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QTest>

#include "app/controls/menus/BalloonView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/menus/UndoRedoListView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"

namespace nw::app {
namespace {

QImage balloonImage() {
    QImage i(300, 200, QImage::Format_ARGB32_Premultiplied);
    i.fill(QColor(40, 40, 48));
    return i;
}

// One object listens to both kinds of balloon, with a counter for each, so a test can see which
// kind closed and that it told its delegate just once.
struct Listener : BalloonViewDelegate, ConfigBalloonViewDelegate {
    int balloon = 0, config = 0;
    void balloonViewWillDisappear(BalloonView&) override { ++balloon; }
    void configBalloonViewWillDisappear(ConfigBalloonView&) override { ++config; }
};

class BalloonsTest : public testing::WidgetTest {
protected:
    // The balloon flag and the device class belong to the model and outlive a test, so both are
    // put back here even when an ASSERT ends the test while a balloon is up.
    void TearDown() override {
        model::setBalloonShowing(false);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    testing::ManualMainClock time_;
};

TEST_F(BalloonsTest, OneBalloonAtATimeClosedByAnOutsideTapWhileItsControlsWork) {
    AppWindow window;
    BalloonView balloon(QPointF(100, 100), balloonImage());
    ConfigBalloonView config;
    Listener listener;
    balloon.setDelegate(&listener);
    config.setDelegate(&listener);

    ASSERT_TRUE(balloon.show());
    EXPECT_TRUE(model::isBalloonShowing());
    EXPECT_EQ(balloon.parentWidget(), window.rootView());
    EXPECT_FALSE(config.showForProjectSettings(true)) << "a second balloon is refused";
    // Showing the balloon that is already up is refused as well.
    EXPECT_FALSE(balloon.show());
    // Hiding a balloon that is not up leaves the shown one's flag alone.
    config.hide();
    EXPECT_TRUE(model::isBalloonShowing());
    EXPECT_EQ(listener.config, 0);

    // A control inside works and keeps the balloon; a tap just outside closes it, telling the delegate once.
    auto* button = new CustomButton();
    // The frame is in the balloon's own coordinates, as addSubview puts the button in the inner
    // widget and not in the view that takes the outside taps.
    button->setGeometry(10, 10, 60, 40);
    int pressed = 0;
    button->setAction([&](CustomButton&) { ++pressed; });
    balloon.addSubview(button);
    EXPECT_EQ(button->parentWidget(), balloon.balloon());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(balloon.isOnScreen());
    QTest::mouseClick(&balloon, Qt::LeftButton, {}, {150, 150});  // inside the balloon, off the control
    EXPECT_TRUE(balloon.isOnScreen());
    time_.advance(1);
    // The point is in the coordinates of the whole view, where the balloon starts at x = 100, so
    // 99 is one point outside its left edge.
    QTest::mouseClick(&balloon, Qt::LeftButton, {}, {99, 150});
    EXPECT_FALSE(balloon.isOnScreen());
    EXPECT_FALSE(model::isBalloonShowing());
    EXPECT_EQ(listener.balloon, 1);
    // Hiding a balloon that is already closed tells the delegate nothing, so the count stays 1.
    balloon.hide();
    EXPECT_EQ(listener.balloon, 1);

    // The other way round, and escape closes.
    ASSERT_TRUE(config.showForProjectSettings(false));
    EXPECT_FALSE(balloon.show());
    QTest::keyClick(&config, Qt::Key_Escape);
    EXPECT_FALSE(model::isBalloonShowing());
    EXPECT_EQ(listener.config, 1);

    // viewWithTag looks inside the balloon only.
    auto* inside = new QWidget();
    setViewTag(inside, 77);
    balloon.addSubview(inside);
    auto* outside = new QWidget(&balloon);
    setViewTag(outside, 78);
    EXPECT_EQ(balloon.viewWithTag(77), inside);
    EXPECT_EQ(balloon.viewWithTag(78), nullptr);
}

TEST_F(BalloonsTest, TheSettingsBalloonHangsItsArrowUnderEitherButton) {
    struct Case {
        model::DeviceClass device;
        QPoint container;
        int projectArrow, appArrow, overlap;
    };
    for (const Case c : {Case{model::DeviceClass::Tablet, {0, 26}, 740, 878, 7},
                         Case{model::DeviceClass::ShortPhone, {0, 24}, 291, 372, 3},
                         Case{model::DeviceClass::Phone, {2, 24}, 348, 440, 3}}) {
        // Set before the window and the balloon are built: the sizes and places are checked
        // straight after construction, so they must already be those of this device class.
        model::setDeviceClass(c.device);
        AppWindow window;
        ConfigBalloonView config;
        EXPECT_EQ(config.container()->pos(), c.container);
        const QSize body = config.balloonFrameView()->size();
        // The arrow sits on top of the body and laps over it. With a body 400 high, an arrow 27
        // high and an overlap of 7, the container is 420 high and the body starts at y = 20.
        EXPECT_EQ(config.container()->size(),
                  QSize(body.width(), body.height() + config.balloonArrow()->height() - c.overlap));
        EXPECT_EQ(config.balloonFrameView()->y(), config.balloonArrow()->height() - c.overlap);
        ASSERT_TRUE(config.showForProjectSettings(true));
        EXPECT_EQ(config.balloonArrow()->x(), c.projectArrow);
        config.hide();
        // The same balloon is opened again with the other flag, and the arrow moves with it: from
        // 740 to 878 on a tablet.
        ASSERT_TRUE(config.showForProjectSettings(false));
        EXPECT_EQ(config.balloonArrow()->x(), c.appArrow);
        // A tap on the body stays; one below it closes.
        const QPoint onBody = config.container()->mapTo(&config, config.balloonFrameView()->geometry().center());
        QTest::mouseClick(&config, Qt::LeftButton, {}, onBody);
        EXPECT_TRUE(config.isOnScreen());
        time_.advance(1);
        QTest::mouseClick(&config, Qt::LeftButton, {}, {10, config.height() - 5});
        EXPECT_FALSE(config.isOnScreen());
        time_.advance(1);
    }
}

TEST_F(BalloonsTest, TheUndoListPerformsTheChosenNumberOfSteps) {
    AppWindow window;
    auto& mm = model::ModelManager::sharedManager();
    mm.newProject();
    auto& undo = model::UndoRedoManager::sharedManager();
    // The manager is shared, so steps left by other code would add rows and break the count of 3.
    undo.clear();
    model::TrackModel* part = mm.trackModelAtIndex(0);
    // Set without a saved step, so 10 is the starting value and gets no row.
    part->setVolume(10);
    for (int v : {20, 30, 40}) {
        // Saved before the change, so each step holds the volume it goes back to: "Volume 20"
        // holds 10, "Volume 30" holds 20 and "Volume 40" holds 30.
        ASSERT_TRUE(undo.saveWithMessage("Volume " + std::to_string(v), {model::UndoRedoManager::target(model::kUndoTrack, 0)}));
        part->setVolume(v);
    }
    UndoRedoListView list(QPointF(200, 60), balloonImage(), true);
    ASSERT_TRUE(list.show());
    QListWidget* table = list.tableView();
    ASSERT_EQ(table->count(), 3);
    EXPECT_EQ(table->item(0)->text(), "Undo Volume 40");
    EXPECT_EQ(table->item(1)->text(), "Undo Volume 30");
    EXPECT_EQ(table->item(2)->text(), "Undo Volume 20");
    EXPECT_EQ(table->visualItemRect(table->item(1)).height(), 40);
    // Undoing "Volume 40" gives 30, then undoing "Volume 30" gives 20.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1)).center());
    EXPECT_EQ(part->volume(), 20) << "row 1 performs two steps";
    EXPECT_FALSE(list.isOnScreen());
    EXPECT_FALSE(model::isBalloonShowing());

    UndoRedoListView redo(QPointF(200, 60), balloonImage(), false);
    ASSERT_TRUE(redo.show());
    // Two steps were undone, so two can be redone; row 0 performs one of them and takes the volume
    // from 20 to 30.
    ASSERT_EQ(redo.tableView()->count(), 2);
    EXPECT_EQ(redo.tableView()->item(0)->text().left(5), "Redo ");
    redo.rowChosen(0);
    EXPECT_EQ(part->volume(), 30);
    undo.clear();
}

}  // namespace
}  // namespace nw::app
