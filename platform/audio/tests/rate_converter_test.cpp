// The driver's rate converter: the graph pulled at 44 100 Hz, the device fed
// at 48 000 Hz. Frequency and level are measured by numpy; the frames pulled
// are counted against the rate ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/RateConverter.h"
#include "platform/testing/Process.h"

namespace nw::platform::audio {
namespace {

// Two sines at the source rate: 1 kHz at 0.5 on the left, 440 Hz at 0.25 on
// the right, continuous across pulls.
struct SineSource {
    double rate = 44100;
    std::uint64_t position = 0;
    std::uint32_t pulls = 0;
    std::uint32_t largestPull = 0;
    static void pull(void* ctx, std::uint32_t frames, Sample824* l, Sample824* r) {
        auto* s = static_cast<SineSource*>(ctx);
        ++s->pulls;
        s->largestPull = std::max(s->largestPull, frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(s->position + i) / s->rate;
            l[i] = static_cast<Sample824>(std::lround(0.5 * std::sin(2 * M_PI * 1000.0 * t) * kFullScale824));
            r[i] = static_cast<Sample824>(std::lround(0.25 * std::sin(2 * M_PI * 440.0 * t) * kFullScale824));
        }
        s->position += frames;
    }
};

TEST(RateConverter, SinesPulledAt44100LeaveAt48000WithTheirFrequencyAndLevel) {
    NW_REQUIRE_PYTHON("numpy");
    SineSource source;
    RateConverter converter(44100, 48000, 256, 4096, &SineSource::pull, &source);
    ASSERT_TRUE(converter.isValid());
    // Two seconds at the device rate, in device buffers of uneven sizes.
    const std::uint32_t total = 96000;
    const std::uint32_t sizes[] = {256, 480, 1, 1023, 4096, 37};
    std::vector<float> left(total), right(total);
    std::uint32_t done = 0;
    for (int k = 0; done < total; ++k) {
        const std::uint32_t n = std::min(sizes[k % 6], total - done);
        converter.render(left.data() + done, right.data() + done, n);
        done += n;
    }
    EXPECT_LE(source.largestPull, 256u);
    std::string bytes(2 * total * sizeof(float), '\0');
    std::memcpy(bytes.data(), left.data(), total * sizeof(float));
    std::memcpy(bytes.data() + total * sizeof(float), right.data(), total * sizeof(float));
    // The second second: one bin per hertz. Peak bin, level in dB against the
    // expected RMS, and what lies further than 5 Hz from the peak (glitches,
    // dropped or repeated frames spread there).
    const char* script = R"(
import sys, numpy as np
d = np.frombuffer(sys.stdin.buffer.read(), dtype=np.float32).astype(np.float64)
n = len(d) // 2
for x, amp in ((d[:n], 0.5), (d[n:], 0.25)):
    seg = x[48000:96000]
    spec = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
    peak = int(np.argmax(spec))
    power = spec ** 2
    near = power[max(0, peak - 5):peak + 6].sum()
    rest = power.sum() - near
    rms = np.sqrt(np.mean(seg ** 2))
    print(peak, 20 * np.log10(rms / (amp / np.sqrt(2))), 10 * np.log10(max(rest, 1e-30) / near))
)";
    const auto result = testing::runPython(script, {}, bytes);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    int peakL = 0, peakR = 0;
    double levelL = 99, levelR = 99, restL = 0, restR = 0;
    ASSERT_EQ(std::sscanf(result.out.c_str(), "%d %lf %lf %d %lf %lf", &peakL, &levelL, &restL, &peakR, &levelR,
                          &restR),
              6)
        << result.out;
    EXPECT_EQ(peakL, 1000);
    EXPECT_EQ(peakR, 440);
    EXPECT_NEAR(levelL, 0.0, 0.1);
    EXPECT_NEAR(levelR, 0.0, 0.1);
    EXPECT_LT(restL, -80.0);
    EXPECT_LT(restR, -80.0);
}

// Frames pulled follow the ratio exactly, apart from the converter's own
// look-ahead and one pull held back; a ratio applied the wrong way round, or
// pulls lost or doubled, move the count by thousands.
TEST(RateConverter, PullsTheSourceRateWorthOfFramesOverManyCallbacks) {
    struct Case {
        double from, to;
        std::uint32_t buffer;
    } cases[] = {{44100, 48000, 256}, {44100, 96000, 512}, {44100, 32000, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        SineSource source;
        RateConverter converter(c.from, c.to, 256, c.buffer, &SineSource::pull, &source);
        ASSERT_TRUE(converter.isValid());
        std::vector<float> l(c.buffer), r(c.buffer);
        const int callbacks = 2000;
        std::uint64_t atHalf = 0;
        for (int i = 0; i < callbacks; ++i) {
            converter.render(l.data(), r.data(), c.buffer);
            if (i + 1 == callbacks / 2) atHalf = converter.sourceFramesPulled();
        }
        EXPECT_EQ(converter.sourceFramesPulled(), source.position);
        const double expected = static_cast<double>(callbacks) * c.buffer * c.from / c.to;
        EXPECT_GE(static_cast<double>(converter.sourceFramesPulled()), expected);
        EXPECT_LE(static_cast<double>(converter.sourceFramesPulled()), expected + 3 * 256);
        // Over the second half alone (the look-ahead already filled).
        const double half = static_cast<double>(callbacks / 2) * c.buffer * c.from / c.to;
        EXPECT_NEAR(static_cast<double>(converter.sourceFramesPulled() - atHalf), half, 256.0);
    }
}

}  // namespace
}  // namespace nw::platform::audio
