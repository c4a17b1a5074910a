// Conflict versions: adding, listing oldest first, the current version's
// date and device, replacing, marking resolved and removing the others.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/cloud/FileVersions.h"
#include "platform/cloud/ItemMoves.h"
#include "platform/cloud/tests/support/CloudTestSupport.h"
#include "platform/testing/Process.h"

namespace nw::cloud {
namespace {

using testing::CloudFolders;
using testing::fileText;
using testing::setModificationTime;
using testing::timeOfSeconds;
using testing::writeWithPosix;

TEST(FileVersions, CurrentVersionIsTheFileWithItsDateAndDevice) {
    CloudFolders f;
    auto item = f.documents / "Song.nwv1";
    // Without a file at the path there is no current version, so callers must test the result
    // before using it.
    EXPECT_FALSE(currentVersion(item));
    writeWithPosix(item, "now");
    setModificationTime(item, 1700000000);
    auto current = currentVersion(item);
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->isCurrent);
    EXPECT_EQ(current->id, "current");
    EXPECT_EQ(current->file, item);
    EXPECT_EQ(current->modificationDate, timeOfSeconds(1700000000));
    // The zeroed buffer and the size less one keep the name terminated even if gethostname fills
    // all 255 bytes it is given.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // No device name has been set on this item yet, so the saving computer falls back to this
    // machine's host name. The name set further down then takes its place.
    EXPECT_EQ(current->savingComputer, std::string(host));
    EXPECT_EQ(localDeviceName(), std::string(host));

    setDeviceName(item, "Studio Laptop");
    EXPECT_EQ(currentVersion(item)->savingComputer, "Studio Laptop");
    // The attribute as another tool reads it.
    NW_REQUIRE_PYTHON("os");
    auto read = nw::testing::runPython("import os, sys\nsys.stdout.write(os.getxattr(sys.argv[1], 'user.noteweave.device').decode())\n",
                                       {item.string()});
    EXPECT_EQ(read.out, "Studio Laptop") << read.err;
}

TEST(FileVersions, AddedVersionsListOldestFirstUntilResolved) {
    CloudFolders f;
    auto item = f.documents / "Riff.nwv2";
    writeWithPosix(item, "mine");
    // The later version is added first on purpose: 1700000200 goes in before 1700000100, so a list
    // in order of insertion would fail the checks below, and one ordered by date passes.
    auto later = addConflictVersion(item, "theirs, later", timeOfSeconds(1700000200), "Tablet");
    auto earlier = addConflictVersion(item, "theirs, earlier", timeOfSeconds(1700000100), "Phone");
    EXPECT_NE(later.id, earlier.id);
    EXPECT_FALSE(later.isCurrent);
    EXPECT_EQ(fileText(later.file), "theirs, later");

    auto versions = unresolvedConflictVersions(item);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].id, earlier.id);
    EXPECT_EQ(versions[0].savingComputer, "Phone");
    EXPECT_EQ(versions[0].modificationDate, timeOfSeconds(1700000100));
    EXPECT_EQ(versions[0].file, earlier.file);
    EXPECT_EQ(versions[1].id, later.id);

    // An empty string means success. Marking one version drops just that one from the unresolved
    // list, and the later version stays.
    EXPECT_EQ(markResolved(item, versions[0]), "");
    versions = unresolvedConflictVersions(item);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].id, later.id);
    EXPECT_EQ(markResolved(item, *currentVersion(item)), "");  // the current one has nothing to mark
    EXPECT_TRUE(unresolvedConflictVersions(f.documents / "Other.nwv2").empty());
}

TEST(FileVersions, ReplacingMovesTheVersionInAndRemoveOthersClearsThem) {
    CloudFolders f;
    auto item = f.documents / "Riff.nwv2";
    writeWithPosix(item, "mine");
    // The half second in the date lets the comparison after the replacement show that fractions
    // survive the move, which a whole-second file time would lose.
    auto theirs = addConflictVersion(item, "theirs", timeOfSeconds(1700000300.5), "Phone");
    addConflictVersion(item, "another", timeOfSeconds(1700000400), "Tablet");

    // The current version already is the item, so replacing the item with it has to succeed and
    // leave the bytes alone.
    EXPECT_EQ(replaceItemWithVersion(item, *currentVersion(item)), "");  // the current one: nothing moves
    EXPECT_EQ(fileText(item), "mine");

    EXPECT_EQ(replaceItemWithVersion(item, theirs), "");
    EXPECT_EQ(fileText(item), "theirs");
    EXPECT_FALSE(std::filesystem::exists(theirs.file));  // moved, not copied
    auto current = currentVersion(item);
    // The replacement brings the version's date and device along with its bytes: the item now
    // reads as saved by "Phone" at 1700000300.5, not by this host at the time of the move.
    EXPECT_EQ(current->modificationDate, theirs.modificationDate);
    EXPECT_EQ(current->savingComputer, "Phone");
    // Two versions were added and one was moved in, so the one from "Tablet" is left. Replacing
    // does not clear the remaining conflicts, which takes the separate removeOtherVersions call
    // below.
    EXPECT_EQ(unresolvedConflictVersions(item).size(), 1u);  // the moved one has no bytes left to offer

    EXPECT_EQ(removeOtherVersions(item), "");
    EXPECT_TRUE(unresolvedConflictVersions(item).empty());
    // The folder itself goes, not just the files in it, while the item keeps the text it was
    // given.
    EXPECT_FALSE(std::filesystem::exists(versionsFolder(item)));
    EXPECT_EQ(fileText(item), "theirs");
    EXPECT_EQ(removeOtherVersions(item), "");  // none: still fine
}

TEST(FileVersions, VersionFilesAreTheDocumentedJson) {
    NW_REQUIRE_PYTHON("json");
    CloudFolders f;
    auto item = f.documents / "Set.nwv3";
    writeWithPosix(item, "x");
    // A quarter second is exact in binary floating point, so the Python check can compare the date
    // with == and no tolerance.
    auto version = addConflictVersion(item, "y", timeOfSeconds(1700000000.25), "Phone");
    // A version's details sit beside it in the versions folder, in a file named after its id.
    auto json = versionsFolder(item) / (version.id + ".json");
    auto check = nw::testing::runPython(
        "import json, sys\nd = json.load(open(sys.argv[1]))\n"
        "assert d == {'modificationDate': 1700000000.25, 'savingComputer': 'Phone', 'resolved': False}, d\n",
        {json.string()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // Resolving keeps the details file and changes its flag, so the same path can be read again.
    // The `is True` below accepts a JSON true but not a 1.
    markResolved(item, version);
    check = nw::testing::runPython("import json, sys\nassert json.load(open(sys.argv[1]))['resolved'] is True\n",
                                   {json.string()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
}

}  // namespace
}  // namespace nw::cloud
