// The mirror's test bed: a temporary home with a cloud root (its Documents
// folder) and a "remote" folder served by the folder sync agent, the mirror
// reset and pointed at that container (address known), a delegate that
// records every report in order, and helpers that pump the main queue until
// a pass or a report has arrived.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/CloudManager.h"
#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/CloudContainer.h"
#include "platform/cloud/SyncAgent.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/TestHome.h"

namespace nw::content::testing {

namespace fs = std::filesystem;

// One report, as the delegate got it.
struct Report {
    std::string method;                 // "finished", "projects", "removedPhrases", ...
    std::vector<std::string> addresses; // list reports (and the rating database's address)
    CloudProcessKind kind = CloudProcessKind::MoveToCloud;
    CloudReportObject object;
    std::optional<CloudError> error;
    bool onMainThread = false;
};

class RecordingDelegate final : public CloudManagerDelegate {
public:
    std::vector<Report> reports;

    void cloudManagerDidFinishProcessingObjError(CloudManager*, CloudProcessKind kind, const CloudReportObject& object,
                                                 const std::optional<CloudError>& error) override {
        Report r{"finished", {}, kind, object, error, dispatch::isMainThread()};
        reports.push_back(std::move(r));
    }
    void cloudManagerDidUpdateProjectFileList(CloudManager*, const std::vector<std::string>& a) override {
        add("projects", a);
    }
    void cloudManagerDidRemovePhraseFileList(CloudManager*, const std::vector<std::string>& a) override {
        add("removedPhrases", a);
    }
    void cloudManagerDidRemovePhraseSetFileList(CloudManager*, const std::vector<std::string>& a) override {
        add("removedPhraseSets", a);
    }
    void cloudManagerDidFinishDownloadingPhrase(CloudManager*, const std::vector<std::string>& a) override {
        add("downloadedPhrases", a);
    }
    void cloudManagerDidFinishDownloadingPhraseSet(CloudManager*, const std::vector<std::string>& a) override {
        add("downloadedPhraseSets", a);
    }
    void cloudManagerDidFinishDownloadingRatingDatabaseOfURL(CloudManager*, const std::string& address) override {
        add("ratingDatabase", {address});
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& r : reports) out.push_back(r.method);
        return out;
    }

private:
    void add(const char* method, const std::vector<std::string>& addresses) {
        Report r;
        r.method = method;
        r.addresses = addresses;
        r.onMainThread = dispatch::isMainThread();
        reports.push_back(std::move(r));
    }
};

class CloudManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        root_ = home_.root() / "cloud";
        remote_ = home_.root() / "remote";
        fs::create_directories(documents());
        fs::create_directories(remote_);
        fs::create_directories(foundation::temporaryDirectory());
        const std::string root = root_.string();
        container_ = std::make_shared<cloud::CloudContainer>([root] { return root; });
        container_->setContainerAddressForTesting(cloud::fileUrlForPath(root_) + "/");
        agent_ = std::make_shared<cloud::FolderSyncAgent>(remote_, documents());
        cloud::setSyncAgent(agent_);
        CloudManager::setContainerForTesting(container_);
        manager().resetForTesting();
        manager().setDelegate(&delegate_);
    }
    void TearDown() override {
        manager().resetForTesting();
        dispatch::drainMainQueue();
        CloudManager::setContainerForTesting(nullptr);
    }

    static CloudManager& manager() { return CloudManager::instance(); }
    fs::path documents() const { return root_ / "Documents"; }
    std::string addressOf(const std::string& onDiskName) const { return cloud::fileUrlForPath(documents() / onDiskName); }

    static void writeFile(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::optional<std::string> readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Pumps the main queue until `n` reports have arrived (real time bounded).
    bool waitForReports(std::size_t n, double seconds = 5.0) {
        return dispatch::runMainQueueUntil([&] { return delegate_.reports.size() >= n; }, seconds);
    }
    // Pumps until the mirror has run `n` passes in all, then runs what they queued.
    bool waitForPasses(std::uint64_t n, double seconds = 5.0) {
        const bool ok = dispatch::runMainQueueUntil([&] { return manager().passCount() >= n; }, seconds);
        dispatch::drainMainQueue();
        return ok;
    }

    nw::testing::TestHome home_;
    fs::path root_;
    fs::path remote_;
    std::shared_ptr<cloud::CloudContainer> container_;
    std::shared_ptr<cloud::FolderSyncAgent> agent_;
    RecordingDelegate delegate_;
};

}  // namespace nw::content::testing
