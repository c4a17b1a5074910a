// The tap-tempo calculator on a hand-driven clock: what each tap of a
// sequence reports from the seed and the real intervals, the pause and the
// reset that start a sequence again, and a delegate that takes no reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "content/TapTempoCalc.h"
#include "platform/clock/Clock.h"

namespace nw::content {
namespace {

// Reports every tempo it is told, one entry per tap (none when a tap told nothing).
class Recorder : public TapTempoDelegate, public TapTempoNotifiable {
public:
    explicit Recorder(std::int32_t tempo) : tempo_(tempo) {}
    std::int32_t currentTempo() override {
        ++asked;
        return tempo_;
    }
    void notifyTempo(std::uint16_t tempo) override { told.push_back(tempo); }
    std::vector<std::uint16_t> told;
    int asked = 0;

private:
    std::int32_t tempo_;
};

// Taps at the given moments (seconds) and answers, per tap, what was told.
std::vector<std::optional<std::uint16_t>> tapAt(TapTempoCalc& calc, platform::ManualClock& clock, Recorder& rec,
                                                const std::vector<double>& moments) {
    std::vector<std::optional<std::uint16_t>> perTap;
    for (double t : moments) {
        clock.set(t);
        const std::size_t before = rec.told.size();
        calc.tap();
        perTap.push_back(rec.told.size() > before ? std::optional(rec.told.back()) : std::nullopt);
        EXPECT_LE(rec.told.size(), before + 1);
    }
    return perTap;
}

std::vector<double> everyMSec(double start, std::uint32_t ms, int taps) {
    std::vector<double> moments;
    for (int i = 0; i < taps; ++i) moments.push_back(start + i * (ms / 1000.0));
    return moments;
}

constexpr auto none = std::nullopt;
using Reports = std::vector<std::optional<std::uint16_t>>;

TEST(TapTempoCalc, ReportsFromTheThirdTapOfASteadySequence) {
    struct Case {
        const char* name;
        std::int32_t startTempo;
        std::uint32_t intervalMSec;
        Reports expected;
    } const cases[] = {
        // Seed 500 ms: (500 + 2 * 500 + 500) gives 120 at once.
        {"500 ms from 120", 120, 500, {none, none, 120, 120, 120, 120}},
        // Seed 1000 ms: 240000 / (500 + 1000 + 1000) = 96, then real intervals only.
        {"500 ms from 60", 60, 500, {none, none, 96, 120, 120}},
        {"100 ms is the fastest", 120, 100, {none, none, 300, 300, 300}},
        // 240000 / (2999 + 5998 + 500) = 25, then 240000 / 11996 = 20.
        {"2999 ms is the slowest", 120, 2999, {none, none, 25, 20, 20, 20}},
        // No tempo to seed from: the seeds are 0.
        {"seeded from 0", 0, 1000, {none, none, 80, 60, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualClock clock(100.0);
        Recorder rec(c.startTempo);
        TapTempoCalc calc(&clock);
        calc.setDelegate(&rec);
        EXPECT_EQ(tapAt(calc, clock, rec, everyMSec(100.0, c.intervalMSec, static_cast<int>(c.expected.size()))),
                  c.expected);
        EXPECT_EQ(rec.asked, 1);
    }
}

TEST(TapTempoCalc, APauseOrAResetStartsASequenceThatReportsNothingAndReseeds) {
    for (bool byReset : {false, true}) {
        SCOPED_TRACE(byReset ? "resetTap" : "3000 ms pause");
        platform::ManualClock clock(10.0);
        Recorder rec(120);
        TapTempoCalc calc(&clock);
        calc.setDelegate(&rec);
        // Taps every 250 ms: (250 + 500 + 500) gives 192, then 240.
        EXPECT_EQ(tapAt(calc, clock, rec, {10.0, 10.25, 10.5, 10.75}), (Reports{none, none, 192, 240}));
        // Then taps every 1000 ms after a break: a new sequence from the
        // current tempo (120, a 500 ms seed), not from the 250 ms intervals:
        // 240000 / (1000 + 2000 + 500) = 68.
        const double restart = byReset ? 11.0 : 13.75;
        if (byReset) calc.resetTap();
        EXPECT_EQ(tapAt(calc, clock, rec, {restart, restart + 1, restart + 2}), (Reports{none, none, 68}));
        EXPECT_EQ(rec.asked, 2);
    }
}

TEST(TapTempoCalc, JustUnderThePauseKeepsTheSequence) {
    platform::ManualClock clock(0.0);
    Recorder rec(120);
    TapTempoCalc calc(&clock);
    calc.setDelegate(&rec);
    EXPECT_EQ(tapAt(calc, clock, rec, {0.0, 2.999, 5.998}), (Reports{none, none, 25}));
    EXPECT_EQ(rec.asked, 1);
    EXPECT_EQ(calc.tapCount(), 3);
}

// Answers the current tempo but takes no reports.
class SilentDelegate : public TapTempoDelegate {
public:
    std::int32_t currentTempo() override {
        ++asked;
        return 120;
    }
    int asked = 0;
};

TEST(TapTempoCalc, ADelegateWithoutTheReportIsNotToldAndCountingGoesOn) {
    platform::ManualClock clock(0.0);
    SilentDelegate silent;
    TapTempoCalc calc(&clock);
    calc.setDelegate(&silent);
    for (int i = 0; i < 5; ++i) {
        clock.set(i * 0.5);
        calc.tap();
    }
    EXPECT_EQ(silent.asked, 1);
    EXPECT_EQ(calc.tapCount(), 5);
    // A reporting delegate put in mid-sequence hears the next tap at once.
    Recorder rec(60);
    calc.setDelegate(&rec);
    clock.set(2.5);
    calc.tap();
    EXPECT_EQ(rec.told, std::vector<std::uint16_t>{120});
    EXPECT_EQ(rec.asked, 0);
}

TEST(TapTempoCalc, TheWeightedSumIsSixteenBitAndItsTempoBounded) {
    struct Case {
        std::uint16_t sum, tempo;
    } const cases[] = {{0, 300}, {1, 300}, {800, 300}, {801, 299}, {2000, 120}, {12000, 20}, {12001, 20}, {65535, 20}};
    for (const auto& c : cases) EXPECT_EQ(TapTempoCalc::tempoOfWeightedSum(c.sum), c.tempo) << c.sum;

    // Only a seed can pass 16 bits: from a tempo of 1 (seed 60000 ms),
    // 2999 + 2 * 2999 + 60000 = 68997 wraps to 3461, and 240000 / 3461 = 69.
    platform::ManualClock clock(0.0);
    Recorder rec(1);
    TapTempoCalc calc(&clock);
    calc.setDelegate(&rec);
    EXPECT_EQ(tapAt(calc, clock, rec, {0.0, 2.999, 5.998}), (Reports{none, none, 69}));
}

}  // namespace
}  // namespace nw::content
