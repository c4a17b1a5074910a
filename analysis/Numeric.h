// Small numeric routines shared by the analysis engine: median by selection,
// the log of a normal density, and reduction of an index into a ring.
// Pure functions; any thread.
#pragma once

#include <cstddef>

namespace Numeric {

// The value sorting would put at position n / 2 (for an even count the upper
// of the two middle values). Reorders the array in place; n must be >= 1.
template <typename T>
T median(T* values, int n);

// -0.5 z^2 - ln(deviation) - 0.918685 with z = (x - mean) / deviation. The
// constant is slightly off 0.5 ln(2 pi); the tempo tables were tuned with it.
float log_normal(float x, float mean, float deviation);

}  // namespace Numeric

// value reduced into 0 .. length - 1 by whole lengths; length must be > 0.
int wrapIndex(int value, int length);
