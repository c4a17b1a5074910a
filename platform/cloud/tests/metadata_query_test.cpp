// The documents folder's query: what a scan reports per item, and the
// notices (gathering, coalesced live updates, polling, updates off, stop and
// restart) on the main queue.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/MetadataQuery.h"
#include "platform/cloud/tests/support/CloudTestSupport.h"

namespace nw::cloud {
namespace {

using testing::CloudFolders;
using testing::pumpMainQueueFor;
using testing::pumpMainQueueUntil;
using testing::setModificationTime;
using testing::timeOfSeconds;
using testing::writeWithPosix;

struct Counts {
    int gathered = 0;
    int updated = 0;
};

void observe(MetadataQuery& query, Counts& counts) {
    query.setDidFinishGathering([&] { ++counts.gathered; });
    query.setDidUpdate([&] { ++counts.updated; });
}

bool hasItem(const MetadataQuery& query, const std::string& name) {
    for (std::size_t i = 0; i < query.resultCount(); ++i)
        if (query.resultAtIndex(i).name == name) return true;
    return false;
}

// Writes one file from a child process with plain POSIX calls.
void writeFromAnotherProcess(const std::filesystem::path& path, const std::string& text) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeWithPosix(path, text);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A started query over a fresh documents folder, its notices counted.
class MetadataQueryNotices : public ::testing::Test {
protected:
    void SetUp() override { observe(query, counts); }
    // Starts and waits for the gathering notice.
    void startAndGather() {
        query.start();
        ASSERT_TRUE(pumpMainQueueUntil([&] { return counts.gathered == 1; }, 5));
    }
    CloudFolders f;
    MetadataQuery query{f.documents};
    Counts counts;
};

TEST(MetadataQuery, ScanReportsItemsStubsAndDownloadsButNoDotNames) {
    CloudFolders f;
    const auto& d = f.documents;
    writeWithPosix(d / "Song.nwv1", "song");
    setModificationTime(d / "Song.nwv1", 1700000000.25);
    writeWithPosix(d / ".editing.nwv1", "working copy");
    writeWithPosix(d / ".hidden", "x");
    writeWithPosix(d / ".Song.nwv1.part", "");  // a newer download under way
    writeWithPosix(d / ".Remote.nwv2.cloudstub", R"({"size":3,"mtime":1600000000.5})");
    writeWithPosix(d / ".Remote.nwv2.part", "");
    writeWithPosix(d / ".Gone.nwv3.cloudstub", R"({"size":3,"mtime":1500000000})");
    writeWithPosix(d / "B.nwv3", "b");
    setModificationTime(d / "B.nwv3", 1650000000);
    writeWithPosix(d / ".B.nwv3.cloudstub", R"({"size":9,"mtime":1660000000})");  // a newer remote version
    writeWithPosix(d / "..dot.nwv1.cloudstub", R"({"size":1,"mtime":1})");           // stub of a dot-name
    writeWithPosix(d / ".broken.nwv2.cloudstub", "not json");
    std::filesystem::create_directories(d / ".versions" / "Song.nwv1");
    std::filesystem::create_directories(d / "Folder");

    struct Expected {
        const char* name;
        DownloadStatus status;
        bool downloading;
        std::optional<double> date;
    };
    const Expected expected[] = {
        {"B.nwv3", DownloadStatus::Other, false, 1650000000},
        {"Gone.nwv3", DownloadStatus::NotDownloaded, false, 1500000000},
        {"Remote.nwv2", DownloadStatus::NotDownloaded, true, 1600000000.5},
        {"Song.nwv1", DownloadStatus::Current, true, 1700000000.25},
    };
    auto items = scanDocumentsFolder(d);
    ASSERT_EQ(items.size(), std::size(expected) + 1);  // + broken.nwv2 below
    // ".broken.nwv2.cloudstub" is an item without a date.
    auto broken = std::find_if(items.begin(), items.end(), [](const CloudItem& i) { return i.name == "broken.nwv2"; });
    ASSERT_NE(broken, items.end());
    EXPECT_FALSE(broken->contentChangeDate);
    items.erase(broken);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items[i].name, expected[i].name);
        EXPECT_EQ(items[i].status, expected[i].status);
        EXPECT_EQ(items[i].isDownloading, expected[i].downloading);
        ASSERT_TRUE(items[i].contentChangeDate);
        EXPECT_EQ(*items[i].contentChangeDate, timeOfSeconds(*expected[i].date));
        EXPECT_EQ(items[i].address, fileUrlForPath(d / expected[i].name));
    }

    // The query holds the same, sorted by name, after its gathering notice.
    MetadataQuery query(d);
    Counts counts;
    observe(query, counts);
    query.start();
    EXPECT_TRUE(query.isStarted());
    ASSERT_TRUE(pumpMainQueueUntil([&] { return counts.gathered == 1; }, 5));
    ASSERT_EQ(query.resultCount(), 5u);
    EXPECT_EQ(query.resultAtIndex(0).name, "B.nwv3");
    EXPECT_EQ(query.resultAtIndex(4).name, "broken.nwv2");  // byte order: upper case first
    EXPECT_EQ(counts.updated, 0);
}

TEST(MetadataQuery, MissingFolderScansEmpty) {
    CloudFolders f;
    EXPECT_TRUE(scanDocumentsFolder(f.root / "absent").empty());
}

// Another process writes a file: the update arrives within 2 s; a burst of
// writes is coalesced into one notice.
TEST_F(MetadataQueryNotices, ReportsAnotherProcessesWriteWithinTwoSecondsCoalesced) {
    startAndGather();
    EXPECT_EQ(query.resultCount(), 0u);

    auto written = std::chrono::steady_clock::now();
    writeFromAnotherProcess(f.documents / "Other.nwv2", "from elsewhere");
    ASSERT_TRUE(pumpMainQueueUntil([&] { return hasItem(query, "Other.nwv2"); }, 2.0));
    EXPECT_LT(std::chrono::steady_clock::now() - written, std::chrono::seconds(2));
    EXPECT_EQ(counts.updated, 1);

    for (int i = 0; i < 10; ++i) writeWithPosix(f.documents / ("Burst" + std::to_string(i) + ".nwv2"), "x");
    ASSERT_TRUE(pumpMainQueueUntil([&] { return query.resultCount() == 11; }, 2.0));
    pumpMainQueueFor(0.6);
    EXPECT_EQ(counts.updated, 2);
    EXPECT_EQ(counts.gathered, 1);
}

TEST_F(MetadataQueryNotices, PollingAloneReportsAChange) {
    query.setUsesInotifyForTesting(false);
    startAndGather();
    writeFromAnotherProcess(f.documents / "Polled.nwv1", "p");
    pumpMainQueueFor(0.5);
    EXPECT_EQ(counts.updated, 0);  // no inotify: nothing before the next poll
    ASSERT_TRUE(pumpMainQueueUntil([&] { return hasItem(query, "Polled.nwv1"); }, 3.0));
    EXPECT_EQ(counts.updated, 1);
}

TEST_F(MetadataQueryNotices, DisabledUpdatesPostNothingUntilEnabled) {
    startAndGather();

    query.disableUpdates();
    writeFromAnotherProcess(f.documents / "Late.nwv2", "late");
    query.rescanNowForTesting();
    pumpMainQueueFor(1.0);
    EXPECT_EQ(counts.updated, 0);
    EXPECT_EQ(query.resultCount(), 0u);  // the result set stays as it was

    query.enableUpdates();
    EXPECT_TRUE(hasItem(query, "Late.nwv2"));
    ASSERT_TRUE(pumpMainQueueUntil([&] { return counts.updated == 1; }, 2));
    pumpMainQueueFor(0.5);
    EXPECT_EQ(counts.updated, 1);
}

TEST_F(MetadataQueryNotices, StopSilencesAndRestartGathersAgain) {
    query.start();  // a second start while started changes nothing
    startAndGather();
    writeWithPosix(f.documents / "Kept.nwv1", "k");
    query.stop();
    EXPECT_FALSE(query.isStarted());
    pumpMainQueueFor(1.0);
    EXPECT_EQ(counts.updated, 0);
    EXPECT_EQ(query.resultCount(), 0u);  // the last scan stays readable while stopped

    query.start();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return counts.gathered == 2; }, 5));
    EXPECT_TRUE(hasItem(query, "Kept.nwv1"));
    writeWithPosix(f.documents / "After.nwv1", "a");
    ASSERT_TRUE(pumpMainQueueUntil([&] { return counts.updated >= 1; }, 2)) << counts.updated;
    EXPECT_TRUE(hasItem(query, "After.nwv1"));
    EXPECT_EQ(counts.updated, 1);
}

TEST_F(MetadataQueryNotices, RescanNowInstallsAndPostsAnUpdate) {
    query.start();
    writeWithPosix(f.documents / "Now.nwv3", "n");
    query.rescanNowForTesting();
    EXPECT_TRUE(hasItem(query, "Now.nwv3"));
    ASSERT_TRUE(pumpMainQueueUntil([&] { return counts.gathered == 1 && counts.updated == 1; }, 2));
}

// A notice of an earlier start that had not run when the query stopped is
// not delivered after a restart: one gathering notice per start that lasts.
TEST_F(MetadataQueryNotices, NoticeOfAnEarlierStartIsDropped) {
    query.start();
    query.rescanNowForTesting();
    query.stop();
    query.rescanNowForTesting();  // stopped: no notice
    query.start();
    pumpMainQueueFor(0.5);
    EXPECT_EQ(counts.gathered, 1);
    EXPECT_EQ(counts.updated, 0);
}

TEST(MetadataQuery, NoticeQueuedBeforeTheQueryGoesIsDropped) {
    CloudFolders f;
    Counts counts;
    {
        MetadataQuery query(f.documents);
        observe(query, counts);
        query.start();
    }
    pumpMainQueueFor(0.3);
    EXPECT_EQ(counts.gathered, 0);
}

}  // namespace
}  // namespace nw::cloud
