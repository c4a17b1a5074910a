#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/TestHome.h"

using namespace nw::foundation;
namespace plist = nw::plist;

TEST(UserDefaults, SynchronizedValuesReachAFreshObject) {
    nw::testing::TestHome home;
    const auto file = UserDefaults::defaultsFilePath();
    EXPECT_EQ(file, home.home() / "Library" / "Preferences" / "noteweave.plist");
    UserDefaults d(file);
    d.setBool("app_settings_load_result", true);
    d.setInteger("count", -3);
    d.setDouble("volume", 0.5);
    d.setString("last_version", "2.0.0");
    d.setObject("list", plist::Array{1, "a"});
    d.setString("doomed", "x");
    d.removeObjectForKey("doomed");
    ASSERT_TRUE(d.synchronize());
    // Read while the writer is still alive: only synchronize() can have
    // written the file, not the writer's destructor.
    UserDefaults fresh(file);
    EXPECT_EQ(fresh.loadError(), plist::PlistError::None);
    EXPECT_TRUE(fresh.boolForKey("app_settings_load_result"));
    EXPECT_EQ(fresh.integerForKey("count"), -3);
    EXPECT_DOUBLE_EQ(fresh.doubleForKey("volume"), 0.5);
    EXPECT_EQ(fresh.stringForKey("last_version"), "2.0.0");
    EXPECT_EQ(fresh.objectForKey("list"), plist::Value(plist::Array{1, "a"}));
    EXPECT_FALSE(fresh.objectForKey("doomed"));
    // Missing keys and other types give the fallback.
    EXPECT_EQ(fresh.integerForKey("missing", 7), 7);
    EXPECT_EQ(fresh.integerForKey("last_version", 9), 9);
    EXPECT_FALSE(fresh.stringForKey("count"));
}

TEST(UserDefaults, StandardDefaultsWriteAtOrderlyExit) {
    nw::testing::TestHome home;
    // A child process sets a value and exits normally without synchronize.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        UserDefaults::standardUserDefaults().setString("project_load_result", "done");
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    UserDefaults fresh(UserDefaults::defaultsFilePath());
    EXPECT_EQ(fresh.stringForKey("project_load_result"), "done");
}

TEST(UserDefaultsDeathTest, StandardDefaultsTakeValuesWhileTheProcessExits) {
    nw::testing::TestHome home;
    // The child registers its handler before the defaults exist, so it runs
    // after everything made later was torn down, as a worker still setting a
    // value at exit would. (Forked, not re-run, so it shares this home.)
    EXPECT_EXIT(
        {
            std::atexit([] { UserDefaults::standardUserDefaults().setString("late", "value"); });
            UserDefaults::standardUserDefaults().setString("project_load_result", "done");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The orderly-exit write still happened.
    EXPECT_EQ(UserDefaults(UserDefaults::defaultsFilePath()).stringForKey("project_load_result"), "done");
}

TEST(UserDefaults, ACorruptFileIsReportedAndKeptUntilReplaced) {
    nw::testing::TestHome home;
    const auto file = UserDefaults::defaultsFilePath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "bplist00 not really";
    {
        UserDefaults d(file);
        EXPECT_EQ(d.loadError(), plist::PlistError::Malformed);
        EXPECT_FALSE(d.objectForKey("anything"));
        EXPECT_TRUE(d.synchronize());  // nothing pending: the file stays
    }
    EXPECT_EQ(std::filesystem::file_size(file), 19u);
    UserDefaults d(file);
    d.setInteger("n", 1);
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(file).integerForKey("n"), 1);
}
