// The triangle LFO the modulated delays share: a 23-bit phase advanced every
// fourth frame, three tap offsets (integer part and fraction) held for the
// next four frames. Render thread.
#pragma once

#include <cstdint>

namespace keff::vx30 {

struct TriangleLfo {
    uint32_t phase = 0;
    uint32_t counter = 0;
    int32_t increment = 0;
    float depth[3] {};
    uint32_t offset[3] {};  // phase offsets of taps B and C (A's is 0)
    int tapInt[3] {};
    float tapFrac[3] {};

    void Clear() {
        phase = counter = 0;
        for (int i = 0; i < 3; ++i) {
            tapInt[i] = 0;
            tapFrac[i] = 0.0f;
        }
    }
    static uint32_t Tri(uint32_t p) {
        p &= 0x7FFFFF;
        return (p & 0x400000) ? 0x7FFFFF - p : p;
    }
    // Once per frame, before the taps are read.
    void Step() {
        if (counter == 0) {
            phase = (phase + static_cast<uint32_t>(increment)) & 0x7FFFFF;
            for (int i = 0; i < 3; ++i) {
                const float t = depth[i] * static_cast<float>(Tri(phase - offset[i]));
                tapInt[i] = static_cast<int>(t);
                tapFrac[i] = t - static_cast<float>(tapInt[i]);
            }
        }
        counter = (counter + 1) & 3;
    }
};

}  // namespace keff::vx30
