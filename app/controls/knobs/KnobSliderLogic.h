// The knob's angle and the slider's value mapping, kept apart from the
// widgets. Any thread (pure).
#pragma once

namespace nw::app {

// The knob turns through 280 degrees; its zero mark sits 130 degrees clockwise
// from the right-hand horizontal (lower left), leaving an 80-degree gap at the
// bottom between the ends.
struct KnobGeometry {
    static constexpr double kSweep = 280.0;
    static constexpr double kZeroMark = 130.0;
    // Degrees of rotation for a value (positive clockwise): -140 at 0, +140 at 1.
    static double rotationForValue(double value) { return (value - 0.5) * kSweep; }
    // The value a circular drag at (x, y) in a w x h view gives; in the gap the
    // knob goes to the end it was nearer (0 below a current 0.5, else 1).
    static double circularValue(double x, double y, double w, double h, double current);
    // The change of a linear drag from previousY to y (up increases): the whole
    // range over 200 points on a tablet, 100 on a phone.
    static double linearDelta(double previousY, double y, bool phone);
};

// A slider's track: the knob centre's coordinates at value 0 and 1 along the
// axis (x, or y for a vertical slider, whose value 1 is at the top).
struct SliderTrack {
    double validPointMin = 0;
    double validPointMax = 0;
    bool vertical = false;
    // Unclamped; a track with no travel (knob as long as the view) gives 0.
    double valueForPoint(double coordinate) const;
    // The knob centre for a value, clamped to the track.
    double centreForValue(double value) const;
};

double clampUnit(double value);

}  // namespace nw::app
