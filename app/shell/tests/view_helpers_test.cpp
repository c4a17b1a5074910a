// The view helpers on real widgets: visibility through every container,
// frame edges, the alternating row backgrounds as drawn, and fitted fonts.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "app/shell/ViewHelpers.h"
#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
namespace {

// Measures the view helpers against widgets that Qt really lays out, paints and measures, on the
// offscreen platform the base fixture sets up. Each test builds its own small widget tree or font,
// calls a helper and compares the result with what Qt reports. Expected text widths are measured
// at run time instead of being written down, so they follow the font in use.
class ViewHelpersTest : public testing::WidgetTest {};

TEST_F(ViewHelpersTest, AViewIsVisibleOnlyWithAllItsContainers) {
    QWidget window;
    // Children belong to their parent widget, so the window on the stack deletes both.
    auto* parent = new QWidget(&window);
    auto* child = new QWidget(parent);
    struct Case {
        const char* what;
        bool windowHidden, parentHidden, childHidden;
        bool visible;
    } const cases[] = {
        {"all shown", false, false, false, true},
        {"a shown child of a hidden parent", false, true, false, false},
        {"a hidden child", false, false, true, false},
        {"a window hidden on purpose", true, false, false, false},
    };
    for (const Case& c : cases) {
        // Showing the window first undoes the hide of an earlier round; each flag is then set
        // afresh, so the rows do not depend on their order.
        window.show();
        if (c.windowHidden) window.hide();
        parent->setVisible(!c.parentHidden);
        child->setVisible(!c.childHidden);
        EXPECT_EQ(isViewVisible(child), c.visible) << c.what;
    }
    EXPECT_FALSE(isViewVisible(nullptr));
    // Screens built offscreen sit in a window never shown, nor hidden.
    QWidget fresh;
    QWidget inFresh(&fresh);
    // QWidget::isVisible() would be false here, as the window was never shown; the helper must
    // look for an explicit hide instead.
    EXPECT_TRUE(isViewVisible(&inFresh));
    inFresh.hide();
    EXPECT_FALSE(isViewVisible(&inFresh));
}

TEST_F(ViewHelpersTest, FrameEdges) {
    QWidget parent;
    QWidget view(&parent);
    view.setGeometry(10, 20, 30, 45);
    // The edges are origin plus size, 10 + 30 = 40 and 20 + 45 = 65, one more than QRect::right()
    // and bottom() would give.
    EXPECT_EQ(viewMaxX(&view), 40);
    EXPECT_EQ(viewMaxY(&view), 65);
}

TEST_F(ViewHelpersTest, RowsAlternateBlackAndGrey) {
    for (int row = 0; row < 4; ++row) {
        QWidget cell;
        cell.resize(20, 10);
        setAlternatingCellBackground(&cell, row);
        // Reads a pixel from the middle of the painted cell, so the colour must really be drawn
        // and not just set.
        const QColor drawn = cell.grab().toImage().pixelColor(5, 5);
        EXPECT_EQ(drawn, row % 2 ? QColor(51, 51, 51) : QColor(0, 0, 0)) << row;
    }
}

TEST_F(ViewHelpersTest, AFittedFontShrinksUntilItsWidestLineFits) {
    QFont base;
    base.setBold(true);
    base.setPixelSize(26);
    // Measures line by line, because a text with line breaks is as wide as its widest line and not
    // as all of them together.
    const auto widest = [](const QFont& f, const QString& text) {
        int w = 0;
        for (const QString& line : text.split('\n')) w = std::max(w, QFontMetrics(f).horizontalAdvance(line));
        return w;
    };
    const QString title = QStringLiteral("TRANSMIT CH");
    const int natural = QFontMetrics(base).horizontalAdvance(title);
    struct Case {
        const char* what;
        QString text;
        int width, margin;
    } cases[] = {
        {"room to spare", title, natural + 20, 6},
        {"a little short", title, natural - 10, 6},
        {"half as wide", title, natural / 2, 0},
        {"two lines, the second wider", QStringLiteral("VOICE\nTRANSMIT CH"), natural / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QFont f = fittedFont(base, c.text, c.width, c.margin);
        // The margin comes off the width: with a width of natural - 10 and a margin of 6, the text
        // must fit in natural - 16.
        EXPECT_LE(widest(f, c.text), c.width - c.margin);
        // When the font did shrink, one pixel larger must no longer fit, which proves the result
        // is the largest size that does.
        if (f.pixelSize() < base.pixelSize()) {
            QFont larger = f;
            larger.setPixelSize(f.pixelSize() + 1);
            EXPECT_GT(widest(larger, c.text), c.width - c.margin) << "shrunk further than needed";
        }
    }
    EXPECT_EQ(fittedFont(base, title, natural + 20).pixelSize(), 26) << "a text that fits keeps its size";
    // A width of 4 cannot hold the title, so the size stops at the floor. The loop above leaves
    // this case out because its fit check would fail.
    EXPECT_EQ(fittedFont(base, title, 4).pixelSize(), 8) << "never below 8 pixels";
}

}  // namespace
}  // namespace nw::app
