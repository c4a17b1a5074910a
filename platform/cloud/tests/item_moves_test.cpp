// Moves, removal, atomic writes and whole reads of container items.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/cloud/FileVersions.h"
#include "platform/cloud/ItemMoves.h"
#include "platform/cloud/tests/support/CloudTestSupport.h"

namespace nw::cloud {
namespace {

using testing::CloudFolders;
using testing::fileText;
using testing::writeWithPosix;

TEST(ItemMoves, MovesAndRefusesAnExistingDestination) {
    CloudFolders f;
    auto local = f.home.root() / "local";
    std::filesystem::create_directories(local);
    writeWithPosix(local / "A.nwv2", "local a");
    writeWithPosix(local / "B.nwv2", "local b");
    writeWithPosix(f.documents / "B.nwv2", "cloud b");

    struct Case {
        const char* what;
        std::filesystem::path from, to;
        bool ok;
    };
    // The rows run in order and depend on each other: the last one moves back the file that the
    // first one put into the container.
    const Case cases[] = {
        {"into the container", local / "A.nwv2", f.documents / "A.nwv2", true},
        {"onto an existing name", local / "B.nwv2", f.documents / "B.nwv2", false},
        {"from nowhere", local / "None.nwv2", f.documents / "None.nwv2", false},
        {"back out again", f.documents / "A.nwv2", local / "A.nwv2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is true for the move back out as well, so here the two paths alone decide the
        // direction.
        auto error = setUbiquitous(true, c.from, c.to);
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    EXPECT_EQ(fileText(local / "A.nwv2"), "local a");
    EXPECT_FALSE(std::filesystem::exists(f.documents / "A.nwv2"));
    EXPECT_EQ(fileText(local / "B.nwv2"), "local b");  // both untouched by the refused move
    EXPECT_EQ(fileText(f.documents / "B.nwv2"), "cloud b");
    // The refusal carries the system's text for an existing file, so a caller can tell it from
    // other failures. B.nwv2 is still at both ends because the loop's move was refused.
    EXPECT_NE(moveItem(local / "B.nwv2", f.documents / "B.nwv2").find("File exists"), std::string::npos);
    EXPECT_EQ(moveItem(f.documents / "B.nwv2", f.documents / "C.nwv2"), "");
    EXPECT_EQ(fileText(f.documents / "C.nwv2"), "cloud b");
}

// /dev/shm is another file system than the test home on most machines:
// there the move copies, syncs, renames and unlinks.
TEST(ItemMoves, MovesAcrossFileSystems) {
    CloudFolders f;
    struct stat home {}, shm {};
    // Equal device numbers mean one file system, where a plain rename would do and the copying
    // path would not be exercised, so the test is skipped.
    if (::stat(f.home.root().c_str(), &home) != 0 || ::stat("/dev/shm", &shm) != 0 || home.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto other = std::filesystem::path("/dev/shm") / ("nw-cloud-" + std::to_string(::getpid()));
    std::filesystem::create_directories(other);
    writeWithPosix(other / "X.nwv1", std::string(200000, 'x'));
    ::chmod((other / "X.nwv1").c_str(), 0640);
    writeWithPosix(other / "Y.nwv1", "y");
    writeWithPosix(f.documents / "Y.nwv1", "existing y");

    EXPECT_EQ(moveItem(other / "X.nwv1", f.documents / "X.nwv1"), "");
    EXPECT_FALSE(std::filesystem::exists(other / "X.nwv1"));
    EXPECT_EQ(fileText(f.documents / "X.nwv1"), std::string(200000, 'x'));
    struct stat moved {};
    ASSERT_EQ(::stat((f.documents / "X.nwv1").c_str(), &moved), 0);
    // The mask drops the file type bits and leaves the permissions. A copy is a new file with a
    // mode of its own, so 0640 shows that the move carried the source's mode over.
    EXPECT_EQ(moved.st_mode & 0777, 0640u);

    // An existing destination is refused across file systems too, and the source must not be
    // unlinked when that happens.
    EXPECT_NE(moveItem(other / "Y.nwv1", f.documents / "Y.nwv1"), "");
    EXPECT_EQ(fileText(other / "Y.nwv1"), "y");
    EXPECT_EQ(fileText(f.documents / "Y.nwv1"), "existing y");
    // The iterator also lists dot names, so a hidden temporary left by either the finished or the
    // refused move would show up here.
    for (auto& entry : std::filesystem::directory_iterator(f.documents))  // no temporary left behind
        EXPECT_TRUE(entry.path().filename() == "X.nwv1" || entry.path().filename() == "Y.nwv1") << entry.path();
    // This folder lies outside the test home, so the test removes it itself.
    std::filesystem::remove_all(other);
}

TEST(ItemMoves, RemoveDropsTheItemItsStubAndItsVersions) {
    CloudFolders f;
    auto item = f.documents / "A.nwv2";
    writeWithPosix(item, "a");
    // The stub's name is the item's with a leading dot and a ".cloudstub" ending, which is how
    // removeItem can find it from the item's path alone.
    writeWithPosix(f.documents / ".A.nwv2.cloudstub", R"({"size":1,"mtime":1})");
    addConflictVersion(item, "other", std::chrono::system_clock::now(), "Phone");
    // Checked beforehand, since the later check that the folder is gone would prove nothing if it
    // had never been made.
    ASSERT_TRUE(std::filesystem::exists(versionsFolder(item)));
    EXPECT_EQ(removeItem(item), "");
    EXPECT_FALSE(std::filesystem::exists(item));
    EXPECT_FALSE(std::filesystem::exists(f.documents / ".A.nwv2.cloudstub"));
    EXPECT_FALSE(std::filesystem::exists(versionsFolder(item)));
    EXPECT_NE(removeItem(item), "");  // nothing left to remove
}

TEST(ItemMoves, WritesAtomicallyAndReadsWhole) {
    CloudFolders f;
    auto item = f.documents / "W.nwv1";
    // The explicit length keeps the zero byte and the "b" after it. Built from the literal alone,
    // the string would end at the zero and hold just "a".
    std::string bytes("a\0b", 3);
    EXPECT_EQ(writeFileAtomically(item, bytes), "");
    EXPECT_EQ(readWholeFile(item), bytes);
    std::string error;
    // A failed read gives an empty optional and fills the error text, so a missing file can be
    // told from an empty one.
    EXPECT_FALSE(readWholeFile(f.documents / "none", &error));
    EXPECT_NE(error, "");
    // The write does not create missing parent folders; it reports an error instead.
    EXPECT_NE(writeFileAtomically(f.documents / "no folder" / "x", "x"), "");
    EXPECT_FALSE(readWholeFile(f.documents, &error));  // a folder is not read
}

}  // namespace
}  // namespace nw::cloud
