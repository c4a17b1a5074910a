// The value steppers' arithmetic, kept apart from the widgets: which third a
// touch is in, the step of each repeat tick (the accelerating hold), the
// slide's per-event delta and the accessibility step. Any thread (pure).
#pragma once

#include <cstdint>

namespace nw::app::stepper {

// 0 left (steps down), 1 middle, 2 right (steps up); a negative x counts as 2.
int touchedAreaOfPoint(double x, double width);

// The step size of repeat tick `count` (1 at touch-down, ticks every 0.1 s)
// over a range of `range` = maximum - minimum; 0 for a tick that changes nothing.
std::int64_t repeatStep(std::int64_t count, std::int64_t range);

// A tick below this count lifts as one tap step (lifted before the 4th tick).
constexpr std::int64_t kTapStepBelowCount = 5;
constexpr double kRepeatInterval = 0.1;

// Travel beyond which a touch becomes a slide, per device class.
constexpr double slideThreshold(bool phone) { return phone ? 10.0 : 20.0; }
// Values per point of slide: the whole range over 1000 (tablet) or 500 (phone) points.
double slideRate(std::int64_t minimum, std::int64_t maximum, bool phone);
// Right and up increase; each axis's term is truncated towards zero on its own.
std::int64_t slideDelta(double rate, double dx, double dyUp);

// (max - min) / 50 for ranges of 50 or more, else 1.
std::int64_t accessibilityStep(std::int64_t minimum, std::int64_t maximum);

}  // namespace nw::app::stepper
