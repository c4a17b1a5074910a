#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "platform/testing/TestHome.h"

using namespace nw::foundation;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::size_t filesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(AtomicFile, ReplacesTheFileWhole) {
    nw::testing::TestHome home;
    const auto path = home.root() / "song.nwv1";
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("first version")));
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("second")));
    EXPECT_EQ(readWholeFile(path), bytesOf("second"));
    EXPECT_EQ(filesIn(home.root()), 3u) << "home/, tmp/ and the file: no temporary left behind";
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    nw::testing::TestHome home;
    const auto path = home.root() / "song.nwv1";
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("the old song")));

    // A file-size limit makes the write itself fail half way (EFBIG).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = writeFileAtomically(path, std::vector<std::uint8_t>(4096, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("song.nwv1"), std::string::npos) << error;
    EXPECT_EQ(readWholeFile(path), bytesOf("the old song"));
    EXPECT_EQ(filesIn(home.root()), 3u) << "the temporary must be removed";

    // A target that cannot be replaced (a folder) fails the same way.
    fs::create_directory(home.root() / "folder");
    EXPECT_FALSE(writeFileAtomically(home.root() / "folder", bytesOf("x")));
    EXPECT_TRUE(fs::is_directory(home.root() / "folder"));
    EXPECT_FALSE(readWholeFile(home.root() / "folder"));
}
