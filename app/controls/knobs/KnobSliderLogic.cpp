/*
 * Converts between positions and values for the knob and slider using plain arithmetic, with no
 * stored state beyond the track's own ends.
 */
#include "app/controls/knobs/KnobSliderLogic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nw::app {

double clampUnit(double value) { return std::clamp(value, 0.0, 1.0); }

double KnobGeometry::circularValue(double x, double y, double w, double h, double current) {
    // With y growing downwards, atan2 angles run clockwise from the right. A touch straight right
    // is 0, so p is 230 and the value 230/280; straight below is 90, so p is 320, inside the gap.
    double a = std::atan2(y - h / 2, x - w / 2) * 180.0 / std::numbers::pi;
    if (a < 0) a += 360;
    double p = a - kZeroMark;
    if (a < kZeroMark) p += 360;
    if (p > kSweep) return current < 0.5 ? 0.0 : 1.0;
    return p / kSweep;
}

double KnobGeometry::linearDelta(double previousY, double y, bool phone) {
    return (previousY - y) / (phone ? 100.0 : 200.0);
}

double SliderTrack::valueForPoint(double c) const {
    const double travel = validPointMax - validPointMin;
    if (travel == 0) return 0;
    const double v = (c - validPointMin) / travel;
    return vertical ? 1 - v : v;
}

double SliderTrack::centreForValue(double value) const {
    const double travel = validPointMax - validPointMin;
    const double c = vertical ? validPointMin + (1 - value) * travel : validPointMin + value * travel;
    // A knob longer than the view puts validPointMin above validPointMax, and std::clamp needs its
    // bounds in order.
    return std::clamp(c, std::min(validPointMin, validPointMax), std::max(validPointMin, validPointMax));
}

}  // namespace nw::app
