// The user-content bookkeeping jobs: registering the local user phrase and
// phrase-set files in the databases, uploading what the cloud lacks or holds
// older, registering files the cloud brought down, and clearing stale
// downloads from the temporary folder.
//
// Threads: the upload and the registration of downloads run on the screen's
// serial user-content queue, one job at a time, and reach the screen (the
// busy overlay, the lists, the dialogs) and the mirror's copy request only
// through blocks on the main queue; a block finds the screen gone when the
// controller went meanwhile and skips it. Start them from the main thread.
// The local registration runs on whatever thread calls it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mainscreen/cloud/CloudServices.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen {

// How long the busy overlay stays once a job is done, in seconds.
inline constexpr double kUserContentOverlayHideDelay = 0.5;

struct UserContentServices {
    std::shared_ptr<CloudMirror> mirror;
    std::shared_ptr<UserContentDatabases> databases;
    // Where the mirror puts the cloud copies it brings down.
    std::filesystem::path temporaryDirectory;
};

// The entries of a folder by name, sorted; none when it cannot be listed.
std::vector<std::string> folderListing(const std::filesystem::path& folder);

class UserContentJobs {
public:
    UserContentJobs(UserContentServices services, std::shared_ptr<dispatch::Queue> cloudQueue,
                    std::weak_ptr<CloudScreen> screen,
                    std::shared_ptr<dispatch::Queue> mainQueue = dispatch::mainQueue());

    // Main thread. Queues the upload and returns at once.
    void uploadAllUserContentToCloud() const;
    // Main thread. Shows the busy overlay and queues the registration of
    // the named files (phrases and phrase sets; other names only count).
    void addDownloadedContentToDatabaseWithFileNames(const std::vector<std::string>& names) const;
    // Main thread, synchronous. Deletes the phrase and phrase-set files of
    // the temporary folder the mirror no longer lists.
    void refreshTemporaryDirectory() const;
    // Any thread, synchronous. Registers every local user phrase and
    // phrase-set file, then saves both databases; while the busy overlay is
    // shown, its progress follows (handed to the main queue).
    void addLocalUserContentInfo() const;

    const UserContentServices& services() const { return services_; }

private:
    void sendProgress(double fraction) const;

    UserContentServices services_;
    std::shared_ptr<dispatch::Queue> cloudQueue_;
    std::weak_ptr<CloudScreen> screen_;
    std::shared_ptr<dispatch::Queue> mainQueue_;
};

}  // namespace nw::mainscreen
