// The scroll bar's thumb layout and touch scrolling, without widgets.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/scroll/ScrollbarLayout.h"

namespace nw::app {
namespace {

TEST(ScrollbarLayout, TheThumbMirrorsTheTargetAndATouchScrollsWithinLimits) {
    const ScrollbarLayout pieces{10, 20, 10};  // minimum 40
    struct Case {
        double content, offset, wantPosition, wantSize;
    };
    // The fourth case runs through the enlargement: position 500 x 24500 / 25000 = 490 and size
    // 10, below the minimum of 40, so the position becomes 460 / 490 x 490 = 460 and the thumb
    // ends at 500.
    for (const Case c : {Case{2500, 0, 0, 100}, Case{2500, 1000, 200, 100}, Case{2500, 2000, 400, 100},
                         Case{25000, 24500, 460, 40} /* enlarged, flush at the end */, Case{0, 0, 0, 500},
                         Case{300, 0, 0, 500} /* shorter than the frame: full thumb */}) {
        const double p = ScrollbarLayout::barPosition(500, c.offset, c.content);
        const double s = ScrollbarLayout::barSize(500, 500, c.content);
        const auto t = pieces.layout(p, s, 500);
        EXPECT_DOUBLE_EQ(t.position, c.wantPosition) << c.content << " at " << c.offset;
        EXPECT_DOUBLE_EQ(t.size, c.wantSize) << c.content << " at " << c.offset;
        EXPECT_DOUBLE_EQ(t.start[4] + t.length[4], t.position + t.size) << "the pieces end to end fill the thumb";
        // Empty content would lead to 0 / 0 if the helpers did not return early for it.
        EXPECT_FALSE(std::isnan(t.position) || std::isnan(t.size));
    }
    // The stretches share what the fixed pieces leave: (100 - 40) / 2 = 30 each.
    const auto t = pieces.layout(0, 100, 500);
    EXPECT_EQ(t.start, (std::array<double, 5>{0, 10, 40, 60, 90}));
    EXPECT_EQ(t.length, (std::array<double, 5>{10, 30, 20, 30, 10}));

    struct Drag {
        double t, barOffset, content, want;
    };
    // The first drag gives (300 - 50) / 500 x 2500 = 1250. The second would give 2750 and stops at
    // 2500 - 500 = 2000, the third would be negative and stops at 0.
    for (const Drag d : {Drag{300, 50, 2500, 1250}, Drag{600, 50, 2500, 2000}, Drag{-100, 50, 2500, 0},
                         Drag{300, 50, 0, 0}, Drag{300, 50, 300, 0} /* shorter than the frame */}) {
        EXPECT_DOUBLE_EQ(ScrollbarLayout::offsetForTouch(d.t, d.barOffset, 500, d.content, 500), d.want) << d.t;
    }
    EXPECT_EQ(ScrollbarLayout::offsetForTouch(10, 0, 0, 2500, 500), 0) << "a bar of no length scrolls nothing";
}

}  // namespace
}  // namespace nw::app
