// Constant tables of the reverb calculator, also used by the variation
// block's reverbs, delays and reflections. Read-only; any thread.
#pragma once

#include <cstdint>

namespace keff::vx30 {

struct RevPair {
    uint16_t feedback;  // comb feedback word (two taps of word / 512)
    uint16_t input;     // comb input word
};
struct RevTap {
    uint16_t tap;     // 0.01 ms
    uint16_t length;  // 0.01 ms
};
struct RevAllpass {
    uint16_t time;  // 0.01 ms
    uint16_t g;
};

extern const uint8_t kRevTimeByte[70];
extern const uint8_t kRevCombOffset[4][4];
extern const RevPair kRevPairs[256];
extern const RevTap kRevCombRows[4][4];
extern const uint8_t kRevDiffusionByte[11];
extern const uint16_t kRevSpread[4];
extern const RevAllpass kRevAllpassRows[8][4];
// Balance curve E: 0 to 512 over 0..64, then 512 up to index 128.
extern const int16_t kBalanceTable[129];
extern const uint8_t kRoomOffset[119];
extern const uint16_t kRoomDimTime[135];

}  // namespace keff::vx30
