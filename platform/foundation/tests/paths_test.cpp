/*
 * Checks how the home, caches, temporary and resource folders follow from environment variables,
 * and that ensureHomeLayout creates the home's folders. The tests change process-wide state, the
 * environment and the working folder. The order of those changes and the path calls therefore
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Paths.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;
using namespace nw::foundation;

TEST(Paths, HomeLayoutUnderNoteweaveHome) {
    nw::testing::TestHome home;
    EXPECT_EQ(homeDirectory(), home.home());
    EXPECT_EQ(cachesDirectory(), home.home() / "Library" / "Caches");
    EXPECT_EQ(temporaryDirectory(), home.home() / "tmp");
    ASSERT_TRUE(ensureHomeLayout());
    for (const char* sub : {"Documents", "Library", "Library/Caches", "tmp"})
        EXPECT_TRUE(fs::is_directory(home.home() / sub)) << sub;
}

TEST(Paths, FallsBackToXdgDataHomeThenHome) {
    nw::testing::TestHome home;
    ::unsetenv("NOTEWEAVE_HOME");
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(homeDirectory(), fs::path("/xdg/noteweave"));
    // XDG_DATA_HOME moves the home but not the temporary folder, which comes from the test home
    // here.
    EXPECT_EQ(temporaryDirectory(), home.tmp());
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(homeDirectory(), fs::path("/home/u/.local/share/noteweave"));
}

TEST(Paths, ResourceDirectoryFollowsEnvironment) {
    ::setenv("NOTEWEAVE_RESOURCES", "/res", 1);
    EXPECT_EQ(resourceDirectory(), fs::path("/res"));
}

TEST(Paths, RelativeHomesAreMadeAbsoluteOrIgnored) {
    nw::testing::TestHome home;
    const fs::path before = fs::current_path();
    fs::current_path(home.root());
    ::setenv("NOTEWEAVE_HOME", "rel/home", 1);
    std::string error;
    ASSERT_TRUE(ensureHomeLayout(&error)) << error;
    fs::current_path(before);
    // Fixed at start: moving the working folder afterwards moves nothing.
    EXPECT_EQ(homeDirectory(), home.root() / "rel/home");
    // ensureHomeLayout rewrites the variable itself to the absolute path, so whatever reads it
    // later no longer depends on the working folder.
    EXPECT_EQ(std::string(std::getenv("NOTEWEAVE_HOME")), (home.root() / "rel/home").string());
    EXPECT_TRUE(fs::is_directory(home.root() / "rel/home/Library/Caches"));

    ::unsetenv("NOTEWEAVE_HOME");
    ::setenv("XDG_DATA_HOME", "relative-xdg", 1);
    ::setenv("HOME", "/home/u", 1);
    // A relative XDG_DATA_HOME is skipped, not resolved, so the lookup goes on to HOME.
    EXPECT_EQ(homeDirectory(), fs::path("/home/u/.local/share/noteweave"));
    ::unsetenv("XDG_DATA_HOME");
}
