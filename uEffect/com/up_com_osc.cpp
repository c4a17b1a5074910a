// Oscillator rate codes (64 codes per octave) and the oscillator word fields.
#include <cstdint>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"

namespace keff::up {

// Finds octave e by walking the edges, then adds the scaled position inside it. Each multiplier
// brings its own edge to 127, so the codes run on across an octave change: just below kEdge[0] the
// code is 126, and at it 64 + 63 = 127. For x = 1.0, e is 2 and the code is 128 + 95 = 223.
uint16_t up_LfoRateCode(float x) {
    static constexpr float kMultiplier[15] = {380.43573f,  190.21786f,  95.10893f,   47.554466f, 23.777233f,
                                              11.888617f,  5.9443083f,  2.9721541f,  1.4860771f, 0.74303854f,
                                              0.37151927f, 0.18575963f, 0.09287982f, 0.04643991f, 0.023219954f};
    static constexpr float kEdge[15] = {0.333827734f, 0.667655468f, 1.335310936f, 2.670621872f, 5.341243744f,
                                        10.68248749f, 21.36497498f, 42.72994995f, 85.4598999f,  170.9197998f,
                                        341.8395996f, 683.6791992f, 1367.358398f, 2734.716797f, 5469.433594f};
    // Written as a negated test so that NaN becomes 0 along with negative input.
    if (!(x >= 0.0f)) x = 0.0f;
    // Also bounds the loop below, which has no end test of its own.
    if (x >= kEdge[14]) return 1023;
    int e = 0;
    while (x >= kEdge[e]) ++e;
    return static_cast<uint16_t>(64 * e + static_cast<int>(x * kMultiplier[e]));
}

uint16_t up_SyncLfoRateCode(uint16_t tempo, int note) {
    if (note < 0) note = 0;
    if (note > 29) note = 29;
    // Tempo 1200 with note 11 (480 ticks) gives 2.0, hence code 192 + 95 = 287.
    return up_LfoRateCode(static_cast<float>(tempo) * 8.0f / NoteTicks[note] / 10.0f);
}

void EditOscillatorWord(int field, int value, int shift, uint16_t w[2]) {
    switch (field) {
    case 0:
        w[0] = static_cast<uint16_t>((w[0] & ~0x0400u) | (value != 0 ? 0x0400u : 0u));
        break;
    case 1: {
        const int v = value < 0 ? 0 : value > 127 ? 127 : value;
        const uint16_t d = RateCodeTable[v];
        uint16_t code;
        // From index 4 up the codes are 64 or more, where one doubling is 64 codes. The smaller
        // ones, 0 to 48, lie in the linear part, so they are shifted as plain numbers and encoded
        // again: 48 with shift 3 is 384, which becomes 0xC0 | 32 = 224.
        if (v >= 4) {
            code = static_cast<uint16_t>(d + 64 * shift);
        } else {
            const auto e = static_cast<uint16_t>(d << shift);
            if (e < 128) code = e;
            else if (e <= 0xFF) code = static_cast<uint16_t>(0x80 | ((e >> 1) & 0x3F));
            else if (e <= 0x1FF) code = static_cast<uint16_t>(0xC0 | ((e >> 2) & 0x3F));
            else if (e <= 0x3FF) code = static_cast<uint16_t>(0x100 | ((e >> 3) & 0x3F));
            else code = static_cast<uint16_t>(0x140 | ((e >> 4) & 0x3F));
        }
        w[0] = static_cast<uint16_t>((w[0] & ~0x03FFu) | (code & 0x03FFu));
        break;
    }
    case 2:
        w[1] = static_cast<uint16_t>((w[1] & 0x7FFFu) | (value != 0 ? 0x8000u : 0u));
        break;
    case 3: {
        // Out-of-range values on either side become 6, not the nearest end.
        const unsigned m = value < 0 || value > 6 ? 6u : static_cast<unsigned>(value);
        w[1] = static_cast<uint16_t>((w[1] & ~0x7000u) | (m << 12));
        break;
    }
    case 4: {
        const int v = value < 0 ? 0 : value > 127 ? 127 : value;
        w[1] = static_cast<uint16_t>((w[1] & ~0x0F00u) | (static_cast<unsigned>(PhaseCodeTable[v]) << 8));
        break;
    }
    case 5: {
        const unsigned v = value < 0 ? 0u : value > 255 ? 255u : static_cast<unsigned>(value);
        w[1] = static_cast<uint16_t>((w[1] & ~0x00FFu) | v);
        break;
    }
    default:
        break;
    }
}

}  // namespace keff::up
