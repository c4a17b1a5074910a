/*
 * Plain arithmetic on the arguments with no stored state, so the caller has to hold the tick count
 * and the slide's origin between calls.
 */
#include "app/controls/steppers/ParameterIncDecLogic.h"

#include <cmath>

namespace nw::app::stepper {

int touchedAreaOfPoint(double x, double width) {
    if (x >= 0 && x < width / 3) return 0;
    if (x >= width / 3 && x < 2 * width / 3) return 1;
    return 2;
}

std::int64_t repeatStep(std::int64_t n, std::int64_t r) {
    if (n <= 0) return 0;
    if (n == 5 || n == 9 || n == 12 || (n >= 14 && n <= 19)) return 1;
    // The limit keeps the step at 1 where r / 100 would round down to 0; a range of 999 steps by 9
    // here and by 19 from tick 30.
    if (n >= 20 && n <= 29) return r <= 100 ? 1 : r / 100;
    if (n >= 30) return r <= 50 ? 1 : r / 50;
    return 0;  // 1-4, 6-8, 10, 11, 13
}

double slideRate(std::int64_t minimum, std::int64_t maximum, bool phone) {
    return static_cast<double>(maximum - minimum) / (phone ? 500.0 : 1000.0);
}

std::int64_t slideDelta(double rate, double dx, double dyUp) {
    return static_cast<std::int64_t>(std::trunc(rate * dx)) + static_cast<std::int64_t>(std::trunc(rate * dyUp));
}

std::int64_t accessibilityStep(std::int64_t minimum, std::int64_t maximum) {
    const std::int64_t range = maximum - minimum;
    return range >= 50 ? range / 50 : 1;
}

}  // namespace nw::app::stepper
