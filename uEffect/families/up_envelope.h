// Envelope words shared by the drive and dynamics modules: the compressor's
// attack and release coefficients, and the words they make.
#pragma once

#include <cstdint>

#include "uEffect/frame/up_frame.h"

namespace keff::up {

extern const uint16_t AttackCoefTable[20];
extern const uint16_t ReleaseCoefTable[16];
// The presence shape of the drive-delay and wah modules reads the same 16 words.
inline constexpr const uint16_t (&PresenceShapeTable)[16] = ReleaseCoefTable;

// Attack a: (32768 - coefficient) >> 1 twice, then the coefficient.
void up_WriteAttack(Prm* p, int a, const uint16_t slots[3]);
// Release r: the coefficient twice, 32768 minus it, 0.
void up_WriteRelease(Prm* p, int r, const uint16_t slots[4]);

}  // namespace keff::up
