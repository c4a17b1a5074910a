// The screen-changed notice reaches the hook with its target, or none.
#include <gtest/gtest.h>

#include <QLabel>
#include <vector>

#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
namespace {

class AccessibilityTest : public testing::WidgetTest {};

TEST_F(AccessibilityTest, ScreenChangedNoticesReachTheHookWithTheirTarget) {
    std::vector<QWidget*> heard;
    Accessibility::setScreenChangedHook([&](QWidget* target) { heard.push_back(target); });
    AppWindow window;
    QLabel label("message", window.rootView());
    Accessibility::postScreenChanged(&label);
    Accessibility::postScreenChanged(nullptr);
    Accessibility::setScreenChangedHook(nullptr);
    Accessibility::postScreenChanged(&label);
    EXPECT_EQ(heard, (std::vector<QWidget*>{&label, nullptr}));
}

}  // namespace
}  // namespace nw::app
