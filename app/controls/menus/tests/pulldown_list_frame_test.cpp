// The pull-down list's frame (down or up, by the room and the row count),
// without widgets.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/menus/PulldownListFrame.h"

namespace nw::app {
namespace {

TEST(PulldownListFrame, OpensDownOrUpByTheRoomAndTheRowCount) {
    struct Case {
        const char* what;
        bool phone, down;
        QPointF at;
        double menuW, background;
        int rows;
        QRectF want;
    };
    // Rows are 40 high, or 32 on a phone, so 5 rows need 200 and 3 phone rows 96. Downward the
    // list starts at the menu's lower edge, 300 + 40 = 340, and 20 rows are cut from 800 to 768 -
    // 340 - 20 = 408. Upward, 5 rows end at 96 + 200 = 296, 4 above the menu, while 20 rows start
    // at 16 and end at 300. A menu 40 wide still gets a list 60 wide.
    for (const Case& c : {
             Case{"5 down", false, true, {100, 300}, 200, 768, 5, {100, 340, 200, 200}},
             Case{"5 up", false, false, {100, 300}, 200, 768, 5, {100, 96, 200, 200}},
             Case{"20 down fills the room", false, true, {100, 300}, 200, 768, 20, {100, 340, 200, 408}},
             Case{"20 up fills the room", false, false, {100, 300}, 200, 768, 20, {100, 16, 200, 284}},
             Case{"narrow menu", false, true, {100, 300}, 40, 768, 5, {100, 340, 60, 200}},
             Case{"phone 3 down", true, true, {50, 100}, 100, 320, 3, {50, 140, 100, 96}},
             Case{"phone 3 up touches the menu", true, false, {50, 200}, 100, 320, 3, {50, 104, 100, 96}},
             Case{"no rows", false, true, {100, 300}, 200, 768, 0, {100, 340, 200, 0}},
         }) {
        PulldownListFrame f;
        f.menuOnScreen = c.at;
        f.menuWidth = c.menuW;
        f.menuHeight = c.phone ? 40 : 40;
        f.backgroundHeight = c.background;
        f.rowCount = c.rows;
        f.phone = c.phone;
        f.pullingDown = c.down;
        EXPECT_EQ(f.frame(), c.want) << c.what;
    }
}

}  // namespace
}  // namespace nw::app
