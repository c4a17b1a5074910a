// The token store's file backend: mode 0600 whatever was there before or
// the umask says, whole replacement, erase leaves no file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/net/TokenStore.h"
#include "platform/testing/TestHome.h"

namespace nw::net {
namespace {

// The mask drops the file type and keeps the permission bits together with setuid, setgid and
// sticky, so comparing with 0600 rules those out too. If stat fails, the zeroed struct makes the
// result 0.
mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

TEST(TokenStore, FileBackendKeepsTheSecretPrivateAndErasesIt) {
    testing::TestHome home;
    const auto file = home.home() / "Library" / "Token";
    // A mask of 0 removes no bits at creation, so the 0600 below has to come from the store
    // itself.
    const mode_t oldMask = ::umask(0);  // a careless umask must not widen the file
    TokenStore store("svc", "acct", file, TokenStore::Backend::FileOnly);
    EXPECT_EQ(store.load(), std::nullopt);
    std::string error;
    ASSERT_TRUE(store.save("first secret", &error)) << error;
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(store.load(), "first secret");

    ASSERT_TRUE(store.save("second", &error)) << error;
    EXPECT_EQ(store.load(), "second");
    // A second store on the same path shows that the secret is read from the file and not
    // remembered by the first object.
    EXPECT_EQ(TokenStore("svc", "acct", file, TokenStore::Backend::FileOnly).load(), "second");

    EXPECT_TRUE(store.erase());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(store.load(), std::nullopt);
    // Erasing when nothing is stored counts as success.
    EXPECT_TRUE(store.erase());
    ::umask(oldMask);
    // No temporary left beside it.
    EXPECT_TRUE(std::filesystem::is_empty(file.parent_path()));
}

TEST(TokenStore, AnOldWideFileIsReplacedByAPrivateOne) {
    testing::TestHome home;
    const auto file = home.home() / "Token";
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the mode is set.
    std::ofstream(file) << "old";
    ::chmod(file.c_str(), 0644);
    TokenStore store("svc", "acct", file, TokenStore::Backend::FileOnly);
    ASSERT_TRUE(store.save("new"));
    // Merely rewriting the old file in place would have left it at 0644.
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(store.load(), "new");
}

TEST(TokenStore, WithoutASessionBusTheFileBackendServes) {
    testing::TestHome home;
    testing::ScopedEnvironmentVariable noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const auto file = home.home() / "Token";
    // No backend is named here, so the store has to settle on the file by itself.
    TokenStore store("svc", "acct", file);
    ASSERT_TRUE(store.save("s"));
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(store.load(), "s");
    EXPECT_TRUE(store.erase());
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace nw::net
