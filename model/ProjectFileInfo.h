// ProjectFileInfo: which project file the live project came from, as the app
// settings keep it: a dictionary with "fileName" (the name without extension)
// and "location" (1 the bundle and installed content, 2 Documents, 3 the
// cloud). Two names are the app's own: ".editing", the working copy in
// Documents, and ".icloud", the local copy of a cloud project.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nw::model {

inline constexpr const char* kEditingFileName = ".editing";
inline constexpr const char* kCloudCopyFileName = ".icloud";
inline constexpr std::int64_t kLocationBundle = 1;
inline constexpr std::int64_t kLocationDocuments = 2;
inline constexpr std::int64_t kLocationCloud = 3;

inline plist::Dictionary makeProjectFileInfo(const std::string& fileName, std::int64_t location) {
    return plist::Dictionary{{"fileName", fileName}, {"location", static_cast<long long>(location)}};
}

// The name, or nullopt when the info has none (or holds another type there).
inline std::optional<std::string> fileNameOfInfo(const plist::Dictionary& info) {
    auto it = info.find("fileName");
    if (it == info.end() || !it->second.asString()) return std::nullopt;
    return *it->second.asString();
}

// The location's integer value (whatever number type stored it), or 0.
inline std::int64_t locationOfInfo(const plist::Dictionary& info) {
    auto it = info.find("location");
    return it == info.end() ? 0 : it->second.integerValue().value_or(0);
}

}  // namespace nw::model
