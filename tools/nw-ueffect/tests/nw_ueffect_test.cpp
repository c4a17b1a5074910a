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
