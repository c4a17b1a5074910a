// An integer range shown on a control that runs from 0 to 1: the position of
// a value and the value of a position. Any thread (pure).
#pragma once

#include <cstdint>

namespace nw::panels {

struct ValueScale {
    std::int64_t minimum = 0;
    std::int64_t maximum = 127;

    // The value clamped into the range.
    std::int64_t clamp(std::int64_t value) const;
    // 0 at the minimum, 1 at the maximum; a value outside clamps first; an
    // empty range (minimum == maximum) gives 0.
    double positionOfValue(std::int64_t value) const;
    // The nearest value of a position (clamped to 0..1 first).
    std::int64_t valueOfPosition(double position) const;
};

}  // namespace nw::panels
