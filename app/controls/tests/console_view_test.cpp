// The debug console widget offscreen: one console at a time registered as the
// link's shared console, a fixed-width font, a long line wrapped at its last
// whole cell as drawn, and resizing and dragging by the pointer with each side
// kept at 100 points or more.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <cmath>
#include <memory>

#include "app/controls/ConsoleView.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {
namespace {

// The tests create real console widgets and check them from three sides: the layout's glyphs, the
// pixels of a grabbed image and the geometry after sent mouse events. Text written through the
// link waits in the main queue until the test drains it, while a direct write needs no drain.
// Since a second console is refused while one lives, each test holds its console in a unique_ptr
// whose scope ends before the next is created.
class ConsoleViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetTestApp(); }

    // Columns of `image` within rows [top, bottom) that hold a light pixel.
    static std::vector<int> inkColumns(const QImage& image, int top, int bottom) {
        std::vector<int> out;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = top; y < bottom && y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) > 128) {
                    out.push_back(x);
                    break;
                }
            }
        }
        return out;
    }
    // sendEvent delivers at once, so the widget has reacted when this returns. A release carries
    // no held button, since Qt's buttons() excludes the one that caused the release.
    static void mouse(QWidget& w, QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
};

TEST_F(ConsoleViewTest, OneConsoleIsTheLinksSharedConsoleWhileItLives) {
    instrument::LinkConsole::writeOnMainThread("nobody reads this\n");  // no console: nothing happens
    // The return value counts the blocks run, so 0 shows that a write without a console queues
    // nothing.
    EXPECT_EQ(dispatch::drainMainQueue(), 0u);
    {
        std::unique_ptr<ConsoleView> view(ConsoleView::create(QRect(0, 0, 240, 160)));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(ConsoleView::create(QRect(0, 0, 240, 160)), nullptr) << "a second console";
        EXPECT_EQ(ConsoleView::sharedView(), view.get());
        EXPECT_EQ(instrument::LinkConsole::shared(), view.get());
        instrument::LinkConsole::writeOnMainThread("ab\n");
        dispatch::drainMainQueue();
        std::string rows;
        // Glyphs are joined without regard to their rows, so the line breaks leave no trace and
        // the greeting runs straight into "ab".
        for (const ConsoleGlyph& g : view->consoleLayout().glyphs()) rows += g.character;
        EXPECT_EQ(rows, "Console Initialized.ab");
        EXPECT_EQ(view->fontSize(), ConsoleView::kDefaultFontSize);
        EXPECT_TRUE(QFontInfo(view->font()).fixedPitch()) << QFontInfo(view->font()).family().toStdString();
        EXPECT_GT(view->fontPixSize().width(), 3.0);
        EXPECT_GT(view->fontPixSize().height(), view->fontPixSize().width());
    }
    EXPECT_EQ(ConsoleView::sharedView(), nullptr);
    EXPECT_EQ(instrument::LinkConsole::shared(), nullptr);
    std::unique_ptr<ConsoleView> again(ConsoleView::create(QRect(0, 0, 240, 160)));
    EXPECT_NE(again, nullptr) << "a new console once the old one went";
}

TEST_F(ConsoleViewTest, ALongLineWrapsAtItsLastWholeCellAsDrawn) {
    std::unique_ptr<ConsoleView> view(ConsoleView::create(QRect(0, 0, 200, 150)));
    ASSERT_NE(view, nullptr);
    view->show();
    const double cw = view->fontPixSize().width(), ch = view->fontPixSize().height();
    // With cells 7 wide, for example, 200 / 7 gives 28 whole cells covering 196 points, and the
    // last 4 stay empty.
    const int perLine = static_cast<int>(std::floor(200 / cw));
    const int top = static_cast<int>(view->consoleLayout().cursorPos().y);  // below "Console Initialized."
    ASSERT_GT(top, 0);
    view->write(std::string(static_cast<std::size_t>(perLine + 3), 'M') + "\n");
    const QImage image = view->grab().toImage();
    // The column checks below compare pixels with points, which holds only if the image has one
    // pixel per point.
    ASSERT_EQ(image.width(), 200);

    // The first perLine cells on one line, the other three on the next, nothing below.
    const auto band = [&](int line) {
        return inkColumns(image, top + static_cast<int>(line * ch), top + static_cast<int>((line + 1) * ch));
    };
    const auto full = band(0), rest = band(1);
    ASSERT_FALSE(full.empty());
    ASSERT_FALSE(rest.empty());
    EXPECT_LT(full.front(), static_cast<int>(cw));
    // In the 7-wide example the rightmost light column must lie from 27 * 7 = 189 to 28 * 7 = 196.
    EXPECT_GE(full.back(), static_cast<int>((perLine - 1) * cw)) << "the last whole cell is used";
    EXPECT_LE(full.back(), static_cast<int>(perLine * cw)) << "no cell is cut at the edge";
    EXPECT_LT(rest.front(), static_cast<int>(cw)) << "the rest starts a new line";
    // The extra 1 allows for rounding at the cell's edge; with 7-wide cells the last of the three
    // letters ends between 14 and 22.
    EXPECT_LE(rest.back(), static_cast<int>(3 * cw) + 1) << "three cells on the next line";
    EXPECT_GE(rest.back(), static_cast<int>(2 * cw));
    EXPECT_TRUE(band(2).empty());
}

TEST_F(ConsoleViewTest, ThePointerResizesFromTheCornerAndDragsElsewhere) {
    struct Case {
        const char* what;
        QPointF press, to;
        QSize size;
        QPoint pos;
    };
    // From the corner, the new size is the pointer's position itself: a press at (290, 190) moved
    // to (250, 160) gives 250 x 160, not 300 x 200 less the distance moved. Each side is limited
    // separately. A drag adds the distance moved to the old position: (10, 20) + (30, 50) = (40,
    // 70).
    const Case cases[] = {
        {"the corner follows", {290, 190}, {250, 160}, {250, 160}, {10, 20}},
        {"below 100 points stays at 100", {290, 190}, {40, -30}, {100, 100}, {10, 20}},
        {"a drag moves the whole console", {20, 20}, {50, 70}, {300, 200}, {40, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget screen;  // the console lies on a screen
        screen.resize(600, 400);
        // Declared after its parent, so the console is destroyed first; the other way round the
        // parent would delete it and the unique_ptr would delete it again. Leaving the loop body
        // also frees the single console slot for the next case.
        std::unique_ptr<ConsoleView> view(ConsoleView::create(QRect(10, 20, 300, 200), &screen));
        ASSERT_NE(view, nullptr);
        screen.show();
        mouse(*view, QEvent::MouseButtonPress, c.press);
        mouse(*view, QEvent::MouseMove, c.to);
        mouse(*view, QEvent::MouseButtonRelease, c.to);
        EXPECT_EQ(view->size(), c.size);
        EXPECT_EQ(view->pos(), c.pos);
        EXPECT_EQ(view->consoleLayout().width(), c.size.width());
        EXPECT_EQ(view->consoleLayout().height(), c.size.height());
        const QRect mark = view->scaleMark()->geometry();
        // QRect::bottomRight() is the last point inside the rectangle, hence the - 1: a 250 x 160
        // console has its handle end at (249, 159).
        EXPECT_EQ(mark.bottomRight(), QPoint(c.size.width() - 1, c.size.height() - 1)) << "the handle keeps the corner";
        // A programmatic resize below the limit stays at the limit too.
        view->resize(50, 40);
        EXPECT_EQ(view->size(), QSize(100, 100));
        EXPECT_EQ(view->consoleLayout().width(), 100);
    }
}

}  // namespace
}  // namespace nw::app
