/*
 * Limits a parameter to its algorithm's range after adding any modulation.
 */
#include "sources_softsynth/effects/UpPrm.h"

namespace keff::vx30 {

int CUpPrm::Clamp(unsigned index, int16_t* value, int16_t modulation) const {
    if (ranges_ == nullptr || index > 15) return 0;
    const PrmRange r = ranges_[index];
    if (r.min == 0 && r.max == 0) return 0;
    int v = *value;
    if (hasControl_ && modulation != 0 && index == controlIndex_) {
        // For a range of 0 to 127 the span is 128: value 100 with modulation 64 becomes 164, then
        // 127.
        const int span = static_cast<int>(r.max) - r.min + 1;
        v = static_cast<int16_t>(v + modulation * span / 128);
    }
    if (v < r.min) v = r.min;
    if (v > r.max) v = r.max;
    *value = static_cast<int16_t>(v);
    return 1;
}

}  // namespace keff::vx30
