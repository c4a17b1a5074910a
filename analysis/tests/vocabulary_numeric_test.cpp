/*
 * Checks the chord numbering, the engine's callback slots, the resource lookup and the small
 * numeric helpers against values worked out by hand. The tests are independent of each other; only
 * the resource tests share a fixture, which makes a folder and directs the lookup to it through
 * the environment.
 */
#include "analysis/ChordVocabulary.h"
#include "analysis/Harva.h"
#include "analysis/MovingStats.h"
#include "analysis/Numeric.h"
#include "analysis/QzUtils.h"
#include "analysis/ResourcePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <vector>

namespace {

// Chord codes are indices into this table, so inserting or moving a name would change the meaning
// of the codes after it. The size and the last entry, 58, pin the end.
TEST(ChordVocabulary, NamesFixTheNumbering) {
    EXPECT_EQ(harva::chordTypeNames.size(), 59u);
    EXPECT_EQ(harva::chordTypeNames[0], "MAJ");
    EXPECT_EQ(harva::chordTypeNames[harva::kMaj7], "MAJ7");
    EXPECT_EQ(harva::chordTypeNames[harva::kMin], "MIN");
    EXPECT_EQ(harva::chordTypeNames[harva::kMin7], "MIN7");
    EXPECT_EQ(harva::chordTypeNames[harva::kDominant7], "7");
    EXPECT_EQ(harva::chordTypeNames[34], "CC");
    EXPECT_EQ(harva::chordTypeNames[35], "MAJ7F5");
    EXPECT_EQ(harva::chordTypeNames[51], "1_2_5_IAS");
    EXPECT_EQ(harva::chordTypeNames[58], "1_5_7");
    EXPECT_EQ(harva::rootNames[9], "A");
    EXPECT_EQ(harva::modeNames[1], "MIN");
    EXPECT_EQ(harva::lowestNoteName, "C0");
}

// A stub whose endOfData reports both done and a chord, so one call exercises both slots.
struct Engine : harva::IHarva {
    int init(int, const std::string&, int) override { return harva::kSuccess; }
    int setTempoType(int, int) override { return harva::kSuccess; }
    int endOfData() override {
        reportDone(harva::kSuccess);
        reportChord({3, 1, 2, 4, 0});
        return harva::kSuccess;
    }
    int addData(const float*, int) override { return harva::kNotInitialised; }
};

TEST(EngineInterface, SlotsStartEmptyAndAnEmptySlotIsSkipped) {
    Engine engine;
    EXPECT_EQ(engine.chordCallback, nullptr);
    EXPECT_EQ(engine.doneCallback, nullptr);
    EXPECT_EQ(engine.doneUserData, nullptr);
    EXPECT_EQ(engine.endOfData(), 0);  // nothing installed: no call, no crash
    // Starts at -1 so that 0 proves the callback ran. The chord slot is still empty during this
    // second call.
    int done = -1;
    engine.doneUserData = &done;
    engine.doneCallback = [](int status, void* user) {
        *static_cast<int*>(user) = status;
        return 0;
    };
    engine.endOfData();
    EXPECT_EQ(done, 0);
}

class ResourcePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("nw-resources-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // any lookup.
        std::ofstream(dir_ / "chordlist.txt") << "0 0\n";
        ::setenv("NOTEWEAVE_RESOURCES", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// The environment's folder wins over the directory argument, also in the form with an extra
// subfolder. A wrong type or an absent file gives an empty string.
TEST_F(ResourcePathTest, FindsByNameAndTypeWhateverDirectoryIsPassed) {
    const std::string expected = (dir_ / "chordlist.txt").string();
    EXPECT_EQ(harva::resourcePath("/somewhere/else", "chordlist", "txt"), expected);
    EXPECT_EQ(harva::resourcePath("", "chordlist", "txt"), expected);
    EXPECT_EQ(harva::resourcePath("x", "models", "chordlist", "txt"), expected);
    EXPECT_EQ(harva::resourcePath(dir_.string(), "chordlist", "Mixture"), "");
    EXPECT_EQ(harva::resourcePath(dir_.string(), "transition.major.4.0", "txt"), "");
}

TEST(Numeric, MedianIsTheUpperMiddleBySelection) {
    struct Case { std::vector<double> values; double median; };
    // For an even count the larger middle value is expected: 5, 1, 4, 2 sorts to 1, 2, 4, 5 and
    // gives 4, not the average 3.
    for (const Case& c : {Case{{5, 1, 4, 2}, 4}, Case{{3, 1, 2}, 2}, Case{{7}, 7}, Case{{2, 2, 9, 1, 1, 8}, 2}}) {
        // Selection may reorder its input, so it gets a copy of the constant case.
        std::vector<double> v = c.values;
        EXPECT_EQ(Numeric::median(v.data(), static_cast<int>(v.size())), c.median);
    }
    std::vector<float> f = {0.5f, -1.0f, 3.0f, 2.0f};
    EXPECT_EQ(Numeric::median(f.data(), 4), 2.0f);
}

TEST(Numeric, LogNormalUsesItsOwnConstant) {
    // At the mean with deviation 1 only the constant is left. It differs from the exact 0.918939
    // in the fourth decimal, which this comparison would notice.
    EXPECT_FLOAT_EQ(Numeric::log_normal(0, 0, 1), -0.918685f);
    // (3 - 1) / 2 = 1, so the square term is -0.5 and the deviation adds -log 2.
    EXPECT_NEAR(Numeric::log_normal(3, 1, 2), -0.5f - std::log(2.0f) - 0.918685f, 1e-6);
}

TEST(Numeric, WrapIndexReducesIntoTheRing) {
    // The remainder of a negative number is negative or zero in C++: -9 leaves -1 and must become
    // 7, while -16 leaves 0 and must not become 8.
    const int cases[][3] = {{-1, 8, 7}, {-9, 8, 7}, {8, 8, 0}, {17, 8, 1}, {3, 8, 3}, {-16, 8, 0}, {0, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(wrapIndex(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(RingCounter, OffsetsAdvanceAndTheFloatRingReturnsTheOldest) {
    RingCounter counter(80);
    EXPECT_EQ(counter(-1), 79);
    // next returns the position before moving on, so the counter then stands at 1, and 79 more
    // steps bring it round to 0.
    EXPECT_EQ(counter.next(), 0);
    EXPECT_EQ(counter(0), 1);
    for (int i = 0; i < 79; ++i) counter.advance();
    EXPECT_EQ(counter(0), 0);

    FloatRing ring(3);
    // The ring starts filled with zeros, so three pushes return those before the fourth returns
    // the first value. Offset 0 is the newest entry, negative ones go back.
    EXPECT_EQ(ring.pushPop(1), 0.0f);
    EXPECT_EQ(ring.pushPop(2), 0.0f);
    EXPECT_EQ(ring.pushPop(3), 0.0f);
    EXPECT_EQ(ring.pushPop(4), 1.0f);
    EXPECT_EQ(ring.at(0), 4.0f);
    EXPECT_EQ(ring.at(-1), 3.0f);
    EXPECT_EQ(ring.at(-2), 2.0f);
}

TEST(MovingAverageSD, ZScoresOverTheLastTwentyValues) {
    Numeric::MovingAverageSD stats;
    // The window counts as twenty values from the start, the rest zeros: mean 1/20 = 0.05,
    // deviation 0.95, variance (1 - 0.05) / 20 = 0.0475.
    EXPECT_NEAR(stats.push(1.0f), 0.95f / std::sqrt(0.0475f), 1e-4);
    // Mean 0.1 and variance 1.8 / 20 = 0.09 give 0.9 / 0.3 = 3.
    EXPECT_NEAR(stats.push(1.0f), 3.0f, 1e-4);  // S = 2, Q = 1.8
    EXPECT_FLOAT_EQ(stats.sum(), 2.0f);
    Numeric::MovingAverageSD ones;
    // Starts at 1 so that the 0 below must come from push. Twenty equal values have no spread, and
    // the score is then 0 instead of a division by zero.
    float z = 1;
    for (int i = 0; i < 20; ++i) z = ones.push(1.0f);
    EXPECT_FLOAT_EQ(ones.sum(), 20.0f);
    EXPECT_NEAR(ones.squaredDeviations(), 0.0f, 1e-5);
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(ones.push(1.0f), 0.0f);
    // A value leaving the window no longer counts: after twenty zeros a one
    // stands out exactly as on a fresh window.
    Numeric::MovingAverageSD window;
    window.push(9.0f);
    for (int i = 0; i < 19; ++i) window.push(0.0f);
    // This push is the twenty-first and drops the 9, leaving nineteen zeros and a one: 0.95 /
    // sqrt(0.0475) again, about 4.36.
    EXPECT_NEAR(window.push(1.0f), 4.36f, 0.01f);
}

}  // namespace
