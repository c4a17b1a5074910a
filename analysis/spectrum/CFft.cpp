#include "analysis/spectrum/CFft.h"

#include "platform/dsp/Vector.h"

#include <algorithm>

namespace {

std::size_t floorLog2(std::size_t n) {
    std::size_t bits = 0;
    while (n > 1) {
        n >>= 1;
        ++bits;
    }
    return bits;
}

}  // namespace

CFft::CFft(std::size_t n)
    : size_(n), window_(n, 0.0f), work_(2 * n, 0.0f), split_(n, 0.0f), log2Size_(floorLog2(n)),
      setup_(nw::dsp::createFftSetup(log2Size_)) {}

CFft::~CFft() { nw::dsp::destroyFftSetup(setup_); }

int CFft::setWindow(std::size_t length, int type) {
    length = std::min(length, size_);
    switch (type) {
        case kHamming: nw::dsp::hammingWindow(window_.data(), length); return 0;
        case kHann: nw::dsp::hannWindow(window_.data(), length); return 0;
        case kBlackman: nw::dsp::blackmanWindow(window_.data(), length); return 0;
        default: return -1;
    }
}

void CFft::fillFrame(const float* input, std::size_t count, std::size_t stride) {
    const std::size_t n = size_;
    if (stride == 0) stride = 1;
    // Gathered and windowed in one pass; padding past the input is zero, as
    // zero times the window would give.
    float* w = work_.data();
    const float* win = window_.data();
    std::size_t i = 0;
    if (n * stride > count) {
        for (; i < n && i * stride < count; ++i) w[i] = input[i * stride] * win[i];
        std::fill(w + i, w + n, 0.0f);
    } else if (stride == 4) {
        // The semitone spectrum's frames, every fourth sample: a known
        // stride lets the compiler vectorise the gather.
        for (; i < n; ++i) w[i] = input[i * 4] * win[i];
    } else if (stride == 1) {
        for (; i < n; ++i) w[i] = input[i] * win[i];
    } else {
        for (; i < n; ++i) w[i] = input[i * stride] * win[i];
    }
}

void CFft::transform(const float* input, std::size_t count, int direction, std::size_t stride) {
    const std::size_t n = size_;
    fillFrame(input, count, stride);
    const nw::dsp::SplitComplex split{split_.data(), split_.data() + n / 2};
    nw::dsp::interleavedToSplit(work_.data(), split, n / 2);
    // A transform of fewer than two samples has no setup and leaves the
    // packed frame as it is.
    if (setup_)
        nw::dsp::fftRealInPlace(setup_, split, log2Size_,
                                direction == -1 ? nw::dsp::FftDirection::Forward : nw::dsp::FftDirection::Inverse);
}

void CFft::magnitude(float* output, const float* input, std::size_t count, int direction, std::size_t stride) {
    // A forward transform covering the whole frame goes straight to magnitudes.
    if (direction == -1 && setup_ && (std::size_t{1} << log2Size_) == size_) {
        fillFrame(input, count, stride);
        nw::dsp::fftRealForwardMagnitude(setup_, work_.data(), output);
        return;
    }
    transform(input, count, direction, stride);
    const std::size_t half = size_ / 2;
    nw::dsp::complexMagnitude({split_.data(), split_.data() + half}, output, half);
}
