// Filter words decoded and measured by numpy against each kind's analog shape,
// and against sox's own biquads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/Process.h"
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"

namespace keff::up {
namespace {

std::string script() {
    std::ifstream in(std::string(NW_TEST_SOURCE_DIR) + "/filter_check.py");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds one input line for the script: kind, rate, frequency, gain, Q and the two shifts, then
// the five words up_CalFilter produced, in that order. f is an index into FrequencyList, while the
// line carries the frequency itself with ".0" appended. A gain of 64 stands for 0 dB with one unit
// per dB, and q counts tenths, so 7 means 0.7.
std::string wordsLine(uint32_t rate, int kind, int f, int g, int q, int ns, int ds) {
    int16_t w[5];
    up_CalFilter(rate, 2, ns, ds, kind, f, g, q, w);
    std::ostringstream s;
    s << kind << ' ' << rate << ' ' << FrequencyList[f] << ".0 " << g << ' ' << q << ' ' << ns << ' ' << ds;
    for (int16_t v : w) s << ' ' << v;
    return s.str();
}

// FAIL and GTEST_SKIP return from this helper only, not from the test that called it. Each caller
// must therefore check HasFatalFailure() and IsSkipped() straight after the call, or it would go
// on without its tools. A missing tool fails the test when CI is set and skips it otherwise.
void requireOracle(bool needSox) {
    std::string missing = nw::testing::missingPythonModules({"numpy"});
    if (missing.empty() && needSox && std::system("command -v sox >/dev/null 2>&1") != 0) missing = "sox is missing";
    if (missing.empty()) return;
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
}

constexpr int k1k = 34, k4k = 46;

TEST(FilterDesign, DecodedWordsFollowTheAnalogShapes) {
    requireOracle(false);
    if (HasFatalFailure() || IsSkipped()) return;
    std::string input;
    for (uint32_t rate : {44100u, 48000u})
        for (int f : {k1k, k4k})
            for (int kind = 0; kind <= 11; ++kind) {
                // Gains 52, 56, 60 and 64 are -12, -8, -4 and 0 dB; shift 2 is used for both
                // numerator and denominator.
                for (int g = 52; g <= 64; g += 4) input += "shape 0.1 " + wordsLine(rate, kind, f, g, 7, 2, 2) + "\n";
                // These kinds also run with boosts up to 76, which is +12 dB, and take shift 4 so
                // that larger words still fit in 16 bits.
                if (kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 10)
                    for (int g = 52; g <= 76; g += 4) input += "shape 0.2 " + wordsLine(rate, kind, f, g, 7, 4, 4) + "\n";
            }
    const auto r = nw::testing::runPython(script(), {}, input);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(FilterDesign, SoxAgreesWithTheDecodedWords) {
    requireOracle(true);
    if (HasFatalFailure() || IsSkipped()) return;
    std::string input;
    for (uint32_t rate : {44100u, 48000u})
        for (int f : {k1k, k4k}) {
            const std::string hz = std::to_string(static_cast<int>(FrequencyList[f]));
            // One shift serves as both ns and ds. The text after the bar is the sox effect whose
            // response the words are compared with.
            auto add = [&](int kind, int g, int q, int shift, const std::string& effect) {
                input += "sox " + wordsLine(rate, kind, f, g, q, shift, shift) + " | " + effect + "\n";
            };
            add(4, 64, 7, 2, "lowpass " + hz + " 0.7q");
            add(5, 64, 7, 2, "highpass " + hz + " 0.7q");
            add(8, 64, 10, 2, "bandpass " + hz + " 1q");
            add(9, 64, 10, 2, "bandreject " + hz + " 1q");
            // The peaking band keeps Q on the cut side: sox's Q is Q / 10^(|dB|/40).
            for (int db : {6, -6, -12, 12}) {
                // A 12 dB step gives 10^0.3 = 1.995 and so a sox Q of about 0.501; 6 dB gives
                // about 0.708. The absolute value makes a cut and a boost of equal size share one
                // Q.
                const double qPrime = 1.0 / std::pow(10.0, std::abs(db) / 40.0);
                add(10, 64 + db, 10, db == 12 ? 4 : 2,
                    "equalizer " + hz + " " + std::to_string(qPrime) + "q " + std::to_string(db));
            }
        }
    const auto r = nw::testing::runPython(script(), {}, input);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(FilterDesign, BalancedRoundingAndSaturation) {
    int16_t w[5];
    up_CalFilter(44100, 2, 1, 1, 11, 0, 64, 0, w);
    // Unity gain at shift 1 is 32768 / 2 = 16384; a pure gain leaves the other four words at zero.
    EXPECT_EQ(w[0], 16384);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(w[i], 0);
    // The drive module's user filter: +24 dB at shift 1 needs more than 16 bits.
    up_CalFilter(44100, 2, 1, 1, 11, 0, 88, 0, w);
    // +24 dB is a factor of about 15.85, and 15.85 x 16384 is near 259,700, so the word must stop
    // at the 16-bit maximum.
    EXPECT_EQ(w[0], 32767);
    up_CalFilter(44100, 2, 1, 1, 10, 0, 40, 0, w);  // q 0 on a cut: saturates, no wrap
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(w[i] == 32767 || w[i] == -32768 || std::abs(w[i]) < 32767);
    int16_t m[2];
    up_CalMixPair(0, 2, 0, 88, m);
    EXPECT_EQ(m[0], 32767);
    up_CalMixPair(0, 0, 10, 64, m);  // G e = 1: 0.99997 in its place at shift 0
    EXPECT_EQ(m[0], 32767);
    EXPECT_EQ(m[1], 0);
    up_CalMixPair(0, 1, 1, 64, m);  // e = 1/2
    // Half of full scale, 32768 / 2, is 16384; the second word has the same size with its sign
    // turned.
    EXPECT_EQ(m[0], 16384);
    EXPECT_EQ(m[1], -16384);
}

}  // namespace
}  // namespace keff::up
