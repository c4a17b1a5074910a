// Conflict versions of an item, kept beside it in
// <folder>/.versions/<name>/<uuid>.{data,json}. Any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nw::cloud {

// Versions in Documents/.versions/<name>/<uuid>.{data,json}: {"modificationDate": seconds since 1970 (double),
// "savingComputer": text, "resolved": bool}. The current version is the file itself: its mtime and its
// device from the xattr "user.noteweave.device", else the host name.
struct FileVersion {
    std::string id;              // uuid; "current" for the file itself
    std::filesystem::path file;  // where its bytes are
    std::optional<std::chrono::system_clock::time_point> modificationDate;
    std::optional<std::string> savingComputer;
    bool isCurrent = false;
};

inline constexpr const char* kDeviceAttribute = "user.noteweave.device";

std::vector<FileVersion> unresolvedConflictVersions(const std::filesystem::path& item);  // oldest first
std::optional<FileVersion> currentVersion(const std::filesystem::path& item);            // none when no file
// By moving the version's bytes onto the item, which then carries the
// version's date and device; the current version replaces nothing.
std::string replaceItemWithVersion(const std::filesystem::path& item, const FileVersion& version);
std::string markResolved(const std::filesystem::path& item, const FileVersion& version);
std::string removeOtherVersions(const std::filesystem::path& item);
// For agents and tests: adds an unresolved conflict version; returns it.
FileVersion addConflictVersion(const std::filesystem::path& item, const std::string& bytes,
                               std::chrono::system_clock::time_point modificationDate,
                               const std::string& savingComputer);
void setDeviceName(const std::filesystem::path& item, const std::string& device);  // the xattr
std::string localDeviceName();                                                      // the host name

// The folder that holds the versions of `item`.
std::filesystem::path versionsFolder(const std::filesystem::path& item);

}  // namespace nw::cloud
