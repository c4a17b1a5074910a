// The scroll bar over a real scroll view (thumb layout, jumps, drags and
// their limits, an empty target) and the busy overlay on the key window's
// root (one instance, its geometry per device class, progress, notices, and
// a click on a button behind it that never arrives).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <type_traits>

#include "app/controls/FullScreenIndicatorView.h"
#include "app/controls/Scrollbar.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

static_assert(!std::is_copy_constructible_v<FullScreenIndicatorView>);
static_assert(!std::is_default_constructible_v<FullScreenIndicatorView>);

class OverlayControlsTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        FullScreenIndicatorView::sharedView().hide();
        Accessibility::setScreenChangedHook(nullptr);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    testing::ManualMainClock time_;
};

TEST_F(OverlayControlsTest, TheScrollBarMirrorsItsTargetAndDragsItWithinLimits) {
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

TEST_F(OverlayControlsTest, TheBusyOverlayIsOneBoxOverTheRootThatSwallowsTouches) {
    FullScreenIndicatorView& view = FullScreenIndicatorView::sharedView();
    EXPECT_EQ(&view, &FullScreenIndicatorView::sharedView());
    int notices = 0;
    Accessibility::setScreenChangedHook([&](QWidget* target) {
        EXPECT_EQ(target, nullptr);
        ++notices;
    });
    struct Case {
        model::DeviceClass device;
        QRect box;
        QRect bar;
    };
    for (const Case c : {Case{model::DeviceClass::Tablet, {412, 284, 200, 200}, {432, 460, 160, 4}},
                         Case{model::DeviceClass::Phone, {224, 100, 120, 120}, {234, 206, 100, 4}}}) {
        model::setDeviceClass(c.device);
        AppWindow window;
        QPushButton behind(window.rootView());
        behind.setGeometry(c.box.center().x() - 20, c.box.top() - 50, 40, 30);
        int clicks = 0;
        QObject::connect(&behind, &QPushButton::clicked, [&] { ++clicks; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint onButton = behind.geometry().center();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
        EXPECT_EQ(clicks, 1) << "the button works while the overlay is away";

        // setProgress on a hidden overlay shows it with the bar at 0.
        notices = 0;
        view.setProgress(0);
        ASSERT_TRUE(view.shown());
        EXPECT_EQ(view.overlay()->parentWidget(), window.rootView());
        EXPECT_EQ(view.overlay()->geometry(), window.rootView()->rect());
        EXPECT_EQ(view.box()->geometry(), c.box);
        EXPECT_TRUE(view.progressBar()->isVisible());
        EXPECT_EQ(view.progress(), 0.0f);
        EXPECT_EQ(QRect(view.progressBar()->mapTo(window.rootView(), QPoint(0, 0)), view.progressBar()->size()), c.bar);
        EXPECT_TRUE(view.spinning());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
        EXPECT_EQ(clicks, 1) << "nothing behind the overlay can be used";

        // show while shown keeps the bar; hide twice posts one notice; the next show starts without a bar.
        view.show();
        EXPECT_TRUE(view.progressBar()->isVisible());
        view.hide();
        view.hide();
        EXPECT_EQ(notices, 1);
        EXPECT_FALSE(view.shown());
        EXPECT_FALSE(view.spinning());
        view.show();
        EXPECT_FALSE(view.progressBar()->isVisible());
        view.setProgress(0.4f);
        EXPECT_EQ(view.progress(), 0.4f);
        view.hide();
    }
    // With no key window nothing shows.
    view.show();
    EXPECT_FALSE(view.shown());
}

}  // namespace
}  // namespace nw::app
