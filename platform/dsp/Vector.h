// Analysis windows and the vector steps the analysis engine's spectrum and
// beat code is written in. Plain loops over caller-owned buffers: nothing
// here allocates, locks or keeps state, so any thread may call them.
#pragma once

#include <cstddef>

namespace nw::dsp {

// Periodic windows of length n (the denominator is n, not n - 1):
// Hamming 0.54 - 0.46 cos(2 pi i / n); Hann 0.5 (1 - cos(2 pi i / n));
// Blackman 0.42 - 0.5 cos(2 pi i / n) + 0.08 cos(4 pi i / n).
void hammingWindow(float* out, std::size_t n);
void hannWindow(float* out, std::size_t n);
void blackmanWindow(float* out, std::size_t n);

void multiply(const float* a, const float* b, float* out, std::size_t n);   // out = a * b
void add(const float* a, const float* b, float* out, std::size_t n);        // out = a + b
void subtract(const float* a, const float* b, float* out, std::size_t n);   // out = a - b
// out[i] = a[i] when a[i] >= threshold, else threshold.
void threshold(const float* a, float threshold, float* out, std::size_t n);
// The largest value and the index of its first occurrence; n must be above 0.
void maximumWithIndex(const float* a, std::size_t n, float* value, std::size_t* index);
// Correlation with a kernel: out[j] = sum_{p < kernelLength} a[j + p] * kernel[p]
// for j < n; `a` holds n + kernelLength - 1 values.
void correlate(const float* a, const float* kernel, std::size_t kernelLength, float* out, std::size_t n);
float dot(const float* a, const float* b, std::size_t n);

}  // namespace nw::dsp
