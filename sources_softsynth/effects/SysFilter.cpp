/*
 * Runs recursive filter sections sample by sample, with the history kept in members so that
 * consecutive blocks join without a seam.
 */
#include "sources_softsynth/effects/SysFilter.h"

namespace keff::vx30 {

void CSysFilter1F::Process(float* out, const float* in, int n) {
    float px = x1, py = y1;
    for (int i = 0; i < n; ++i) {
        const float x = in[i];
        const float y = b0 * x + b1 * px + a1 * py;
        px = x;
        py = y;
        out[i] = y;
    }
    x1 = px;
    y1 = py;
}

void CSysFilter2F::Process(float* out, const float* in, int n) {
    for (int i = 0; i < n; ++i) {
        // The input is read before out[i] is written, so out may equal in here too.
        const float x = in[i];
        const float y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
}

}  // namespace keff::vx30
