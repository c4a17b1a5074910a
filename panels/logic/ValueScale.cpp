/*
 * Converts between integers and control positions, clamping on the way in so that neither
 * direction leaves the range.
 */
#include "panels/logic/ValueScale.h"

#include <algorithm>
#include <cmath>

namespace nw::panels {

// Ordering the bounds first meets std::clamp's precondition, so a reversed range works too: from
// 10 down to 0, value 3 sits at position 0.7.
std::int64_t ValueScale::clamp(std::int64_t value) const {
    return std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
}

double ValueScale::positionOfValue(std::int64_t value) const {
    if (maximum == minimum) return 0;
    return static_cast<double>(clamp(value) - minimum) / static_cast<double>(maximum - minimum);
}

std::int64_t ValueScale::valueOfPosition(double position) const {
    const double p = std::clamp(position, 0.0, 1.0);
    return clamp(minimum + static_cast<std::int64_t>(std::lround(p * static_cast<double>(maximum - minimum))));
}

}  // namespace nw::panels
