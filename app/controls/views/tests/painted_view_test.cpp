// The painted view base: the backing is cleared to transparent before each
// draw with the origin at the top left, nothing is drawn while the
// application is in the background, and coming back redraws it once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include "app/controls/views/PaintedView.h"
#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
namespace {

class Squares : public PaintedView {
public:
    using PaintedView::PaintedView;
    int drawn = 0;
    QRect square{0, 0, 10, 5};

protected:
    void drawMain(QPainter& painter) override {
        ++drawn;
        painter.fillRect(square, Qt::red);
    }
};

void tellApplicationState(Qt::ApplicationState state) { emit qGuiApp->applicationStateChanged(state); }

class PaintedViewTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        tellApplicationState(Qt::ApplicationActive);
        WidgetTest::TearDown();
    }
};

TEST_F(PaintedViewTest, ClearsToTransparentAndDrawsFromTheTopLeft) {
    Squares view;
    view.resize(40, 30);
    view.square = QRect(0, 0, 40, 30);
    view.draw();
    view.square = QRect(0, 0, 10, 5);
    view.draw();
    const QImage& image = view.backing();
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(9, 4), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(10, 4)), 0);
    EXPECT_EQ(qAlpha(image.pixel(9, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(39, 29)), 0) << "the previous draw was not cleared";
}

TEST_F(PaintedViewTest, NothingIsDrawnInTheBackgroundAndComingBackRedraws) {
    Squares view;
    view.resize(20, 20);
    view.draw();
    const int before = view.drawn;
    ASSERT_GE(before, 1);
    for (Qt::ApplicationState away : {Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
        view.square = QRect(0, 0, 2, 2);
        view.draw();
        const int start = view.drawn;
        tellApplicationState(away);
        EXPECT_FALSE(view.isDrawable());
        view.square = QRect(5, 5, 5, 5);
        view.draw();
        view.draw();
        EXPECT_EQ(view.drawn, start) << "drawn in the background";
        EXPECT_EQ(qAlpha(view.backing().pixel(7, 7)), 0);
        tellApplicationState(Qt::ApplicationActive);
        EXPECT_TRUE(view.isDrawable());
        EXPECT_EQ(view.drawn, start + 1) << "not redrawn on coming back";
        EXPECT_EQ(view.backing().pixel(7, 7), qRgba(255, 0, 0, 255));
    }
    // Inactive (a dialog in front) is still the foreground: drawn, and no
    // extra redraw on becoming active again.
    tellApplicationState(Qt::ApplicationInactive);
    const int start = view.drawn;
    view.draw();
    EXPECT_EQ(view.drawn, start + 1);
    tellApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(view.drawn, start + 1);
}

TEST_F(PaintedViewTest, AMinimizedWindowIsNotDrawnAndItsRestoreRedraws) {
    QWidget window;
    window.resize(40, 40);
    auto* view = new Squares(&window);
    view->resize(20, 20);
    view->draw();
    const int start = view->drawn;
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(view->isDrawable());
    view->draw();
    EXPECT_EQ(view->drawn, start);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(view->isDrawable());
    EXPECT_EQ(view->drawn, start + 1) << "not redrawn on restore";
    // A window that merely changes another state is not redrawn for it.
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(view->drawn, start + 1);
}

}  // namespace
}  // namespace nw::app
