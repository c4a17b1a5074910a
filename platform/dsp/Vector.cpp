/*
 * Fills analysis windows and does elementwise and summing arithmetic on float arrays. The three
 * windows share one loop that works in double and rounds to float only when storing, each
 * supplying its own cosine formula. The correlation handles most positions in blocks of 32 and the
 * rest with a scalar loop, both adding the products in the same order.
 */
#include <algorithm>
#include "platform/dsp/Vector.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace nw::dsp {
namespace {

// Calls `value` with phases from 0 up to but not including 2 pi; n = 4 gives 0, pi/2, pi and 3
// pi/2. With n = 0 the loop is not entered, so nothing is divided by zero.
template <typename F>
void fillWindow(float* out, std::size_t n, F value) {
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        out[i] = static_cast<float>(value(phase));
    }
}

}  // namespace

void hammingWindow(float* out, std::size_t n) {
    fillWindow(out, n, [](double p) { return 0.54 - 0.46 * std::cos(p); });
}

void hannWindow(float* out, std::size_t n) {
    fillWindow(out, n, [](double p) { return 0.5 * (1.0 - std::cos(p)); });
}

void blackmanWindow(float* out, std::size_t n) {
    fillWindow(out, n, [](double p) { return 0.42 - 0.5 * std::cos(p) + 0.08 * std::cos(2.0 * p); });
}

void multiply(const float* a, const float* b, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] * b[i];
}

void add(const float* a, const float* b, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

void subtract(const float* a, const float* b, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] - b[i];
}

void threshold(const float* a, float t, float* out, std::size_t n) {
    // A NaN fails the comparison and is therefore replaced by t.
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? a[i] : t;
}

void maximumWithIndex(const float* a, std::size_t n, float* value, std::size_t* index) {
    // The strict comparison below keeps the first of equal maxima: 1, -2, 3, 5, 5 gives index 3.
    // An empty input reports value 0 and index 0.
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (a[i] > a[best]) best = i;
    *value = n ? a[best] : 0.0f;
    *index = best;
}

// Chosen at load time: eight lanes where the processor has AVX2. No fused
// multiply-add is enabled, so both versions round alike.
__attribute__((target_clones("avx2", "default")))
void correlate(const float* a, const float* kernel, std::size_t kernelLength, float* out, std::size_t n) {
    // Thirty-two positions at a time are summed in registers over all taps,
    // so nothing is stored until a block is done; each out[j] still sums its
    // products in tap order, as a plain loop would.
    typedef float Lanes __attribute__((vector_size(32)));
    constexpr std::size_t kBlock = 32;
    std::size_t j = 0;
    // With n = 101 three blocks cover positions 0 to 95 and the scalar loop does the last five.
    // The furthest read is a[j + p + 31], at most a[n + kernelLength - 2], the last value the
    // caller provides.
    for (; j + kBlock <= n; j += kBlock) {
        Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
        for (std::size_t p = 0; p < kernelLength; ++p) {
            // One tap is applied to 32 neighbouring positions at once: lane i of s0 gathers a[j +
            // i + p] * k for out[j + i].
            const float k = kernel[p];
            const float* ap = a + j + p;
            Lanes x0, x1, x2, x3;
            // memcpy is used because a + j + p is in general not aligned to 32 bytes, which a
            // direct Lanes access would require.
            std::memcpy(&x0, ap, sizeof x0);
            std::memcpy(&x1, ap + 8, sizeof x1);
            std::memcpy(&x2, ap + 16, sizeof x2);
            std::memcpy(&x3, ap + 24, sizeof x3);
            s0 += x0 * k;
            s1 += x1 * k;
            s2 += x2 * k;
            s3 += x3 * k;
        }
        std::memcpy(out + j, &s0, sizeof s0);
        std::memcpy(out + j + 8, &s1, sizeof s1);
        std::memcpy(out + j + 16, &s2, sizeof s2);
        std::memcpy(out + j + 24, &s3, sizeof s3);
    }
    for (; j < n; ++j) {
        float s = 0.0f;
        for (std::size_t p = 0; p < kernelLength; ++p) s += a[j + p] * kernel[p];
        out[j] = s;
    }
}

// Adds in index order in single precision, so reordering the sum could change the last bits of the
// result.
float dot(const float* a, const float* b, std::size_t n) {
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

}  // namespace nw::dsp
