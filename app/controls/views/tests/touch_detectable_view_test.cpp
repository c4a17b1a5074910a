// The touch-detecting view through QTest on a manual clock: halves, ignorable
// subviews, double taps, holds, and the one edit menu (kept while shown, its
// point kept clear of a phone's top bar, its actions answered).
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/TouchEventDetectableView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

class Recorded : public TouchEventDetectableView {
public:
    using TouchEventDetectableView::TouchEventDetectableView;
    std::vector<std::string> heard;
    QWidget* ignorable = nullptr;
    void viewDidTap(GestureRecognizer&, bool upper) override { heard.push_back(upper ? "upper" : "lower"); }
    void viewDidDoubleTap(GestureRecognizer&) override { heard.push_back("double"); }
    void viewDidTouchAndHold(GestureRecognizer& r) override {
        heard.push_back(r.state() == GestureState::Began ? "hold began" : "hold");
    }
    std::vector<QWidget*> ignorableViews() const override { return {ignorable}; }
    std::vector<MenuItem> menuItems() const override {
        return {{"Copy", "copy:", [] {}}, {"Paste", "paste:", [] {}}};
    }
};

class TouchDetectableViewTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        EditMenu::hide();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    testing::ManualMainClock time_;
};

TEST_F(TouchDetectableViewTest, TapsHalvesHoldsAndIgnorableSubviews) {
    AppWindow window;
    Recorded view(QRect(0, 0, 200, 100), window.rootView());
    auto* button = new CustomButton(&view);
    button->setGeometry(150, 10, 40, 40);
    int pressed = 0;
    button->setAction([&](CustomButton&) { ++pressed; });
    view.ignorable = button;

    struct Tap {
        int y;
        const char* want;
    };
    for (const Tap t : {Tap{49, "upper"}, Tap{50, "lower"}, Tap{99, "lower"}, Tap{0, "upper"}}) {
        view.heard.clear();
        QTest::mouseClick(&view, Qt::LeftButton, {}, {50, t.y});
        EXPECT_EQ(view.heard, (std::vector<std::string>{t.want})) << t.y;
        time_.advance(1);
    }
    // A touch in the ignorable subview feeds no recogniser; the subview works.
    view.heard.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mousePress(button, Qt::LeftButton);
    time_.advance(1);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(view.heard.empty());
    EXPECT_EQ(pressed, 3);

    // A double tap reports a single tap first.
    QTest::mouseClick(&view, Qt::LeftButton, {}, {20, 20});
    QTest::mouseClick(&view, Qt::LeftButton, {}, {20, 20});
    ASSERT_FALSE(view.heard.empty());
    EXPECT_EQ(view.heard.front(), "upper");
    EXPECT_EQ(std::count(view.heard.begin(), view.heard.end(), "double"), 1);
    time_.advance(1);

    // A hold begins at 0.5 s.
    view.heard.clear();
    QTest::mousePress(&view, Qt::LeftButton, {}, {20, 70});
    time_.advance(0.45);
    EXPECT_TRUE(view.heard.empty());
    time_.advance(0.1);
    EXPECT_EQ(view.heard, (std::vector<std::string>{"hold began"}));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {20, 70});
    EXPECT_EQ(view.heard.back(), "hold");
    // resetTouchAndHold cancels a hold in progress.
    time_.advance(1);
    view.heard.clear();
    QTest::mousePress(&view, Qt::LeftButton, {}, {20, 70});
    time_.advance(0.6);
    view.resetTouchAndHold();
    EXPECT_EQ(view.heard, (std::vector<std::string>{"hold began", "hold"}));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {20, 70});
}

// A subclass whose first single tap resets the double tap (as a cell does
// when the tap selects it): the tap that did so does not count towards a
// double tap, so the next one alone does not make one.
class ResettingOnTap : public Recorded {
public:
    using Recorded::Recorded;
    bool resetOnTap = true;
    void viewDidTap(GestureRecognizer& r, bool upper) override {
        Recorded::viewDidTap(r, upper);
        if (resetOnTap) resetDoubleTap();
        resetOnTap = false;
    }
};

TEST_F(TouchDetectableViewTest, AResetDuringTheFirstTapsReportCancelsThatDoubleTap) {
    AppWindow window;
    ResettingOnTap view(QRect(0, 0, 200, 100), window.rootView());
    for (const bool reset : {true, false}) {
        view.resetOnTap = reset;
        view.heard.clear();
        QTest::mouseClick(&view, Qt::LeftButton, {}, {20, 20});
        QTest::mouseClick(&view, Qt::LeftButton, {}, {20, 20});
        time_.advance(1);
        EXPECT_EQ(std::count(view.heard.begin(), view.heard.end(), "double"), reset ? 0 : 1) << reset;
        EXPECT_EQ(std::count(view.heard.begin(), view.heard.end(), "upper"), 2) << reset;
    }
}

TEST_F(TouchDetectableViewTest, TheEditMenuKeepsItsItemsAndItsPointClearOfAPhonesTopBar) {
    struct Case {
        model::DeviceClass device;
        QRect frame;
        QPointF asked, want;
    };
    for (const Case& c : {
             // Root y 40 in a view reaching past 74: moved down to 74.
             Case{model::DeviceClass::Phone, {10, 20, 100, 80}, {5, 20}, {5, 54}},
             // The view ends above 74: left alone.
             Case{model::DeviceClass::Phone, {10, 20, 100, 40}, {5, 20}, {5, 20}},
             // Already below the bar.
             Case{model::DeviceClass::Phone, {10, 20, 100, 80}, {5, 60}, {5, 60}},
             // Never on a tablet.
             Case{model::DeviceClass::Tablet, {10, 20, 100, 80}, {5, 20}, {5, 20}},
         }) {
        model::setDeviceClass(c.device);
        AppWindow window;
        window.show();
        Recorded view(c.frame, window.rootView());
        view.show();
        view.showMenuAtPoint(c.asked);
        ASSERT_TRUE(view.isMenuVisible());
        EXPECT_EQ(EditMenu::lastPoint(), c.want);
        ASSERT_EQ(EditMenu::shared().actions().size(), 2);
        EXPECT_EQ(EditMenu::shared().actions()[0]->text(), "Copy");
        // A second show while the menu is up keeps it and its items.
        EditMenu::setItems({{"Kept", "kept:", [] {}}});
        view.showMenuAtPoint({50, 50});
        EXPECT_EQ(EditMenu::lastPoint(), c.want);
        EXPECT_EQ(EditMenu::shared().actions()[0]->text(), "Kept");
        view.hideMenu();
        EXPECT_FALSE(view.isMenuVisible());
    }
    AppWindow window;
    Recorded view(QRect(0, 0, 10, 10), window.rootView());
    EXPECT_TRUE(view.canPerformAction("copy:"));
    EXPECT_TRUE(view.canPerformAction("paste:"));
    EXPECT_FALSE(view.canPerformAction("cut:"));
    EXPECT_TRUE(view.canBecomeFirstResponder());
}

}  // namespace
}  // namespace nw::app
