// 10 log10(m + 1) over an array of non-negative magnitudes, as the semitone
// spectrum takes it of every bin of every frame: the analysis's largest use
// of a logarithm. One call per bin to the C library's log10f was a tenth of
// nw-chords' time; this form has no call and no branch, so it runs eight
// bins at a time, within a few units in the last place of log10f.
//
// Threads: any; it keeps no state.
#pragma once

namespace Hpcp {

// out[i] = 10 log10(in[i] + 1) for finite in[i] >= 0.
void decibelsOfMagnitudes(const float* in, float* out, int n);

}  // namespace Hpcp
