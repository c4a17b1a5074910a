// The engine's one spectral front end: a windowed real FFT of a fixed
// power-of-two size giving a magnitude spectrum in the platform's packed
// scaling (output[k] = 2 |X[k]| for 1 <= k < n/2; output[0] carries both the
// zero-frequency and the half-rate value, 2 sqrt(X[0]^2 + X[n/2]^2)). The
// downstream thresholds are tuned to that factor of 2.
//
// Threads: one thread at a time per instance; a call allocates nothing.
#pragma once

#include "platform/dsp/Fft.h"

#include <cstddef>
#include <vector>

class CFft {
public:
    enum WindowType { kHamming = 0, kHann = 1, kBlackman = 2 };

    explicit CFft(std::size_t n);
    virtual ~CFft();
    CFft(const CFft&) = delete;
    CFft& operator=(const CFft&) = delete;

    std::size_t size() const { return size_; }
    // Fills the first `length` window entries (at most n); -1 for an unknown type.
    int setWindow(std::size_t length, int type);

    // Windows input[0], input[stride], ... (zero-padded past `count`) and
    // transforms it in place; direction -1 is forward, any other the inverse.
    void transform(const float* input, std::size_t count, int direction, std::size_t stride);
    // transform, then n/2 magnitudes into output.
    void magnitude(float* output, const float* input, std::size_t count, int direction, std::size_t stride);

    const float* window() const { return window_.data(); }

private:
    // The windowed, zero-padded frame into the first n values of work_.
    void fillFrame(const float* input, std::size_t count, std::size_t stride);

    std::size_t size_;
    std::vector<float> window_;
    std::vector<float> work_;   // 2n, the windowed frame in the first n
    std::vector<float> split_;  // n: real parts, then imaginary parts
    std::size_t log2Size_;      // floor(log2 n), so the transform covers all n samples
    nw::dsp::FftSetup* setup_;
};
