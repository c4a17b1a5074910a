// The scroll bar over a real scroll view: thumb layout, jumps, drags and
// their limits, an empty target.

#include <gtest/gtest.h>

#include <QTest>

#include "app/controls/gestures/ScrollView.h"
#include "app/controls/scroll/Scrollbar.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

class ScrollbarTest : public testing::WidgetTest {
protected:
    testing::ManualMainClock time_;
};

TEST_F(ScrollbarTest, TheScrollBarMirrorsItsTargetAndDragsItWithinLimits) {
    QWidget root;
    ScrollView target(&root);
    target.setGeometry(0, 0, 300, 500);
    target.setContentSize({300, 2500});
    Scrollbar bar(QRect(300, 0, 16, 500), &target, true, &root);
    EXPECT_EQ(bar.backgroundSize(), 500);
    EXPECT_EQ(bar.accessibleName(), "Scroll Bar");
    EXPECT_EQ(bar.laidOutBarPosition(), 0);
    EXPECT_EQ(bar.laidOutBarSize(), 100);
    EXPECT_EQ(bar.pieces()[0]->geometry(), QRect(0, 0, 16, 12));
    EXPECT_EQ(bar.pieces()[4]->geometry().bottom() + 1, 100);
    target.setContentOffset({0, 1000});
    bar.update();
    EXPECT_EQ(bar.laidOutBarPosition(), 200);
    EXPECT_EQ(bar.pieces()[0]->y(), 200);

    // Long content at its end: the thumb is the minimum (12 + 16 + 12), flush with the end.
    target.setContentSize({300, 25000});
    target.setContentOffset({0, 24500});
    bar.update();
    EXPECT_EQ(bar.laidOutBarSize(), 40);
    EXPECT_EQ(bar.laidOutBarPosition(), 460);
    EXPECT_EQ(bar.pieces()[4]->geometry().bottom() + 1, 500);

    // A touch beside the thumb centres the thumb under the finger; then it follows; past the end it stops.
    struct Drag {
        const char* what;
        int press, moveTo;
        double afterPress, afterMove;
    };
    target.setContentSize({300, 2500});
    for (const Drag d : {Drag{"beside the thumb", 300, 600, 1250, 2000}, Drag{"on the thumb", 50, 150, 0, 500},
                         Drag{"back past the top", 300, -50, 1250, 0}}) {
        target.setContentOffset({0, 0});
        bar.update();
        QTest::mousePress(&bar, Qt::LeftButton, {}, {8, d.press});
        EXPECT_EQ(target.contentOffset().y(), d.afterPress) << d.what;
        QTest::mouseMove(&bar, {8, d.moveTo});
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, {8, d.moveTo});
        EXPECT_EQ(target.contentOffset().y(), d.afterMove) << d.what;
        time_.advance(1);
    }
    // A content length of its own replaces the target's.
    bar.setScrollViewContentSize(5000);
    target.setContentOffset({0, 0});
    bar.update();
    QTest::mousePress(&bar, Qt::LeftButton, {}, {8, 300});
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, {8, 300});
    EXPECT_EQ(target.contentOffset().y(), 2500);

    // An empty target: a full thumb and no scrolling.
    bar.setScrollViewContentSize(0);
    target.setContentSize({300, 0});
    target.setContentOffset({0, 0});
    bar.update();
    EXPECT_EQ(bar.laidOutBarSize(), 500);
    EXPECT_EQ(bar.laidOutBarPosition(), 0);
    QTest::mousePress(&bar, Qt::LeftButton, {}, {8, 300});
    QTest::mouseMove(&bar, {8, 400});
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, {8, 400});
    EXPECT_EQ(target.contentOffset(), QPointF(0, 0));

    // Horizontal: the same along x.
    ScrollView wide(&root);
    wide.setGeometry(0, 0, 500, 100);
    wide.setContentSize({2500, 100});
    Scrollbar across(QRect(0, 100, 500, 16), &wide, false, &root);
    EXPECT_EQ(across.pieces()[0]->geometry(), QRect(0, 0, 12, 16));
    EXPECT_EQ(across.laidOutBarSize(), 100);
}

}  // namespace
}  // namespace nw::app
