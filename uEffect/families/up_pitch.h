// The pitch module's two steering routines, shared by its pitch and detune
// kinds. Pure functions of their arguments (and the Prm's variant).
#pragma once

#include <cstdint>

#include "uEffect/frame/up_frame.h"

namespace keff::up {

// The window increment of a voice at `pitch` (semitones, 64 = none) and
// `fine` (cents, 64 = none): variant 0 reads its step tables, the others
// interpolate between base and slope tables by the fine ratio.
int16_t PitchIncrement(const Prm* p, int pitch, int fine);

// The three direction words of a voice: zero when `guard` lies outside 32..96
// or the voice does not move, else 0x3000, 0x3000 and 0xC000 (down) or 0x4000.
void PitchDirection(int pitch, int fine, int guard, int16_t out[3]);

}  // namespace keff::up
