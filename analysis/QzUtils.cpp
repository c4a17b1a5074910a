/*
 * Turns offsets into ring positions and replaces the oldest float in place.
 */
#include "analysis/QzUtils.h"

#include "analysis/Numeric.h"

#include <cassert>

int RingCounter::operator()(int offset) const {
    assert(ctr >= 0);
    assert(ctr < len);
    return wrapIndex(ctr + offset, len);
}

float FloatRing::pushPop(float value) {
    // The slot after the newest is the oldest, so it is read before being overwritten.
    const float oldest = values_[static_cast<std::size_t>(counter_(1))];
    counter_.advance();
    values_[static_cast<std::size_t>(counter_(0))] = value;
    return oldest;
}
