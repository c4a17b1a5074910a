// The screen-changed notice reaches the hook with its target, or none; Qt's
// increase and decrease actions reach an adjustable control, and only those.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <vector>

#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
namespace {

// Drives the accessibility code from both ends: a recording hook hears what postScreenChanged
// passes on, and Qt's own query and action interfaces drive a control that only counts. The action
// test leans on the application made in the suite set-up, which installs the actions of adjustable
// controls. The hook is static state that would outlast a test, so the test that sets it also
// clears it.
class AccessibilityTest : public testing::WidgetTest {};

TEST_F(AccessibilityTest, ScreenChangedNoticesReachTheHookWithTheirTarget) {
    std::vector<QWidget*> heard;
    Accessibility::setScreenChangedHook([&](QWidget* target) { heard.push_back(target); });
    AppWindow window;
    // Declared after the window, so it is destroyed first and takes itself off its parent; the
    // window never deletes a stack object.
    QLabel label("message", window.rootView());
    Accessibility::postScreenChanged(&label);
    Accessibility::postScreenChanged(nullptr);
    // The post after this must add nothing: three posts, two entries heard.
    Accessibility::setScreenChangedHook(nullptr);
    Accessibility::postScreenChanged(&label);
    EXPECT_EQ(heard, (std::vector<QWidget*>{&label, nullptr}));
}

class Adjustable : public QWidget, public AccessibilityAdjustable {
public:
    int value = 0;
    void accessibilityIncrement() override { ++value; }
    void accessibilityDecrement() override { --value; }
};

TEST_F(AccessibilityTest, IncreaseAndDecreaseReachAdjustableControls) {
    Adjustable control;
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(control.value, 1);
    // A plain widget has no such actions.
    QWidget plain;
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(other, nullptr);
    // A plain widget may have no action interface at all, so the pointer is tested before it is
    // used.
    EXPECT_FALSE(other->actionInterface() &&
                 other->actionInterface()->actionNames().contains(QAccessibleActionInterface::increaseAction()));
}

}  // namespace
}  // namespace nw::app
