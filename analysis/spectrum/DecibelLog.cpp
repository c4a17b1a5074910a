#include "analysis/spectrum/DecibelLog.h"

#include <bit>
#include <cstdint>

namespace Hpcp {

// Chosen at load time: eight lanes where the processor has AVX2.
__attribute__((target_clones("avx2", "default")))
void decibelsOfMagnitudes(const float* in, float* out, int n) {
    // x = 2^e f with f in [sqrt(1/2), sqrt(2)); ln f = 2 atanh(s) with
    // s = (f - 1) / (f + 1), |s| <= 0.1716, whose series to s^9 leaves an
    // error below 1e-9: far under a float's resolution.
    constexpr float kLn2 = 0.693147180559945f;
    constexpr float kTenOverLn10 = 4.34294481903252f;
    for (int i = 0; i < n; ++i) {
        const float x = in[i] + 1.0f;
        const auto bits = std::bit_cast<std::int32_t>(x);
        // A mantissa of sqrt(2) or more is halved, the exponent raised by one:
        // done on the bits, so that no branch stops the loop's lanes.
        const std::int32_t high = static_cast<std::int32_t>((bits & 0x007fffff) > 0x003504f3);
        const std::int32_t e = ((bits >> 23) & 0xff) - 127 + high;
        const float f = std::bit_cast<float>((bits & 0x007fffff) | ((127 - high) << 23));
        const float s = (f - 1.0f) / (f + 1.0f);
        const float s2 = s * s;
        const float series = 1.0f + s2 * (1.0f / 3 + s2 * (1.0f / 5 + s2 * (1.0f / 7 + s2 * (1.0f / 9))));
        out[i] = kTenOverLn10 * (static_cast<float>(e) * kLn2 + 2.0f * s * series);
    }
}

}  // namespace Hpcp
