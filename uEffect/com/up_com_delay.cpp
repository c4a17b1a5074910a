// Delay lengths by sample-rate band, and the tempo-synchronised delays.
#include <cstdint>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_assert.h"

namespace keff::up {

int up_RateBand(uint32_t rate) {
    if (rate <= 11025) return 0;
    if (rate <= 22050) return 1;
    if (rate <= 25000) return 2;
    if (rate <= 32000) return 3;
    if (rate <= 44100) return 4;
    if (rate <= 48000) return 5;
    return 6;
}

uint32_t up_CalDly100(uint32_t rate, uint32_t d) {
    static constexpr uint32_t k[kRateBands] = {7225, 14450, 16384, 20971, 28901, 31457, 32768};
    const uint32_t m = k[up_RateBand(rate)];
    const auto limit = static_cast<uint32_t>(4294967296.0f / static_cast<float>(m));
    UP_ASSERT(d <= limit, "0", "up_CalDly100");
    // 64 bits: in the two top bands the limit times k is exactly 2^32.
    return static_cast<uint32_t>((static_cast<uint64_t>(d) * m) >> 16);
}

uint32_t up_CalDly10(uint32_t rate, uint32_t d) {
    static constexpr uint32_t k[kRateBands] = {4515, 9031, 10240, 13107, 18063, 19660, 20480};
    const uint32_t m = k[up_RateBand(rate)];
    const auto limit = static_cast<uint32_t>(4294967296.0f / static_cast<float>(m));
    while (d > limit) d >>= 1;
    return static_cast<uint32_t>((static_cast<uint64_t>(d) * m) >> 12);
}

void up_CalTempoDelays(uint32_t rate, uint16_t tempo, uint32_t limit, int note, int a, int b, uint32_t out[3]) {
    if (tempo == 0) tempo = 1;
    if (note < 0) note = 0;
    if (note > 19) note = 19;
    auto q = static_cast<int32_t>((6000000.0 / tempo) * (static_cast<double>(NoteTwentyFourths[note]) / 24.0));
    const auto f = static_cast<int16_t>(a * 10 - 640);
    const auto g = static_cast<int16_t>(b * 10 - 640);
    auto length = [rate](int32_t sum) { return sum >= 1 ? up_CalDly10(rate, static_cast<uint32_t>(sum)) : 1u; };
    auto compute = [&] {
        out[0] = length(f + g + q);
        out[1] = length(q + g - f);
        out[2] = length(q + g);
    };
    compute();
    // Halving stops at q = 0: once the offsets alone reach the limit the
    // lengths are clamped instead of halving for ever.
    while ((out[0] >= limit || out[1] >= limit || out[2] >= limit) && q != 0) {
        q /= 2;
        compute();
    }
    const uint32_t top = limit > 1 ? limit - 1 : 1;
    for (int i = 0; i < 3; ++i)
        if (out[i] > top) out[i] = top;
}

}  // namespace keff::up
