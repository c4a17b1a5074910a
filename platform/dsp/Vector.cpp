#include <algorithm>
#include "platform/dsp/Vector.h"

#include <cmath>
#include <numbers>

namespace nw::dsp {
namespace {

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
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? a[i] : t;
}

void maximumWithIndex(const float* a, std::size_t n, float* value, std::size_t* index) {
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
    // Tap by tap across all positions, so the inner loop vectorises; each
    // out[j] still sums its products in tap order, as a plain loop would.
    float* __restrict o = out;
    std::fill(o, o + n, 0.0f);
    for (std::size_t p = 0; p < kernelLength; ++p) {
        const float k = kernel[p];
        const float* __restrict ap = a + p;
        for (std::size_t j = 0; j < n; ++j) o[j] += ap[j] * k;
    }
}

float dot(const float* a, const float* b, std::size_t n) {
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

}  // namespace nw::dsp
