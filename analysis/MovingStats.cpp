/*
 * Updates a sliding sum and squared deviations from the value entering and the one leaving,
 * without rescanning the window.
 */
#include "analysis/MovingStats.h"

#include <cmath>

namespace Numeric {

float MovingAverageSD::push(float x) {
    const float n = static_cast<float>(length_);
    const float old = window_.pushPop(x);
    const float s1 = sum_ + (x - old);
    // From an all-zero window, pushing 1 gives 1 - 1/20 = 0.95.
    const float q1 = squares_ + x * x - old * old + (sum_ * sum_ - s1 * s1) / n;
    sum_ = s1;
    squares_ = q1;
    // A window without spread would divide by zero; rounding can even push the sum below it.
    if (q1 <= 0.0f) {
        squares_ = 0.0f;
        return 0.0f;
    }
    return (x - s1 / n) / std::sqrt(q1 / n);
}

void MovingAverageSD::reset() {
    sum_ = 0.0f;
    squares_ = 0.0f;
    window_ = FloatRing(kLength);
}

}  // namespace Numeric
