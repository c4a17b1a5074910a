/*
 * Tallies reported bar lines by beat index modulo 4 until flush() emits one regular grid, and
 * separately low-pass filters samples.
 */
#include "analysis/engine/BarlineProcessor.h"

#include <algorithm>

namespace harva {

int BarlineProcessor::onBarlineDelegate(t_barline barline, double /*weight*/, void* processor) {
    auto& p = *static_cast<BarlineProcessor*>(processor);
    if (barline.beat_index < 0) return 0;
    ++p.votes[static_cast<std::size_t>(barline.beat_index % 4)];
    p.highest = std::max(p.highest, barline.beat_index);
    return 0;
}

// Ties go to the lowest phase. The bound is exclusive: phase 1 with highest 9 sends 1 and 5.
void BarlineProcessor::flush() const {
    const int phase = static_cast<int>(std::max_element(votes.begin(), votes.end()) - votes.begin());
    for (int k = 0; phase + 4 * k < highest; ++k)
        if (callback) callback(t_barline{phase + 4 * k, k}, 1.0, userData);
}

void InputFilter::process(const float* in, float* out, int count) {
    for (int n = 0; n < count; ++n) {
        const float v = in[n];
        float s = b[0] * v;
        s += b[1] * x[0];
        s += b[2] * x[1];
        s += b[3] * x[2];
        s += b[4] * x[3];
        s -= a[1] * y[0];
        s -= a[2] * y[1];
        s -= a[3] * y[2];
        s -= a[4] * y[3];
        // History shifts oldest first, so no value is overwritten before it moves; in and out may
        // be the same buffer.
        x[3] = x[2];
        x[2] = x[1];
        x[1] = x[0];
        x[0] = v;
        y[3] = y[2];
        y[2] = y[1];
        y[1] = y[0];
        y[0] = s;
        out[n] = s;
    }
}

}  // namespace harva
