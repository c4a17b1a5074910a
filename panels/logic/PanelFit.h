// How a panel drawn in tablet points fits the frame it is given: the title
// strip takes the device's title height, and below it each edge of a control
// moves by the ratio of the content heights (across, by the ratio of the
// widths). Every edge is rounded on its own, so frames that did not overlap in
// the drawing do not overlap at any size, and a frame inside the drawing stays
// inside the panel. Any thread (pure).
#pragma once

namespace nw::panels {

struct FitRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FitRect&) const = default;
};

struct PanelFit {
    // The drawing: its size and title strip, in tablet points.
    double designWidth = 1;
    double designHeight = 1;
    double designTitle = 0;
    // The frame it is shown in: its size and title strip, in points.
    double width = 1;
    double height = 1;
    double title = 0;

    int fitX(double x) const;
    int fitY(double y) const;
    FitRect place(const FitRect& design) const;
};

}  // namespace nw::panels
