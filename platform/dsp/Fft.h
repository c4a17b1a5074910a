// Real FFT in the packed split-complex layout the analysis engine relies on.
//
// A frame of n = 2^log2n real samples is viewed as n/2 complex pairs (even
// samples real, odd samples imaginary) and scattered into a split vector with
// `interleavedToSplit`. `fftRealInPlace` forward then leaves, for 1 <= k < n/2,
// re[k] + i*im[k] = 2 * X[k] with X[k] = sum_j x[j] e^(-2 pi i j k / n); the
// first element packs the two real-valued bins: re[0] = 2 * X[0] and
// im[0] = 2 * X[n/2]. Every threshold of the analysis code assumes this factor
// of 2, so it is part of the contract.
//
// The inverse direction takes a spectrum in the same packing and returns the
// time frame (in split form) unnormalised: forward followed by inverse gives
// the original frame multiplied by 2 * n.
//
// Threads: creating and destroying a setup takes one process-wide lock (the
// FFTW planner is not thread-safe) and may be done on any thread. A setup is
// then used by one thread at a time; `fftRealInPlace` neither locks nor
// allocates.
#pragma once

#include <cstddef>

namespace nw::dsp {

struct SplitComplex {
    float* realp;
    float* imagp;
};

enum class FftDirection { Forward, Inverse };

class FftSetup;

// A setup for transforms of 2^log2n real samples; nullptr when log2n is 0 or
// above 24, or when memory runs out. Plans are made with FFTW_ESTIMATE, so a
// given input gives the same floats on every run.
FftSetup* createFftSetup(std::size_t log2n);
void destroyFftSetup(FftSetup* setup);
std::size_t fftLog2Size(const FftSetup* setup);

// Scatters `count` interleaved complex pairs (in[2k], in[2k+1]) into the split
// vector: realp[k] = in[2k], imagp[k] = in[2k+1].
void interleavedToSplit(const float* in, SplitComplex out, std::size_t count);

// In-place packed real FFT of 2^log2n samples held as 2^(log2n-1) split
// pairs. False (data untouched) when log2n differs from the setup's size.
bool fftRealInPlace(FftSetup* setup, SplitComplex data, std::size_t log2n, FftDirection direction);

// out[k] = sqrt(re[k]^2 + im[k]^2) for k < count.
void complexMagnitude(SplitComplex in, float* out, std::size_t count);

// The forward transform of the setup's 2^log2n real samples straight to the
// 2^(log2n-1) magnitudes of its packed spectrum: the same floats as
// interleavedToSplit, fftRealInPlace forward and complexMagnitude, without
// the split copies. False (out untouched) without a setup.
bool fftRealForwardMagnitude(FftSetup* setup, const float* samples, float* out);

}  // namespace nw::dsp
