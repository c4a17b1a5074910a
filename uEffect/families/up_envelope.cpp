/*
 * Clamps an attack or release step to its table and writes the words made from that coefficient
 * through the host.
 */
#include "uEffect/families/up_envelope.h"

namespace keff::up {

const uint16_t AttackCoefTable[20] = {32033, 32398, 32521, 32582, 32619, 32644, 32662, 32675, 32685, 32693,
                                      32706, 32714, 32721, 32726, 32730, 32735, 32739, 32743, 32746, 32749};
const uint16_t ReleaseCoefTable[16] = {32609, 32662, 32704, 32723, 32733, 32739, 32744, 32747,
                                       32749, 32752, 32754, 32757, 32759, 32761, 32763, 32766};

void up_WriteAttack(Prm* p, int a, const uint16_t slots[3]) {
    a = a < 0 ? 0 : a > 19 ? 19 : a;
    // Each half takes half of what the coefficient lacks to 32768: step 0 gives (32768 - 32033) >>
    // 1 = 367.
    const auto half = static_cast<int16_t>((32768 - AttackCoefTable[a]) >> 1);
    const int16_t w[3] = {half, half, static_cast<int16_t>(AttackCoefTable[a])};
    p->WriteCoefficients(p, 3, w, slots);
}

void up_WriteRelease(Prm* p, int r, const uint16_t slots[4]) {
    r = r < 0 ? 0 : r > 15 ? 15 : r;
    const auto v = static_cast<int16_t>(ReleaseCoefTable[r]);
    // The third word is the complement: step 15 gives 32768 - 32766 = 2.
    const int16_t w[4] = {v, v, static_cast<int16_t>(32768 - ReleaseCoefTable[r]), 0};
    p->WriteCoefficients(p, 4, w, slots);
}

}  // namespace keff::up
