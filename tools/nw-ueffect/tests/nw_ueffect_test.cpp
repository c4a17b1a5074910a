// nw-ueffect as a Unix tool: listings, refusals with one line, usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/testing/Process.h"

namespace {

using nw::testing::runProcess;

int countLines(const std::string& s, const std::string& prefix = "") {
    std::istringstream in(s);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(NwUeffect, ListsEveryEffectIdThenTheVariantsWithoutOne) {
    const auto r = runProcess({NW_UEFFECT_BIN, "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(countLines(r.out) - countLines(r.out, "- "), 99);
    EXPECT_NE(r.out.find("51 AutoPan2 0 71:1\n"), std::string::npos);
    EXPECT_NE(r.out.find("85 DualRotorModule 1 99:1\n"), std::string::npos);
    EXPECT_NE(r.out.find("144 ModulationFamily 34 119:0\n"), std::string::npos);
    EXPECT_NE(r.out.find("- AutoPan2 1 121:1\n"), std::string::npos);
    // 166 variants in all, 99 with an id.
    EXPECT_EQ(countLines(r.out, "- "), 67);
}

TEST(NwUeffect, RefusesUnknownIdsAndValuesOutsideTheRange) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"words", "52"}, 1, "no effect type with id 52"},
        {{"words", "51", "--param", "1=200"}, 1, "outside its range 0..127"},
        {{"words", "51", "--set", "6=90"}, 1, "outside its range 52..76"},
        {{"words", "51", "--extra", "1=64"}, 1, "no extra parameter 1"},
        {{"words", "51", "--param", "1"}, 2, "usage:"},
        {{"words", "51", "--rate"}, 2, "usage:"},
        {{"frobnicate"}, 2, "usage:"},
        {{"filter", "44100", "2"}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{NW_UEFFECT_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = runProcess(argv);
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.exitCode == 1) {
            EXPECT_EQ(countLines(r.err), 1);
        }
    }
    const auto help = runProcess({NW_UEFFECT_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

// A table memory too small for the type, at the start or for a later step
// that selects a curve, is a usage error before any output; the exact need
// runs (the host refuses any load past its memory, which would exit 1).
TEST(NwUeffect, TablesTooSmallForTheTypeAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* table;
        int exitCode;
        const char* needs;
    } cases[] = {
        {{"83"}, "1024", 2, "needs 1025 words"},  // DynaFilter, start curve 7
        {{"83"}, "0", 2, "needs 1025 words"},
        {{"83"}, "1025", 0, ""},
        {{"83", "--extra", "2=0"}, "0", 0, ""},  // no curve: no table
        {{"83", "--extra", "2=0", "--set-extra", "2=3"}, "1024", 2, "needs 1025 words"},
        {{"83", "--extra", "2=0", "--set", "1=3", "--set-extra", "2=1"}, "1025", 0, ""},
        {{"82"}, "1024", 2, "needs 1025 words"},  // DynaFlanger
        {{"89"}, "1024", 2, "needs 1025 words"},  // DynaPhaser
        {{"199"}, "256", 2, "needs 257 words"},   // RingMod
        {{"199"}, "257", 0, ""},
        {{"200"}, "1282", 2, "needs 1283 words"},  // DynaRingMod: sine, then the curve from 258
        {{"200", "--extra", "2=0"}, "1024", 2, "needs 1283 words"},
        {{"200"}, "1283", 0, ""},
        {{"239"}, "2143", 2, "needs 2144 words"},  // VFlanger
        {{"239", "--memory-mode", "1"}, "0", 0, ""},
        {{"51"}, "0", 0, ""},  // AutoPan2 has no table
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{NW_UEFFECT_BIN, "words"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.insert(argv.end(), {"--table", c.table});
        std::string text;
        for (const auto& a : argv) text += a + " ";
        SCOPED_TRACE(text);
        const auto r = runProcess(argv);
        ASSERT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out.rfind("message 0\n", 0), 0u);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(countLines(r.err), 1) << r.err;
            EXPECT_NE(r.err.find(std::string("--table ") + c.table + " is too small"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.needs), std::string::npos) << r.err;
        }
    }
}

// No table size stops the program for any type: each run either prints its
// words or refuses the size with exit 2.
TEST(NwUeffect, NoTypeAbortsOnAnyTableSize) {
    const auto listing = runProcess({NW_UEFFECT_BIN, "list"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::istringstream in(listing.out);
    int ids = 0, refused = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("- ", 0) == 0) continue;
        const std::string id = line.substr(0, line.find(' '));
        ++ids;
        for (const char* table : {"0", "256", "1024", "1282", "2143"}) {
            const auto r = runProcess({NW_UEFFECT_BIN, "words", id, "--table", table});
            ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 2) << id << " --table " << table << ": " << r.exitCode
                                                            << " " << r.err;
            refused += r.exitCode == 2;
        }
    }
    EXPECT_EQ(ids, 99);
    // Refused: 82, 83 and 89 below 1025 (three sizes each), 199 below 257
    // (two), 200 below 1283 (four), 239 below 2144 (all five).
    EXPECT_EQ(refused, 3 * 3 + 2 + 4 + 5);
}

TEST(NwUeffect, WordsFollowTheSteps) {
    const auto r = runProcess({NW_UEFFECT_BIN, "words", "53", "--set", "1=3", "--ticks", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto set = r.out.find("message 1 1\ncoef 0 0\ncoef 1 0\ncoef 49 0\n");
    EXPECT_NE(set, std::string::npos) << r.out;
    // The filters come back on the fourth tick, not before.
    EXPECT_EQ(r.out.find("tick 3"), std::string::npos);
    EXPECT_NE(r.out.find("tick 4\ncoef 8 "), std::string::npos);
    const auto f = runProcess({NW_UEFFECT_BIN, "filter", "44100", "2", "1", "1", "11", "0", "64", "0"});
    EXPECT_EQ(f.out, "16384 0 0 0 0\n");
    const auto full = runProcess({"/bin/sh", "-c", std::string(NW_UEFFECT_BIN) + " list > /dev/full"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("standard output"), std::string::npos);
}

}  // namespace
