// The value steppers on a manual clock through QTest: taps, the accelerating
// hold and its dead window, ticks at the bound, slides per device class, the
// default on a middle double tap; the list stepper's side-third steps, the
// list it opens on a tablet (a pop-up closed by an outside click) and on a
// phone (an overlay that escape closes), and its row selection.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <vector>

#include "app/controls/steppers/ParameterIncDecListView.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

class SteppersTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    void press(QWidget* w, QPoint at) { QTest::mousePress(w, Qt::LeftButton, {}, at); }
    void release(QWidget* w, QPoint at) { QTest::mouseRelease(w, Qt::LeftButton, {}, at); }
    void move(QWidget* w, QPoint at) { QTest::mouseMove(w, at); }
    testing::ManualMainClock time_;
};

TEST_F(SteppersTest, TapsAndHoldsStepOnTheRepeatSchedule) {
    QWidget root;
    ParameterIncDecView stepper(QRect(0, 0, 300, 60), &root);
    int told = 0;
    stepper.setTarget([&](ParameterIncDecView&) { ++told; });
    struct Case {
        const char* what;
        int x;
        double held;
        std::int64_t want;
    };
    for (const Case c : {Case{"right tap lifted at 0.35 s", 250, 0.35, 11}, Case{"held 0.45 s: the dead window", 250, 0.45, 10},
                         Case{"held 1.0 s", 250, 1.0, 12}, Case{"left tap", 50, 0.35, 9},
                         Case{"left held 1.0 s", 50, 1.0, 8}, Case{"middle tap", 150, 0.2, 10}}) {
        stepper.setCurrentValue(10);
        press(&stepper, {c.x, 30});
        EXPECT_TRUE(viewWithTag(&stepper, c.x > 200 ? 10301 : 10302)->isVisibleTo(&stepper) == (c.x != 150)) << c.what;
        time_.advance(c.held);
        release(&stepper, {c.x, 30});
        EXPECT_EQ(stepper.currentValue(), c.want) << c.what;
        EXPECT_FALSE(viewWithTag(&stepper, 10301)->isVisibleTo(&stepper));
        time_.advance(1);  // past the double-tap window and any pending tick
        EXPECT_EQ(stepper.currentValue(), c.want) << c.what << ": no tick after the lift";
    }

    // 0-999 held from 0: 1 a tick to 2.0 s, 9 a tick from there, 19 from 3.0 s.
    stepper.setMaximumValue(999);
    stepper.setCurrentValue(0);
    press(&stepper, {250, 30});
    time_.advance(1.95);
    EXPECT_EQ(stepper.currentValue(), 9);
    time_.advance(1.0);
    EXPECT_EQ(stepper.currentValue(), 99);
    time_.advance(0.1);
    EXPECT_EQ(stepper.currentValue(), 118);
    release(&stepper, {250, 30});
    time_.advance(1);

    // At the maximum each stepping tick still tells the target; the
    // accessibility increment tells nobody.
    stepper.setMaximumValue(127);
    stepper.setCurrentValue(127);
    told = 0;
    press(&stepper, {250, 30});
    time_.advance(1.0);
    release(&stepper, {250, 30});
    EXPECT_EQ(stepper.currentValue(), 127);
    EXPECT_EQ(told, 2) << "ticks at 0.5 s and 0.9 s";
    stepper.accessibilityIncrement();
    EXPECT_EQ(told, 2);
    stepper.accessibilityDecrement();
    EXPECT_EQ(stepper.currentValue(), 125) << "a step of 127 / 50";

    // A middle double tap restores the default.
    time_.advance(1);
    stepper.setDefaultValue(64);
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, {150, 30});
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, {150, 30});
    EXPECT_EQ(stepper.currentValue(), 64);

    // A scroll view named as preventable stops scrolling while a finger is on the stepper.
    ScrollView scroll(&root);
    stepper.setPreventableScrollView(&scroll);
    time_.advance(1);
    press(&stepper, {150, 30});
    EXPECT_FALSE(scroll.isScrollEnabled());
    release(&stepper, {150, 30});
    EXPECT_TRUE(scroll.isScrollEnabled());

    // Switched off, it hears nothing.
    time_.advance(1);
    stepper.setEnabled(false);
    press(&stepper, {250, 30});
    release(&stepper, {250, 30});
    EXPECT_EQ(stepper.currentValue(), 64);
    stepper.updateWithText(std::nullopt);
    EXPECT_EQ(static_cast<QLabel*>(viewWithTag(&stepper, 10300))->text(), "64");
}

TEST_F(SteppersTest, SlidesChangeTheValueByDistancePerDeviceClass) {
    struct Case {
        const char* what;
        model::DeviceClass device;
        QPoint start;   // past the threshold from the press at (150, 30)
        QPoint delta;   // then travelled in one move or in steps of one point
        bool onePointSteps;
        std::int64_t want;
    };
    for (const Case c : {
             Case{"phone, one move right", model::DeviceClass::Phone, {161, 30}, {250, 0}, false, 63},
             Case{"phone, 1-point moves", model::DeviceClass::Phone, {161, 30}, {250, 0}, true, 62},
             Case{"phone, up", model::DeviceClass::Phone, {150, 19}, {0, -250}, false, 63},
             Case{"phone, left stops at 0", model::DeviceClass::Phone, {139, 30}, {-250, 0}, false, 0},
             Case{"tablet, one move right", model::DeviceClass::Tablet, {171, 30}, {250, 0}, false, 31},
             Case{"tablet, within the threshold", model::DeviceClass::Tablet, {170, 30}, {0, 0}, false, 0},
         }) {
        model::setDeviceClass(c.device);
        QWidget root;
        ParameterIncDecView stepper(QRect(0, 0, 300, 60), &root);
        press(&stepper, {150, 30});
        move(&stepper, c.start);
        if (c.onePointSteps) {
            for (int i = 1; i <= c.delta.x(); ++i) move(&stepper, c.start + QPoint(i, 0));
        } else if (c.delta != QPoint()) {
            move(&stepper, c.start + c.delta);
        }
        release(&stepper, c.start + c.delta);
        EXPECT_EQ(stepper.currentValue(), c.want) << c.what;
        time_.advance(1);
    }
}

// Categories of 3, 0 and 5 rows.
struct Voices : ParameterIncDecListViewDelegate {
    std::vector<std::int64_t> rows{3, 0, 5};
    int willAppear = 0;
    QString titleOfParameterIncDecListView(ParameterIncDecListView&) override { return "Voice"; }
    std::int64_t numberOfCategoriesInParameterIncDecListView(ParameterIncDecListView&) override {
        return static_cast<std::int64_t>(rows.size());
    }
    std::int64_t numberOfItemsInCategory(ParameterIncDecListView&, std::int64_t c) override {
        return rows[static_cast<std::size_t>(c)];
    }
    QString categoryNameAtIndex(ParameterIncDecListView&, std::int64_t c) override {
        return QString("Category %1").arg(c);
    }
    std::vector<QString> allCategoryIndexNamesInParameterIncDecListView(ParameterIncDecListView&) override {
        return {"A", "B", "C"};
    }
    QString itemAtIndex(ParameterIncDecListView&, std::int64_t r, std::int64_t c) override {
        return QString("Item %1-%2").arg(c).arg(r);
    }
    void parameterIncDecListViewListWillAppear(ParameterIncDecListView&) override { ++willAppear; }
};

TEST_F(SteppersTest, TheListStepperOpensItsListAndSelectsTheCurrentRow) {
    AppWindow window;
    ParameterIncDecListView stepper(QRect(100, 100, 300, 60), window.rootView());
    Voices voices;
    stepper.setDelegate(&voices);
    std::vector<std::int64_t> told;
    stepper.setTarget([&](ParameterIncDecListView& s) { told.push_back(s.currentValue()); });

    // A side-third tap steps; a touch begun on a side, slid past the
    // threshold and lifted over the middle opens the list.
    stepper.setCurrentValue(3);
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, {250, 30});
    EXPECT_EQ(told, (std::vector<std::int64_t>{4}));
    time_.advance(1);
    press(&stepper, {20, 30});
    move(&stepper, {20, 55});
    move(&stepper, {150, 55});
    release(&stepper, {150, 55});
    ASSERT_TRUE(stepper.isListShowing());
    EXPECT_EQ(told.size(), 1u) << "no step for a slid touch";
    EXPECT_EQ(voices.willAppear, 1);
    ParameterIncDecListViewController* list = stepper.listViewController();
    EXPECT_EQ(list->size(), QSize(300, 550));
    EXPECT_TRUE(list->isWindow()) << "a tablet's list is a pop-up of its own";
    EXPECT_EQ(list->titleLabel()->text(), "Voice");
    // Value 4 is row 1 of category 2 (category 1 is empty): headers take rows too.
    QListWidget* table = list->tableView();
    EXPECT_EQ(table->currentRow(), list->listRowForPath({2, 1}));
    EXPECT_EQ(table->currentItem()->text(), "Item 2-1");

    // A chosen row tells the target; the list stays.
    QListWidgetItem* row = table->item(list->listRowForPath({0, 2}));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(row).center());
    EXPECT_EQ(told.back(), 2);
    EXPECT_TRUE(stepper.isListShowing());

    // Escape is refused on a tablet; a click outside closes the pop-up and it is forgotten.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(stepper.isListShowing());
    EXPECT_FALSE(list->isHidden());
    QTest::mouseClick(list, Qt::LeftButton, {}, {-30, -30});
    EXPECT_FALSE(stepper.isListShowing());
    EXPECT_EQ(stepper.popover(), nullptr);

    // Past the last row the list selects row 0 of category 0; when that row
    // does not exist, nothing.
    time_.advance(1);
    stepper.setCurrentValue(8);
    stepper.showParameterList();
    EXPECT_EQ(table->currentRow(), list->listRowForPath({0, 0}));
    stepper.doneButtonDidTap();
    voices.rows = {0, 2};
    stepper.setCurrentValue(5);
    stepper.showParameterList();
    EXPECT_TRUE(table->selectedItems().empty());
    stepper.doneButtonDidTap();
}

TEST_F(SteppersTest, OnAPhoneTheListCoversTheRootAndEscapeClosesIt) {
    model::setDeviceClass(model::DeviceClass::Phone);
    AppWindow window;
    ParameterIncDecListView stepper(QRect(10, 10, 150, 30), window.rootView());
    Voices voices;
    stepper.setDelegate(&voices);
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, {75, 15});
    ASSERT_TRUE(stepper.isListShowing());
    ParameterIncDecListViewController* list = stepper.listViewController();
    EXPECT_EQ(list->parentWidget(), window.rootView());
    EXPECT_EQ(list->geometry(), window.rootView()->rect());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(stepper.isListShowing());
    // "Done" closes it as well.
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, {75, 15});
    ASSERT_TRUE(stepper.isListShowing());
    QTest::mouseClick(list->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(stepper.isListShowing());
    // A hidden control opens nothing.
    stepper.hide();
    stepper.showParameterList();
    EXPECT_FALSE(stepper.isListShowing());
}

}  // namespace
}  // namespace nw::app
