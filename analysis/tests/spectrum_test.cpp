/*
 * Checks the spectrum code against references worked out independently: a directly summed Fourier
 * transform, the double-precision logarithm, and note and semitone numbers derived by hand. The
 * transform tests choose a window first and then compare a whole magnitude spectrum with the
 * direct sum. The semitone tests use a fixture that builds a new analyser for each test, feeds it
 * one frame of a synthetic tone and reads the features afterwards, so reading has to follow
 * processing.
 */
#include "analysis/spectrum/CFft.h"
#include "analysis/spectrum/CHpcp.h"
#include "analysis/spectrum/DecibelLog.h"
#include "analysis/spectrum/NoteNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

// 2|X[k]| of the naive DFT of the windowed frame, with bin 0 carrying the
// half-rate bin as the packed transform does.
std::vector<double> naiveSpectrum(const std::vector<float>& frame, const float* window) {
    const std::size_t n = frame.size();
    // One more entry than the output has, because the half-rate bin is needed before it is folded
    // into bin 0. Reducing j * k modulo n keeps the angle within one turn and loses no precision:
    // for n = 1024, j = 1023 and k = 512 the remainder is 512, an angle of exactly minus pi.
    std::vector<std::complex<double>> x(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
        for (std::size_t j = 0; j < n; ++j)
            x[k] += double(frame[j]) * double(window[j]) *
                    std::polar(1.0, -2.0 * std::numbers::pi * double(j * k % n) / double(n));
    std::vector<double> out(n / 2);
    // For real input both of these bins are real apart from rounding, so their real parts are
    // enough.
    out[0] = 2.0 * std::hypot(x[0].real(), x[n / 2].real());
    for (std::size_t k = 1; k < n / 2; ++k) out[k] = 2.0 * std::abs(x[k]);
    return out;
}

void expectSpectrum(const std::vector<float>& got, const std::vector<double>& want, double tolerance) {
    // A size mismatch leaves only this helper, before the loop could index past the shorter
    // vector; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "bin " << k;
}

TEST(CFft, ConstantGoesToBinZeroAsTwiceTheWindowedSum) {
    const std::size_t n = 512;
    CFft fft(n);
    ASSERT_EQ(fft.setWindow(n, CFft::kHamming), 0);
    const std::vector<float> ones(n, 1.0f);
    std::vector<float> out(n / 2);
    fft.magnitude(out.data(), ones.data(), n, -1, 1);
    // Summed from the window table in use, so the expectation does not depend on a formula for the
    // window.
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += fft.window()[i];
    EXPECT_NEAR(out[0], 2.0 * sum, 1e-2);
    expectSpectrum(out, naiveSpectrum(ones, fft.window()), 1e-2);
}

TEST(CFft, HannCosineOnABinGivesHalfTheSizeTimesItsAmplitude) {
    const std::size_t n = 1024;
    const float amplitude = 0.75f;
    CFft fft(n);
    ASSERT_EQ(fft.setWindow(n, CFft::kHann), 0);
    std::vector<float> frame(n);
    for (std::size_t i = 0; i < n; ++i) frame[i] = amplitude * std::cos(2.0f * std::numbers::pi_v<float> * 37.0f * float(i) / float(n));
    std::vector<float> out(n / 2);
    fft.magnitude(out.data(), frame.data(), n, -1, 1);
    // A cosine puts half its amplitude in each of two mirrored bins, and a Hann window sums to
    // about n / 2. That gives 0.75 / 2 * 512 = 192, doubled to 384, which is 0.75 * 1024 / 2.
    EXPECT_NEAR(out[37], amplitude * n / 2, 0.05);
    EXPECT_EQ(std::max_element(out.begin(), out.end()) - out.begin(), 37);
    expectSpectrum(out, naiveSpectrum(frame, fft.window()), 0.05);
}

TEST(CFft, FramesAreTakenByStrideAndZeroPaddedAtTheEnd) {
    const std::size_t n = 16;
    std::vector<float> input(4 * n);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.3f * float(i)) + float(i % 5);
    struct Case { std::size_t count, stride, window; };
    // The count is in input samples, not in samples taken. With 64 samples and stride 4 the last
    // index is 60 and the frame is full; with 59 it stops at 56, so 15 values are taken and the
    // last slot is zero.
    for (const Case& c : {Case{4 * n, 4, n}, Case{4 * n - 5, 4, n}, Case{10, 1, n}, Case{n, 1, n}, Case{n, 1, n / 2}}) {
        CFft fft(n);
        fft.setWindow(c.window, CFft::kBlackman);
        std::vector<float> expected(n, 0.0f);
        for (std::size_t i = 0; i < n && i * c.stride < c.count; ++i) expected[i] = input[i * c.stride];
        std::vector<float> out(n / 2);
        fft.magnitude(out.data(), input.data(), c.count, -1, c.stride);
        SCOPED_TRACE(testing::Message() << "count " << c.count << " stride " << c.stride << " window " << c.window);
        expectSpectrum(out, naiveSpectrum(expected, fft.window()), 1e-3);
        // A window shorter than the transform is zero beyond its length, so with length 8 the
        // samples from 8 to 15 do not contribute.
        if (c.window < n) {
            EXPECT_EQ(fft.window()[c.window], 0.0f);
        }
    }
    CFft fft(n);
    EXPECT_EQ(fft.setWindow(n, 3), -1);
    // The middle is where a window would be large, so a zero there shows that the rejected kind
    // wrote nothing into this new transform's table.
    EXPECT_EQ(fft.window()[n / 2], 0.0f);
}

TEST(DecibelLog, FollowsTheLibraryLogarithmToAFewUnitsInTheLastPlace) {
    // Zero, tiny and huge magnitudes, the powers of two on either side (the
    // exponent's edge), the square root of two (where the mantissa is
    // halved) and a dense sweep over the magnitudes spectra hold, against
    // log10 in double precision of the same rounded m + 1.
    std::vector<float> in = {0.0f, 1e-30f, 1e-7f, 1e-3f, 0.41421354f, 0.41421357f, 0.41421360f, 1.0f, 3.0f,
                             1e6f, 3.4e38f};
    for (int e = -20; e <= 40; ++e) {
        const float p = std::ldexp(1.0f, e);
        in.insert(in.end(), {std::nextafter(p, 0.0f), p, std::nextafter(p, std::numeric_limits<float>::infinity())});
    }
    // The added 1e-4 gets the sweep away from zero; after that the steps grow by about 0.1
    // percent.
    for (float m = 0.0f; m < 5000.0f; m = m * 1.001f + 1e-4f) in.push_back(m);
    // Expected values are never negative, so an element left at -1 fails the comparison.
    std::vector<float> out(in.size(), -1.0f);
    Hpcp::decibelsOfMagnitudes(in.data(), out.data(), static_cast<int>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float x = in[i] + 1.0f;
        const double want = 10.0 * std::log10(static_cast<double>(x));
        // The spacing of floats at the expected value: near 20 it is about 1.9e-6, allowing
        // 7.6e-6. At an expected value of 0 it all but vanishes, which is why the tolerance adds
        // 1e-9.
        const double ulp = std::nextafter(static_cast<float>(want), std::numeric_limits<float>::infinity()) - static_cast<float>(want);
        ASSERT_NEAR(out[i], want, 4 * ulp + 1e-9) << "m = " << in[i];
    }
}

TEST(NoteNames, NumbersAndFrequencies) {
    struct Case { const char* name; int number; };
    // Numbers follow 12 * (octave + 2) + pitch class, so A3 is 60 + 9 = 69 and Bb-1 is 12 + 10 =
    // 22. Lower case, sharps and octave 9 give -1.
    for (const Case& c : {Case{"C-2", 0}, Case{"C0", 24}, Case{"C3", 60}, Case{"A3", 69}, Case{"Bb-1", 22},
                          Case{"B8", 131}, Case{"c0", -1}, Case{"C#0", -1}, Case{"C9", -1}, Case{"", -1}})
        EXPECT_EQ(Hpcp::noteNumberFromName(c.name), c.number) << c.name;
    EXPECT_FLOAT_EQ(Hpcp::noteFrequency(69, 440.0f), 440.0f);
    EXPECT_NEAR(Hpcp::noteFrequency(24, 440.0f), 32.70f, 0.01f);
}

class SemitoneSpectrum : public ::testing::Test {
protected:
    static constexpr int kFrame = 16384;
    Hpcp::CHpcp hpcp{12, 6, "C0", kFrame, 0, 10, 0, 44100.0f, 48, 3, 0, true};

    std::vector<float> tone(float hz, float amplitude = 0.5f) {
        std::vector<float> x(kFrame);
        // The phase in double precision: a float phase of thousands of radians
        // would add its own noise floor.
        for (int i = 0; i < kFrame; ++i)
            x[static_cast<std::size_t>(i)] =
                static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / 44100.0));
        return x;
    }
    // Copies the values out of the analyser's own storage, so the result does not depend on later
    // processing.
    std::vector<float> power() {
        const float* p = hpcp.featureData(Hpcp::CHpcp::kSemitonePower);
        return {p, p + hpcp.featureSize(Hpcp::CHpcp::kSemitonePower)};
    }
    // Entries 0 to 23 receive two 12-bin profiles and the last two receive the scalars, with f[25]
    // passed ahead of f[24].
    std::vector<float> joint() {
        std::vector<float> f(26);
        Hpcp::CHpcp::convertToHpcpfeature<float>(f.data(), f[25], f[24], hpcp.featureData(Hpcp::CHpcp::kSemitonePower), 6,
                                                 12, 72, true);
        return f;
    }
};

TEST_F(SemitoneSpectrum, A440PeaksOnItsSemitoneAndPitchClass) {
    const auto x = tone(440.0f);
    hpcp.process(x.data(), kFrame);
    const auto p = power();
    ASSERT_EQ(p.size(), 72u);
    // A3 is note 69 and the range starts at C0, note 24, so the peak belongs at 69 - 24 = 45; 45
    // modulo 12 gives pitch class 9.
    EXPECT_EQ(std::max_element(p.begin(), p.end()) - p.begin(), 45);
    EXPECT_GT(p[45], 1.0f);
    const auto f = joint();
    EXPECT_EQ(std::max_element(f.begin(), f.begin() + 12) - f.begin(), 9);
    EXPECT_EQ(std::max_element(f.begin() + 12, f.begin() + 24) - (f.begin() + 12), 9);
    EXPECT_GT(f[25], f[24]);  // 440 Hz sits nearer the middle register's centre
    // With the last argument of the conversion true, the first profile has zero mean and unit
    // energy.
    double energy = 0, mean = 0;
    for (int i = 0; i < 12; ++i) {
        energy += f[static_cast<std::size_t>(i)] * f[static_cast<std::size_t>(i)];
        mean += f[static_cast<std::size_t>(i)];
    }
    EXPECT_NEAR(energy, 1.0, 1e-4);
    EXPECT_NEAR(mean, 0.0, 1e-4);
}

TEST_F(SemitoneSpectrum, SilenceLowTonesAndHighTonesLeaveTheFloor) {
    struct Case { float hz; int semitone; bool allFloor; };
    // silence; 55 Hz (semitone 9, below the first one peaks may land on);
    // 3 kHz (above the 2640 Hz the peak search considers)
    for (const Case& c : {Case{0.0f, -1, true}, Case{55.0f, 9, false}, Case{3000.0f, -1, true}}) {
        const auto x = c.hz > 0 ? tone(c.hz) : std::vector<float>(kFrame, 0.0f);
        hpcp.process(x.data(), kFrame);
        const auto p = power();
        if (c.allFloor) {
            for (float v : p) EXPECT_FLOAT_EQ(v, 0.0001f) << c.hz;
        }
        // -1 means no particular semitone and must be excluded before the cast to an unsigned
        // index.
        if (c.semitone >= 0) {
            EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(c.semitone)], 0.0001f);
        }
        for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(i)], 0.0001f) << c.hz;
    }
    hpcp.process(std::vector<float>(kFrame, 0.0f).data(), kFrame);
    // The profiles of the floor are its Gaussian weights folded onto 12 bins.
    std::vector<double> f(26), floor(72, 0.0001);
    Hpcp::CHpcp::convertToHpcpfeature<double>(f.data(), f[25], f[24], floor.data(), 6, 12, 72, false);
    double low0 = 0;
    // Six octaves fold onto bin 0, with weights centred on semitone 12. They add up to about 2.36,
    // giving roughly 7.85e-6. The tolerance is tight enough that using 2.5066 in the divisor would
    // miss by about 2e-9 and fail.
    for (int i = 0; i < 72; i += 12) low0 += 0.0001 * std::exp(-0.5 * std::pow((i - 12) / 12.0, 2)) / (12 * 2.505993);
    EXPECT_NEAR(f[0], low0, 1e-12);
}

TEST_F(SemitoneSpectrum, FeatureSizesAndTypes) {
    const int sizes[] = {12, 12, 24, 72, 26, 1, 1};
    for (int type = 0; type < 7; ++type) EXPECT_EQ(hpcp.featureSize(type), sizes[type]) << type;
    // The features are views into one block: the second profile starts at 12 and the last scalar
    // is entry 25 of the 26.
    EXPECT_EQ(hpcp.featureData(1), hpcp.featureData(0) + 12);
    EXPECT_EQ(hpcp.featureData(6), hpcp.featureData(0) + 25);
    for (int type : {7, -1}) {
        try {
            hpcp.featureSize(type);
            ADD_FAILURE() << "type " << type << " accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Invalid TYPE");
        }
        EXPECT_THROW(hpcp.featureData(type), std::logic_error);
    }
}

TEST_F(SemitoneSpectrum, BinMapSharesEdgesWithTheHigherSemitone) {
    auto& semitone = hpcp.semitone();
    const auto& map = semitone.binMap();
    ASSERT_EQ(map.size(), 3u * 2048u);
    // 440 Hz sits at oversampled position 440 * 3 * 2048 / 5512.5 = 490.4.
    EXPECT_EQ(map[490], 45);
    int last = -1;
    for (int s : map) {
        // Negative entries are positions that belong to no semitone; the others must never
        // decrease and must end at 71, the last of 72.
        if (s < 0) continue;
        EXPECT_GE(s, last);
        last = s;
    }
    EXPECT_EQ(last, 71);
    // A rate of 0 is accepted and leaves the map as it was.
    const auto before = map;
    semitone.setSampleRate(0.0f);
    EXPECT_EQ(semitone.binMap(), before);
}

}  // namespace
