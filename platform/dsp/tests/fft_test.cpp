/*
 * Checks the FFT against a directly summed DFT and the vector routines against their formulas or
 * values worked out by hand. The reference is computed in double, so comparisons with it allow a
 * tolerance. Where two float paths must agree to the last bit, the tests compare for exact
 * equality instead. Inputs come from fixed formulas, so each run sees the same data.
 */
#include "platform/dsp/Fft.h"
#include "platform/dsp/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace nw::dsp {
namespace {

// Sums the definition directly, with n * n terms, so it shares no code with the FFT under test. It
// returns all n bins, of which the tests use 0 to n/2.
std::vector<std::complex<double>> naiveDft(const std::vector<float>& x) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < n; ++j)
            out[k] += static_cast<double>(x[j]) * std::polar(1.0, -2.0 * std::numbers::pi * double(j * k) / double(n));
    return out;
}

// The ramp of period 7 does not fit a whole number of times into a power-of-two frame, so the
// signal is not periodic in the frame.
std::vector<float> testFrame(std::size_t n) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(0.37f * float(i)) + 0.25f * float(i % 7) - 0.5f;
    return x;
}

TEST(Fft, ForwardPacksTwiceTheDftWithNyquistInTheFirstImaginary) {
    // Lengths 2, 8 and 64. Length 2 is the edge case: a single split pair, so only the packed slot
    // is checked and the bin loop is skipped.
    for (std::size_t log2n : {1u, 3u, 6u}) {
        const std::size_t n = std::size_t{1} << log2n;
        const auto x = testFrame(n);
        const auto ref = naiveDft(x);
        std::vector<float> re(n / 2), im(n / 2);
        SplitComplex split{re.data(), im.data()};
        interleavedToSplit(x.data(), split, n / 2);
        FftSetup* setup = createFftSetup(log2n);
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(fftRealInPlace(setup, split, log2n, FftDirection::Forward));
        EXPECT_NEAR(re[0], 2.0 * ref[0].real(), 1e-3) << n;
        EXPECT_NEAR(im[0], 2.0 * ref[n / 2].real(), 1e-3) << n;
        for (std::size_t k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(re[k], 2.0 * ref[k].real(), 1e-3) << n << " bin " << k;
            EXPECT_NEAR(im[k], 2.0 * ref[k].imag(), 1e-3) << n << " bin " << k;
        }
        // Straight to magnitudes gives the very floats of the packed path.
        std::vector<float> viaSplit(n / 2), direct(n / 2);
        // By now `split` holds the spectrum, because the transform above worked in place on re and
        // im.
        complexMagnitude(split, viaSplit.data(), n / 2);
        ASSERT_TRUE(fftRealForwardMagnitude(setup, x.data(), direct.data()));
        EXPECT_EQ(direct, viaSplit) << n;
        destroyFftSetup(setup);
    }
    float out = -1.0f;
    // The null setup is refused before either pointer is used, so one float can stand for both
    // buffers.
    EXPECT_FALSE(fftRealForwardMagnitude(nullptr, &out, &out));
    EXPECT_EQ(out, -1.0f);
}

TEST(Fft, RoundTripScalesByTwiceTheSizeAndWrongSizeIsRefused) {
    const std::size_t log2n = 5, n = 32;
    const auto x = testFrame(n);
    std::vector<float> re(n / 2), im(n / 2);
    SplitComplex split{re.data(), im.data()};
    interleavedToSplit(x.data(), split, n / 2);
    FftSetup* setup = createFftSetup(log2n);
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(fftRealInPlace(setup, split, log2n - 1, FftDirection::Forward));
    // re[1] still holds sample 2, as scattered before the refused call.
    EXPECT_FLOAT_EQ(re[1], x[2]);  // untouched
    ASSERT_TRUE(fftRealInPlace(setup, split, log2n, FftDirection::Forward));
    ASSERT_TRUE(fftRealInPlace(setup, split, log2n, FftDirection::Inverse));
    for (std::size_t k = 0; k < n / 2; ++k) {
        // The factor 2 * n is 64 here.
        EXPECT_NEAR(re[k], 2.0f * n * x[2 * k], 1e-3);
        EXPECT_NEAR(im[k], 2.0f * n * x[2 * k + 1], 1e-3);
    }
    destroyFftSetup(setup);
    EXPECT_EQ(createFftSetup(0), nullptr);
}

TEST(Vector, WindowsArePeriodic) {
    const std::size_t n = 8;
    std::vector<float> w(n);
    // Each window is written as a0 - a1 cos p + a2 cos 2p; Hann's 0.5 (1 - cos p) becomes a0 = a1
    // = 0.5.
    struct Case { void (*make)(float*, std::size_t); double a0, a1, a2; };
    for (const Case& c : {Case{hammingWindow, 0.54, 0.46, 0.0}, Case{hannWindow, 0.5, 0.5, 0.0},
                          Case{blackmanWindow, 0.42, 0.5, 0.08}}) {
        c.make(w.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const double p = 2.0 * std::numbers::pi * double(i) / double(n);
            EXPECT_NEAR(w[i], c.a0 - c.a1 * std::cos(p) + c.a2 * std::cos(2 * p), 1e-6) << i;
        }
        // At i = 4 the phase is pi, where cos p is -1 and cos 2p is 1, so the coefficients simply
        // add up, to 1 for each of the three windows.
        EXPECT_NEAR(w[n / 2], c.a0 + c.a1 + c.a2, 1e-6);  // peak in the middle, not at n-1
    }
}

TEST(Vector, StepsComputeTheirDefinitions) {
    // The negative value tests the lower clamp, and the repeated 5 tests which index wins a tie.
    const float a[] = {1, -2, 3, 5, 5}, b[] = {2, 2, 2, 2, 2};
    float out[5];
    subtract(a, b, out, 5);
    EXPECT_FLOAT_EQ(out[1], -4.0f);
    multiply(a, b, out, 5);
    EXPECT_FLOAT_EQ(out[2], 6.0f);
    add(a, b, out, 5);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    threshold(a, 0.5f, out, 5);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    float v;
    std::size_t i;
    maximumWithIndex(a, 5, &v, &i);
    EXPECT_EQ(i, 3u);
    EXPECT_FLOAT_EQ(v, 5.0f);
    const float k[] = {1, 10};
    // Five values and two taps give four positions: 1 + 10 * -2 = -19 at the first and 5 + 10 * 5
    // = 55 at the last.
    correlate(a, k, 2, out, 4);  // out[j] = a[j] + 10 a[j+1]
    EXPECT_FLOAT_EQ(out[0], -19.0f);
    EXPECT_FLOAT_EQ(out[3], 55.0f);
    // 2 * (1 - 2 + 3 + 5 + 5) = 24.
    EXPECT_FLOAT_EQ(dot(a, b, 5), 24.0f);
}

// The blocked correlation must round exactly like a plain tap-order sum, in
// whole blocks and in the remainder after them.
TEST(Vector, CorrelateSumsEveryPositionInTapOrder) {
    const std::size_t taps = 65;
    // 31 uses the scalar loop alone, 64 is exactly two blocks, and 101 is three blocks and a
    // remainder of five.
    for (const std::size_t n : {std::size_t{31}, std::size_t{64}, std::size_t{101}}) {
        // The last position, n - 1, reads up to a[n - 1 + 64], hence n + taps - 1 values.
        std::vector<float> a(n + taps - 1), kernel(taps), out(n);
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::sin(0.37f * static_cast<float>(i)) * 40.0f + 41.0f;
        for (std::size_t p = 0; p < taps; ++p) kernel[p] = 1.0f / (1.0f + static_cast<float>(p));
        correlate(a.data(), kernel.data(), taps, out.data(), n);
        for (std::size_t j = 0; j < n; ++j) {
            float want = 0.0f;
            for (std::size_t p = 0; p < taps; ++p) want += a[j + p] * kernel[p];
            // Exact equality is intended: a tolerance would hide a change in summation order.
            ASSERT_EQ(out[j], want) << "n " << n << ", position " << j;
        }
    }
}

}  // namespace
}  // namespace nw::dsp
