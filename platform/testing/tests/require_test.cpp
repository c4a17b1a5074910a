// The guard tests put in front of an independent tool: under CI a missing
// one fails the test, outside CI it skips with the reason.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/Process.h"

namespace {

void needsAModuleThatDoesNotExist() { NW_REQUIRE_PYTHON("nw_no_such_module_4711"); }
void needsAProgramThatDoesNotExist() { NW_REQUIRE_PROGRAM("nw-no-such-program-4711", "nw-no-such-package"); }
void needsAFileThatDoesNotExist() { NW_REQUIRE_FILE("/nonexistent/nw-4711.sf2", "nw-no-such-package"); }
void needsOnlyWhatIsThere() { NW_REQUIRE_PROGRAM("sh", ""); }

// Runs `f` with CI set to `ci` (nullptr: unset), the previous value restored.
template <class F>
void withCi(const char* ci, F&& f) {
    const char* old = std::getenv("CI");
    const std::string saved = old ? old : "";
    if (ci) ::setenv("CI", ci, 1);
    else ::unsetenv("CI");
    f();
    if (old) ::setenv("CI", saved.c_str(), 1);
    else ::unsetenv("CI");
}

// What `f` reported, intercepted so this test itself neither fails nor skips.
struct Reported {
    ::testing::TestPartResultArray results;
    explicit Reported(void (*f)()) {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        f();
    }
};

}  // namespace

TEST(RequireAvailable, UnderCiAMissingModuleProgramOrFileFailsTheTest) {
    for (auto* f : {&needsAModuleThatDoesNotExist, &needsAProgramThatDoesNotExist, &needsAFileThatDoesNotExist}) {
        withCi("true", [&] {
            const Reported reported(f);
            const auto& results = reported.results;
            ASSERT_EQ(results.size(), 1);
            EXPECT_TRUE(results.GetTestPartResult(0).fatally_failed());
            EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("4711"), std::string::npos)
                << "the reason names what is missing";
        });
    }
    // The gtest way of saying the same for one case.
    withCi("1", [] { EXPECT_FATAL_FAILURE(needsAModuleThatDoesNotExist(), "nw_no_such_module_4711"); });
}

TEST(RequireAvailable, OutsideCiItSkipsWithTheReason) {
    for (const char* ci : {static_cast<const char*>(nullptr), ""}) {
        withCi(ci, [] {
            const Reported reported(&needsAProgramThatDoesNotExist);
            const auto& results = reported.results;
            ASSERT_EQ(results.size(), 1);
            EXPECT_TRUE(results.GetTestPartResult(0).skipped());
            EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("nw-no-such-package"),
                      std::string::npos);
        });
    }
}

TEST(RequireAvailable, WhatIsThereNeitherFailsNorSkips) {
    withCi("true", [] { EXPECT_EQ(Reported(&needsOnlyWhatIsThere).results.size(), 0); });
}
