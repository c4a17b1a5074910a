// The mirror's conflict handling: the lookup of a cloud file's conflicting
// versions as {date, device} entries, the resolution with the user's
// choice, and the rating databases of conflicting versions, unarchived so
// that they can be merged. Each blocks the calling thread (the main thread)
// for its coordinated read.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "content/CloudManager.h"
#include "content/CloudManagerInternal.h"
#include "platform/cloud/FileCoordination.h"
#include "platform/cloud/FileVersions.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace nw::content {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kReferenceDateOffset = 978307200.0;

plist::Date plistDate(std::chrono::system_clock::time_point time) {
    const double unixSeconds = std::chrono::duration<double>(time.time_since_epoch()).count();
    return plist::Date{unixSeconds - kReferenceDateOffset};
}

bool hasDateAndDevice(const cloud::FileVersion& version) {
    return version.modificationDate && version.savingComputer;
}

plist::Value conflictEntry(const cloud::FileVersion& version) {
    return plist::Dictionary{{kCloudConflictDateKey, plistDate(*version.modificationDate)},
                             {kCloudConflictDeviceKey, *version.savingComputer}};
}

bool matchesEntry(const cloud::FileVersion& version, const plist::Dictionary& entry) {
    auto date = entry.find(kCloudConflictDateKey);
    auto device = entry.find(kCloudConflictDeviceKey);
    if (date == entry.end() || device == entry.end() || !date->second.asDate() || !device->second.asString())
        return false;
    return hasDateAndDevice(version) && plistDate(*version.modificationDate) == *date->second.asDate() &&
           *version.savingComputer == *device->second.asString();
}

}  // namespace

const CloudManager::ConflictFiles& CloudManager::conflictFileVersionWithFileName(const std::string& name) {
    conflictFiles_.clear();
    auto item = cloudPathOfName(name);
    auto address = ubiquitousURLWithFileName(name);
    if (!item || !address) return conflictFiles_;
    const std::string key = address->substr(address->rfind('/') + 1);
    cloud::coordinate(*item, [&] {
        const auto versions = cloud::unresolvedConflictVersions(*item);
        if (versions.empty()) return;
        plist::Array entries;
        for (const auto& version : versions) {
            detail::dumpWithFileVersion(version);
            if (hasDateAndDevice(version)) entries.push_back(conflictEntry(version));
        }
        auto current = cloud::currentVersion(*item);
        if (current && hasDateAndDevice(*current)) {
            plist::Value entry = conflictEntry(*current);
            if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(std::move(entry));
        }
        if (entries.size() >= 2) conflictFiles_[key] = std::move(entries);
    });
    return conflictFiles_;
}

// Errors of the steps (replacing, marking, removing) are not reported; a
// chosen current version leaves the content as it is.
bool CloudManager::resolveConflictFileName(const std::string& name, const plist::Dictionary& entry) {
    auto item = cloudPathOfName(name);
    if (!item) return false;
    // A file that could not be locked was not resolved: false, so the caller
    // does not go on as if it had been.
    return cloud::coordinate(*item, [&] {
        const auto versions = cloud::unresolvedConflictVersions(*item);
        if (versions.empty()) return;
        for (const auto& version : versions) {
            detail::dumpWithFileVersion(version);
            if (matchesEntry(version, entry)) cloud::replaceItemWithVersion(*item, version);
            cloud::markResolved(*item, version);
        }
        if (auto current = cloud::currentVersion(*item)) {
            detail::dumpWithFileVersion(*current);
            cloud::markResolved(*item, *current);
        }
        cloud::removeOtherVersions(*item);
    });
}

std::optional<std::vector<plist::Value>> CloudManager::conflictRatingDatabases() {
    auto item = cloudPathOfName(kCloudRatingDatabaseFileName);
    if (!item) return std::nullopt;
    std::vector<plist::Value> databases;
    cloud::coordinate(*item, [&] {
        const auto versions = cloud::unresolvedConflictVersions(*item);
        if (versions.empty()) return;
        auto current = cloud::currentVersion(*item);
        if (current && hasDateAndDevice(*current)) {
            if (auto database = foundation::KeyedUnarchiver::unarchiveValueWithFile(current->file))
                databases.push_back(std::move(*database));
        }
        for (const auto& version : versions) {
            const bool sameAsCurrent = current && version.modificationDate == current->modificationDate &&
                                       version.savingComputer == current->savingComputer;
            if (sameAsCurrent) continue;
            if (auto database = foundation::KeyedUnarchiver::unarchiveValueWithFile(version.file))
                databases.push_back(std::move(*database));
        }
    });
    if (databases.empty()) return std::nullopt;
    return databases;
}

bool CloudManager::resolveConflictRatingDatabases() {
    auto item = cloudPathOfName(kCloudRatingDatabaseFileName);
    if (!item) return false;
    bool removed = false;
    cloud::coordinate(*item, [&] { removed = cloud::removeOtherVersions(*item).empty(); });
    return removed;
}

}  // namespace nw::content
