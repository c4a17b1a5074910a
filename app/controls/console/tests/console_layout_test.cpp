// The console's text layout: wrapping at the last whole cell, lines, scrolling
// and the smallest size.
#include <gtest/gtest.h>

#include "app/controls/console/ConsoleLayout.h"

namespace nw::app {
namespace {

std::string row(const ConsoleLayout& c, double y) {
    std::string out;
    for (const auto& g : c.glyphs()) {
        if (g.at.y == y) out += g.character;
    }
    return out;
}

TEST(ConsoleLayout, ALongLineWrapsAtItsLastWholeCell) {
    ConsoleLayout c(100, 100, 7, 10);  // 14 whole cells of 7 in 100 points
    c.write("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(row(c, 0), "ABCDEFGHIJKLMN");
    EXPECT_EQ(row(c, 10), "OPQRST");
    EXPECT_EQ(c.glyphs()[14].at.x, 0);
    EXPECT_EQ(c.glyphs()[13].at.x, 91);
    c.write("\n\xC3\xA9x\n");  // a new line, a two-byte character in one cell, and a newline
    EXPECT_EQ(row(c, 20), "\xC3\xA9x");
    EXPECT_EQ(c.cursorPos().x, 0);
    EXPECT_EQ(c.cursorPos().y, 30);
}

TEST(ConsoleLayout, OldLinesScrollUpAndTheSizeStaysAtLeast100) {
    ConsoleLayout c(140, 100, 7, 10);  // ten lines
    for (int i = 0; i < 9; ++i) c.write(std::string(1, static_cast<char>('a' + i)) + "\n");
    EXPECT_EQ(row(c, 0), "a");
    EXPECT_EQ(row(c, 80), "i");
    c.write("j\n");  // counted as two lines (the text and the one after its newline): all move up by two
    EXPECT_EQ(row(c, 0), "c");
    EXPECT_EQ(row(c, 70), "j");
    EXPECT_LE(c.cursorPos().y + 10, 100);

    struct Size {
        double w, h, wantW, wantH;
    };
    for (const Size s : {Size{99, 300, 100, 300}, Size{300, 40, 300, 100}, Size{100, 100, 100, 100}, Size{0, -5, 100, 100}}) {
        c.setSize(s.w, s.h);
        EXPECT_EQ(c.width(), s.wantW) << s.w << " " << s.h;
        EXPECT_EQ(c.height(), s.wantH) << s.w << " " << s.h;
        EXPECT_LT(c.cursorPos().y, c.height()) << "the cursor stays on a whole line";
    }
    EXPECT_TRUE(c.beginsResize({60, 60}));
    EXPECT_FALSE(c.beginsResize({40, 90}));
}

}  // namespace
}  // namespace nw::app
