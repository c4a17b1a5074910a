// The mirror's file operations: moves and copies between local folders and
// the container, removal and rename of cloud files. Each runs on the default
// global queue under coordinated access and queues one report to the main
// queue; the documents folder is the one the container had when the
// operation was asked for, so one operation never sees two containers.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/CloudManager.h"
#include "content/CloudManagerInternal.h"
#include "platform/cloud/FileCoordination.h"
#include "platform/cloud/ItemMoves.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::content {

namespace {

using detail::cloudError;

std::string nameOfPath(const std::filesystem::path& path) { return path.filename().string(); }

// The cloud path of a name in the documents folder the operation was given
// when it was asked for (none without a container address then).
std::optional<std::filesystem::path> cloudPathIn(const std::optional<std::filesystem::path>& documents,
                                                 const std::string& name) {
    if (!documents) return std::nullopt;
    return *documents / name;
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Reads `from` whole and writes it atomically over `to`, under coordinated
// access of both. The error of whichever step failed; none on success.
std::optional<CloudError> coordinatedCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::optional<CloudError> error;
    std::string coordinationError;
    const bool coordinated = cloud::coordinate(
        from, to,
        [&] {
            std::string readError;
            auto bytes = cloud::readWholeFile(from, &readError);
            if (!bytes) {
                error = CloudError{1, readError.empty() ? "cannot read " + from.string() : readError};
                return;
            }
            error = cloudError(cloud::writeFileAtomically(to, *bytes));
        },
        &coordinationError);
    if (!coordinated) error = CloudError{1, coordinationError.empty() ? "no coordinated access" : coordinationError};
    return error;
}

// A first copy of a name into the cloud is a move (the local file leaves its
// place); later copies of that name overwrite the cloud file and keep the
// local one.
std::optional<CloudError> copyIntoCloud(const std::filesystem::path& local, const std::filesystem::path& cloudPath) {
    if (fileExists(cloudPath)) return coordinatedCopy(local, cloudPath);
    return cloudError(cloud::setUbiquitous(true, local, cloudPath));
}

}  // namespace

void CloudManager::moveFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths) {
    ++fileOperationCount_;
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, documents = documentsPath(), paths] {
        std::vector<std::string> done;
        for (const auto& path : paths) {
            const std::string name = nameOfPath(path);
            auto destination = cloudPathIn(documents, name);
            if (!destination) break;
            if (cloud::setUbiquitous(true, path, *destination).empty()) done.push_back(name);
        }
        report(CloudProcessKind::MoveToCloud, std::move(done), std::nullopt);
    });
}

void CloudManager::moveFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) {
    ++fileOperationCount_;
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, documents = documentsPath(), paths] {
        std::vector<std::string> done;
        for (const auto& path : paths) {
            const std::string name = nameOfPath(path);
            auto source = cloudPathIn(documents, name);
            if (!source) break;
            if (cloud::setUbiquitous(false, *source, path).empty()) done.push_back(name);
        }
        report(CloudProcessKind::MoveToLocal, std::move(done), std::nullopt);
    });
}

// A list copy on the default global queue: each path's name and its cloud
// path go to `copyOne`; the list stops at the first error, or at a name
// without a cloud path, and reports what was done before.
void CloudManager::copyList(CloudProcessKind kind, const std::vector<std::filesystem::path>& paths,
                            std::optional<CloudError> (*copyOne)(const std::filesystem::path& path,
                                                                 const std::filesystem::path& cloudPath)) {
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, documents = documentsPath(), kind, paths, copyOne] {
        std::vector<std::string> done;
        std::optional<CloudError> error;
        for (const auto& path : paths) {
            if (error) break;
            const std::string name = nameOfPath(path);
            auto cloudPath = cloudPathIn(documents, name);
            if (!cloudPath) break;
            error = copyOne(path, *cloudPath);
            if (!error) done.push_back(name);
        }
        report(kind, std::move(done), std::move(error));
    });
}

bool CloudManager::copyFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths) {
    ++fileOperationCount_;
    if (!canAccessCloud()) return false;
    copyList(CloudProcessKind::CopyToCloud, paths, &copyIntoCloud);
    return true;
}

bool CloudManager::copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) {
    ++fileOperationCount_;
    if (!canAccessCloud()) return false;
    copyList(CloudProcessKind::CopyToLocal, paths,
             [](const std::filesystem::path& local, const std::filesystem::path& cloudPath) {
                 return coordinatedCopy(cloudPath, local);
             });
    return true;
}

bool CloudManager::copyLocalFilePathToiCloudFileName(const std::filesystem::path& local, const std::string& name) {
    ++fileOperationCount_;
    if (!canAccessCloud()) return false;
    const std::filesystem::path from = std::filesystem::absolute(local);
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, documents = documentsPath(), from, name] {
        auto destination = cloudPathIn(documents, name);
        if (!destination) return;
        report(CloudProcessKind::CopyToCloud, name, copyIntoCloud(from, *destination));
    });
    return true;
}

// Without a container address the copy still reports, with an error, so
// that a caller waiting for the copy (a cloud project's load) ends.
bool CloudManager::copyiCloudFileName(const std::string& name, const std::filesystem::path& localPath) {
    ++fileOperationCount_;
    if (!canAccessCloud()) return false;
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, documents = documentsPath(), name, localPath] {
        auto source = cloudPathIn(documents, name);
        if (!source) {
            report(CloudProcessKind::CopyToLocal, name, CloudError{1, "the cloud container address is unknown"});
            return;
        }
        report(CloudProcessKind::CopyToLocal, name, coordinatedCopy(*source, localPath));
    });
    return true;
}

void CloudManager::removeFileName(const std::string& name) {
    ++fileOperationCount_;
    if (!canAccessCloud()) return;
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, documents = documentsPath(), name] {
        auto item = cloudPathIn(documents, name);
        if (!item) return;
        std::optional<CloudError> error;
        std::string coordinationError;
        if (!cloud::coordinate(*item, [&] { error = cloudError(cloud::removeItem(*item)); }, &coordinationError))
            error = CloudError{1, coordinationError.empty() ? "no coordinated access" : coordinationError};
        report(CloudProcessKind::Remove, name, std::move(error));
    });
}

void CloudManager::renameFileName(const std::string& from, const std::string& to) {
    ++fileOperationCount_;
    if (!canAccessCloud()) return;
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, documents = documentsPath(), from, to] {
        auto source = cloudPathIn(documents, from);
        auto destination = cloudPathIn(documents, to);
        if (!source || !destination) return;
        std::optional<CloudError> error;
        std::string coordinationError;
        if (!cloud::coordinate(
                *source, *destination, [&] { error = cloudError(cloud::moveItem(*source, *destination)); },
                &coordinationError))
            error = CloudError{1, coordinationError.empty() ? "no coordinated access" : coordinationError};
        report(CloudProcessKind::Rename, to, std::move(error));
    });
}

}  // namespace nw::content
