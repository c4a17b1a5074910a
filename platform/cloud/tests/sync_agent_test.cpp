// Download requests: the refusing default, and the folder agent's stubs,
// downloads (at once and deferred), failures and spooled requests, seen
// through the scan as the mirror sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/cloud/MetadataQuery.h"
#include "platform/cloud/SyncAgent.h"
#include "platform/cloud/tests/support/CloudTestSupport.h"

namespace nw::cloud {
namespace {

using testing::CloudFolders;
using testing::fileText;
using testing::setModificationTime;
using testing::timeOfSeconds;
using testing::writeWithPosix;

// Scans the folder anew on each call, so a test sees what is on disk at that moment and not the
// agent's own view. Gives nullopt when the scan lists no such name.
std::optional<CloudItem> itemNamed(const std::filesystem::path& documents, const std::string& name) {
    for (auto& item : scanDocumentsFolder(documents))
        if (item.name == name) return item;
    return std::nullopt;
}

// Puts the agent in place for the test and the refusing default back after.
struct ScopedAgent {
    explicit ScopedAgent(std::shared_ptr<SyncAgent> agent) { setSyncAgent(std::move(agent)); }
    // A failed ASSERT_ returns from the test body early; this still runs then, so the next test
    // does not inherit the agent.
    ~ScopedAgent() { setSyncAgent(nullptr); }
};

TEST(SyncAgent, DefaultRefuses) {
    // Set explicitly, so the result does not depend on which tests ran before.
    setSyncAgent(nullptr);
    EXPECT_EQ(startDownloadingItem("/tmp/anything.nwv1"), "no sync agent");
}

TEST(FolderSyncAgent, ServesAStubAndDownloadsOnRequest) {
    CloudFolders f;
    writeWithPosix(f.remote / "Riff.nwv2", "remote bytes");
    // A fixed date in the past cannot be mistaken for the time of the test run, so the date checks
    // below show that the remote file's date was carried over.
    setModificationTime(f.remote / "Riff.nwv2", 1600000123);
    // Shared, because the test keeps using the agent directly while startDownloadingItem() reaches
    // it through setSyncAgent().
    auto agent = std::make_shared<FolderSyncAgent>(f.remote, f.documents);
    ScopedAgent scoped(agent);

    ASSERT_TRUE(agent->serveStub("Riff.nwv2"));
    // No stub is served for a name without a remote file, nor for one that climbs out of the
    // remote folder.
    EXPECT_FALSE(agent->serveStub("Absent.nwv2"));
    EXPECT_FALSE(agent->serveStub("../Riff.nwv2"));
    auto stubbed = itemNamed(f.documents, "Riff.nwv2");
    ASSERT_TRUE(stubbed);
    EXPECT_EQ(stubbed->status, DownloadStatus::NotDownloaded);
    EXPECT_EQ(stubbed->contentChangeDate, timeOfSeconds(1600000123));
    // The scan lists the item under its real name although no file of that name exists yet; the
    // stub alone stands for it.
    EXPECT_FALSE(std::filesystem::exists(f.documents / "Riff.nwv2"));

    // An empty string means the request was accepted. Downloads are not deferred here, so the
    // content can be checked on the next line without waiting.
    EXPECT_EQ(startDownloadingItem(f.documents / "Riff.nwv2"), "");
    EXPECT_EQ(fileText(f.documents / "Riff.nwv2"), "remote bytes");
    // Neither the stub nor a partial file may stay behind once the real file is in place.
    EXPECT_FALSE(std::filesystem::exists(f.documents / ".Riff.nwv2.cloudstub"));
    EXPECT_FALSE(std::filesystem::exists(f.documents / ".Riff.nwv2.part"));
    auto current = itemNamed(f.documents, "Riff.nwv2");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->status, DownloadStatus::Current);
    EXPECT_FALSE(current->isDownloading);
    EXPECT_EQ(current->contentChangeDate, timeOfSeconds(1600000123));  // the remote file's date
    // Requests are recorded by their path in the documents folder, not by the remote one.
    EXPECT_EQ(agent->requested(), std::vector<std::filesystem::path>{f.documents / "Riff.nwv2"});
}

TEST(FolderSyncAgent, DeferredDownloadShowsDownloadingUntilCompleted) {
    CloudFolders f;
    writeWithPosix(f.remote / "Set.nwv3", "set");
    FolderSyncAgent agent(f.remote, f.documents);
    ASSERT_TRUE(agent.serveStub("Set.nwv3"));
    agent.setDeferDownloads(true);
    // Accepted, though nothing is copied yet: until completion the item is still NotDownloaded,
    // and isDownloading is what tells it from an untouched stub.
    EXPECT_EQ(agent.startDownloading(f.documents / "Set.nwv3"), "");
    auto waiting = itemNamed(f.documents, "Set.nwv3");
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->status, DownloadStatus::NotDownloaded);
    EXPECT_TRUE(waiting->isDownloading);

    agent.completePendingDownloads();
    auto done = itemNamed(f.documents, "Set.nwv3");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, DownloadStatus::Current);
    EXPECT_FALSE(done->isDownloading);
    EXPECT_EQ(fileText(f.documents / "Set.nwv3"), "set");
}

TEST(FolderSyncAgent, FailuresLeaveTheStubAlone) {
    CloudFolders f;
    writeWithPosix(f.remote / "A.nwv2", "a");
    FolderSyncAgent agent(f.remote, f.documents);
    ASSERT_TRUE(agent.serveStub("A.nwv2"));

    // The failure switch makes the request itself return a reason, in contrast to the deferred
    // case below, where the request succeeds and the completion fails.
    agent.setFailDownloads(true);
    EXPECT_NE(agent.startDownloading(f.documents / "A.nwv2"), "");
    // A remote file that went away fails too.
    agent.setFailDownloads(false);
    EXPECT_NE(agent.startDownloading(f.documents / "Missing.nwv2"), "");
    // A deferred download that fails when completed.
    agent.setDeferDownloads(true);
    // The failure switch is off at this point, so the request is accepted. It must be turned on
    // before completePendingDownloads() for the failure to fall in the completion.
    EXPECT_EQ(agent.startDownloading(f.documents / "A.nwv2"), "");
    agent.setFailDownloads(true);
    agent.completePendingDownloads();

    auto item = itemNamed(f.documents, "A.nwv2");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, DownloadStatus::NotDownloaded);
    // A failed completion also ends the downloading state, so the item can be told from one still
    // waiting.
    EXPECT_FALSE(item->isDownloading);
    EXPECT_FALSE(std::filesystem::exists(f.documents / "A.nwv2"));
    // Failed requests count too: the refused A, Missing, and the deferred A.
    EXPECT_EQ(agent.requested().size(), 3u);
}

// The client is given no folders. It works from the path it is asked for and leaves a request file
// there, which the server later collects.
TEST(FolderSyncAgent, CompletesRequestsSpooledByAnotherAgent) {
    CloudFolders f;
    writeWithPosix(f.remote / "Song.nwv1", "song");
    FolderSyncAgent server(f.remote, f.documents);
    ASSERT_TRUE(server.serveStub("Song.nwv1"));
    SpoolSyncAgent client;
    // Without a stub the client refuses, so this name never reaches the server and is absent from
    // requested() below.
    EXPECT_NE(client.startDownloading(f.documents / "NoStub.nwv1"), "");
    EXPECT_EQ(client.startDownloading(f.documents / "Song.nwv1"), "");
    EXPECT_FALSE(itemNamed(f.documents, "Song.nwv1.request"));  // a dot-name, never an item

    // Nothing is downloaded until the server collects; it then fetches the file, removes the
    // request and records it as its own.
    server.collectSpooledRequests();
    EXPECT_EQ(fileText(f.documents / "Song.nwv1"), "song");
    EXPECT_FALSE(std::filesystem::exists(f.documents / ".Song.nwv1.request"));
    EXPECT_EQ(server.requested(), std::vector<std::filesystem::path>{f.documents / "Song.nwv1"});
}

}  // namespace
}  // namespace nw::cloud
