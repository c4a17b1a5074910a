// What the mirror's files share among themselves: the diagnostic hooks for
// file versions (they print nothing) and the conversion of a platform
// error text into a report's error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "content/CloudManagerDelegate.h"
#include "platform/cloud/FileVersions.h"

namespace nw::content::detail {

void dumpWithFileVersion(const cloud::FileVersion& version);
// Hands the current and every unresolved conflict version to dumpWithFileVersion.
void dumpAllFileVersionsAtURL(const std::filesystem::path& item);

// The platform layer answers an empty text on success.
inline std::optional<CloudError> cloudError(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return CloudError{1, text};
}

}  // namespace nw::content::detail
