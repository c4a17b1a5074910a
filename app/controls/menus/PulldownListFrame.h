// Where a pull-down menu's list opens: below the menu (or above it) at the
// menu's on-screen position, as high as its rows when they fit, else as high
// as the room allows. Any thread (pure).
#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>

namespace nw::app {

struct PulldownListFrame {
    QPointF menuOnScreen;        // the menu's origin in the root's coordinates
    double menuWidth = 0, menuHeight = 0;
    double backgroundHeight = 0;  // the full-screen layer the list lies in
    std::int64_t rowCount = 0;
    bool phone = false;
    bool pullingDown = true;

    static constexpr double rowHeight(bool phone) { return phone ? 32 : 40; }
    static constexpr double kMinimumWidth = 60;
    QRectF frame() const;
};

}  // namespace nw::app
