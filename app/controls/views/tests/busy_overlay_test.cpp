// The busy overlay on the key window's root: one instance, its geometry per
// device class, progress, notices, and a click on a button behind it that
// never arrives.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <type_traits>

#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

static_assert(!std::is_copy_constructible_v<FullScreenIndicatorView>);
static_assert(!std::is_default_constructible_v<FullScreenIndicatorView>);

class BusyOverlayTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        FullScreenIndicatorView::sharedView().hide();
        Accessibility::setScreenChangedHook(nullptr);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    testing::ManualMainClock time_;
};

TEST_F(BusyOverlayTest, TheBusyOverlayIsOneBoxOverTheRootThatSwallowsTouches) {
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
