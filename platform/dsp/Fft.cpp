/*
 * Runs real FFTs of power-of-two length through single-precision FFTW and converts between its n/2
 * + 1 bins and the packed split form of n/2 pairs. A setup owns one time buffer, one spectrum
 * buffer and a plan for each direction, made once and reused. Each transform copies its input into
 * those buffers, executes a plan and reads the result back out, so two calls on one setup at the
 * same time would overwrite each other's data. Creation and destruction share the planner lock,
 * while the transforms do not take it.
 */
#include "platform/dsp/Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace nw::dsp {

// FFTW keeps plans in a global planner that must not run on two threads at
// once; execution of a finished plan is thread-safe.
static std::mutex& plannerLock() {
    static std::mutex m;
    return m;
}

// The plans are bound to the addresses of `real` and `spectrum`, so neither buffer may be replaced
// or freed while a plan is still to be executed.
class FftSetup {
public:
    std::size_t log2n = 0;
    std::size_t n = 0;
    float* real = nullptr;            // n time samples
    fftwf_complex* spectrum = nullptr;  // n/2 + 1 bins
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

FftSetup* createFftSetup(std::size_t log2n) {
    // At least 1 gives one full split pair; at most 24 keeps n at 16777216 or below, which fits
    // the int FFTW takes.
    if (log2n == 0 || log2n > 24) return nullptr;
    std::lock_guard lock(plannerLock());
    auto* s = new (std::nothrow) FftSetup;
    if (!s) return nullptr;
    s->log2n = log2n;
    s->n = std::size_t{1} << log2n;
    s->real = fftwf_alloc_real(s->n);
    s->spectrum = fftwf_alloc_complex(s->n / 2 + 1);
    const int n = static_cast<int>(s->n);
    // If either buffer is missing both plans stay null, and the check below does the cleanup for
    // that case too.
    if (s->real && s->spectrum) {
        s->forward = fftwf_plan_dft_r2c_1d(n, s->real, s->spectrum, FFTW_ESTIMATE);
        s->inverse = fftwf_plan_dft_c2r_1d(n, s->spectrum, s->real, FFTW_ESTIMATE);
    }
    if (!s->forward || !s->inverse) {
        // The forward plan may exist when the inverse one failed, so each is tested on its own.
        if (s->forward) fftwf_destroy_plan(s->forward);
        if (s->inverse) fftwf_destroy_plan(s->inverse);
        fftwf_free(s->real);
        fftwf_free(s->spectrum);
        delete s;
        return nullptr;
    }
    return s;
}

void destroyFftSetup(FftSetup* s) {
    if (!s) return;
    std::lock_guard lock(plannerLock());
    fftwf_destroy_plan(s->forward);
    fftwf_destroy_plan(s->inverse);
    fftwf_free(s->real);
    fftwf_free(s->spectrum);
    delete s;
}

std::size_t fftLog2Size(const FftSetup* s) { return s ? s->log2n : 0; }

void interleavedToSplit(const float* in, SplitComplex out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        out.realp[k] = in[2 * k];
        out.imagp[k] = in[2 * k + 1];
    }
}

bool fftRealInPlace(FftSetup* s, SplitComplex data, std::size_t log2n, FftDirection direction) {
    if (!s || log2n != s->log2n) return false;
    const std::size_t half = s->n / 2;
    if (direction == FftDirection::Forward) {
        for (std::size_t k = 0; k < half; ++k) {
            s->real[2 * k] = data.realp[k];
            s->real[2 * k + 1] = data.imagp[k];
        }
        fftwf_execute(s->forward);
        // For real input bins 0 and n/2 have no imaginary part, so both fit in slot 0. With n = 2
        // and samples 3, 1 the bins are 4 and 2, stored as re 8 and im 4, and the loop below does
        // not run.
        data.realp[0] = 2.0f * s->spectrum[0][0];
        data.imagp[0] = 2.0f * s->spectrum[half][0];
        for (std::size_t k = 1; k < half; ++k) {
            data.realp[k] = 2.0f * s->spectrum[k][0];
            data.imagp[k] = 2.0f * s->spectrum[k][1];
        }
    } else {
        // The factor 2 is not divided out, and FFTW's inverse adds a factor n. The packed pair 8,
        // 4 from samples 3, 1 comes back as 12, 4, which is 2 * n = 4 times the input.
        s->spectrum[0][0] = data.realp[0];
        s->spectrum[0][1] = 0.0f;
        s->spectrum[half][0] = data.imagp[0];
        s->spectrum[half][1] = 0.0f;
        for (std::size_t k = 1; k < half; ++k) {
            s->spectrum[k][0] = data.realp[k];
            s->spectrum[k][1] = data.imagp[k];
        }
        // FFTW's complex-to-real transform may overwrite its input, so the spectrum has to be
        // filled anew before each execution.
        fftwf_execute(s->inverse);
        for (std::size_t k = 0; k < half; ++k) {
            data.realp[k] = s->real[2 * k];
            data.imagp[k] = s->real[2 * k + 1];
        }
    }
    return true;
}

void complexMagnitude(SplitComplex in, float* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[k] = std::sqrt(in.realp[k] * in.realp[k] + in.imagp[k] * in.imagp[k]);
}

bool fftRealForwardMagnitude(FftSetup* s, const float* samples, float* out) {
    if (!s) return false;
    const std::size_t half = s->n / 2;
    // Reads n floats. Plain sample order is already what the forward branch above rebuilds from
    // its split pairs.
    std::copy(samples, samples + s->n, s->real);
    fftwf_execute(s->forward);
    const float dc = 2.0f * s->spectrum[0][0], nyquist = 2.0f * s->spectrum[half][0];
    // Slot 0 mixes the two packed bins just as complexMagnitude would, so it is not the magnitude
    // of bin 0 alone.
    out[0] = std::sqrt(dc * dc + nyquist * nyquist);
    for (std::size_t k = 1; k < half; ++k) {
        const float re = 2.0f * s->spectrum[k][0], im = 2.0f * s->spectrum[k][1];
        out[k] = std::sqrt(re * re + im * im);
    }
    return true;
}

}  // namespace nw::dsp
