// Where the floating half-transparent picture of a dragged cell sits, and
// the song view's drop marker it turns into. Points in the coordinates of
// the main screen's background. Plain values for the main thread's drawing.
#pragma once

namespace nw::mainscreen::drag {

inline constexpr double kDragPictureAlpha = 0.5;
inline constexpr double kDragAnimationSeconds = 0.3;
inline constexpr double kDropMarkerWidth = 4;

struct DragPoint {
    double x = 0, y = 0;
    bool operator==(const DragPoint&) const = default;
};
struct DragRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DragRect&) const = default;
    bool contains(DragPoint p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// A new picture: the button's size, centred on the point.
DragRect pictureFrameAtPoint(double width, double height, DragPoint point);

// The picture during a move, keeping its size. A section (on the strip or
// over the song view) is centred across on the finger and, inside the
// target's frame, aligned with its top, outside centred down on the finger;
// a part is centred down on the finger and, inside the part strip, aligned
// with its left edge, outside centred across on the finger.
DragRect sectionPictureFrame(double width, double height, DragPoint finger, bool inside, double targetTop);
DragRect trackPictureFrame(double width, double height, DragPoint finger, bool inside, double stripLeft);

// Over the song view the section's picture becomes a drop marker 4 points
// wide and as tall as the song view, and back to the button outside.
struct DropMarkerScale {
    double across = 1, down = 1;
    bool operator==(const DropMarkerScale&) const = default;
};
enum class DropMarkerChange {
    None,
    ToMarker,  // scale to the marker; on completion a solid white bar, alpha 1, no image
    ToButton,  // reset the scale
};
struct DropMarkerStep {
    DropMarkerChange change = DropMarkerChange::None;
    DropMarkerScale scale;       // the scale to animate to (for a change)
    bool restoreImage = false;   // outside over a bar: the kept image back, clear background, alpha 0.5
};
DropMarkerStep dropMarkerStep(bool inside, double pictureWidth, bool pictureShowsImage, double buttonWidth,
                              double buttonHeight, double songViewHeight);

}  // namespace nw::mainscreen::drag
