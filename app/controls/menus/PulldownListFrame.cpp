/*
 * Fits the list into the room above or below the menu, shrinking it to its rows when they need
 * less.
 */
#include "app/controls/menus/PulldownListFrame.h"

#include <algorithm>

namespace nw::app {

QRectF PulldownListFrame::frame() const {
    const double margin = phone ? 10 : 20;
    const double gap = phone ? 0 : 4;
    const double content = rowHeight(phone) * static_cast<double>(std::max<std::int64_t>(rowCount, 0));
    double top, available;
    if (pullingDown) {
        top = menuOnScreen.y() + menuHeight;
        available = backgroundHeight - top - margin;
    } else {
        top = margin - gap;
        available = menuOnScreen.y() - top;
    }
    // Upwards on a tablet, with the menu at y 300 and 5 rows: top 16, available 284, content 200,
    // so top becomes 96 and the list ends at 296.
    double height = available;
    if (content < available) {
        height = content;
        // An upward list that fits ends `gap` above the menu.
        if (!pullingDown) top += available - content - gap;
    }
    return {menuOnScreen.x(), top, std::max(menuWidth, kMinimumWidth), height};
}

}  // namespace nw::app
