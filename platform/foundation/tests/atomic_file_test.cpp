/*
 * Checks atomic file replacement, staged writes and guarded reads on a real file system, inside
 * the root of a TestHome that each test makes for itself. The write tests go through
 * writeFileAtomically or StagedFile, read the target back, and count the entries beside it, so a
 * temporary left behind shows up as one entry too many. That count starts at two, because the root
 * already holds home/ and tmp/. The failure tests also look for the path or the reason in the
 * error text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The second content is shorter, 6 bytes against 13, so writing over the old bytes without
    // truncating would leave a tail of the first version and fail the comparison.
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
    // With SIGXFSZ ignored, a write past the limit returns an error; the signal's default action
    // would end the whole test process.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit goes down. The hard limit stays, so the process may raise the soft one
    // again without privilege.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept instead of asserted here, so the old limit is back before any check can
    // leave the test. Otherwise later tests in this process would run with a 64-byte file limit.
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

TEST(AtomicFile, AStagedFileGoesInPlaceOnlyWhenCommitted) {
    nw::testing::TestHome home;
    const auto table = home.root() / "a.tbl", list = home.root() / "a.json";
    ASSERT_TRUE(writeFileAtomically(table, bytesOf("old table")));
    {
        // The scope closes without a commit, so the destructor of staged is what has to remove the
        // temporary.
        StagedFile staged;
        ASSERT_TRUE(staged.stage(table, "new table", 9));
        EXPECT_EQ(readWholeFile(table), bytesOf("old table")) << "staged, not yet in place";
        EXPECT_EQ(filesIn(home.root()), 4u) << "the temporary beside it";
    }
    EXPECT_EQ(readWholeFile(table), bytesOf("old table"));
    EXPECT_EQ(filesIn(home.root()), 3u) << "an uncommitted stage leaves nothing behind";

    StagedFile first, second;
    ASSERT_TRUE(first.stage(table, "new table", 9));
    std::string error;
    // A failed stage must leave the object usable: second is staged again below with a good path
    // and then committed.
    EXPECT_FALSE(second.stage(home.root() / "no-folder" / "a.json", "[]", 2, &error));
    EXPECT_NE(error.find("no-folder/a.json: No such file or directory"), std::string::npos) << error;
    ASSERT_TRUE(second.stage(list, "[]", 2));
    // Both files are staged before either is committed, and the commits run in the opposite order,
    // so neither stage may depend on the other.
    ASSERT_TRUE(second.commit());
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readWholeFile(table), bytesOf("new table"));
    EXPECT_EQ(readWholeFile(list), bytesOf("[]"));
    EXPECT_EQ(filesIn(home.root()), 4u);
}

TEST(AtomicFile, ARegularFileReadRefusesFoldersAndDevicesWithTheReason) {
    nw::testing::TestHome home;
    std::string error;
    EXPECT_FALSE(readRegularFile(home.root(), &error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
    EXPECT_FALSE(readRegularFile("/dev/zero", &error)) << "a device would never end";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(readRegularFile(home.root() / "missing", &error));
    EXPECT_NE(error.find("missing: No such file or directory"), std::string::npos) << error;
    ASSERT_TRUE(writeFileAtomically(home.root() / "f", bytesOf("abc")));
    EXPECT_EQ(readRegularFile(home.root() / "f"), bytesOf("abc"));
}

// Writing to a pipe (or a device such as /dev/null) must not put a plain
// file in its place: the reader at the other end gets the bytes, and the
// path is still a pipe afterwards, staged or written at once.
TEST(AtomicFile, APipeNamedAsTheTargetTakesTheBytesAndStaysAPipe) {
    nw::testing::TestHome home;
    const auto path = home.root() / "out.fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The reader is open first, so the writer's open does not wait.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("one"), &error)) << error;
    StagedFile staged;
    ASSERT_TRUE(staged.stage(path, "two", 3, &error)) << error;
    ASSERT_TRUE(staged.commit(&error)) << error;

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced by a file";
    char got[16] = {};
    // One read takes both writes, because a pipe keeps the order of bytes but no boundary between
    // writes: 3 + 3 bytes fit easily in 16.
    const ssize_t n = ::read(reader, got, sizeof got);
    ::close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? std::size_t(n) : 0), "onetwo");
    EXPECT_EQ(filesIn(home.root()), 3u) << "home/, tmp/ and the pipe: no temporary left behind";
}
