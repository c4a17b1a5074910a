/*
 * Looks up a resource as a regular file in the one resource folder; the longer overload drops its
 * subdirectory and uses the same lookup.
 */
#include "analysis/ResourcePath.h"

#include "platform/foundation/Paths.h"

#include <filesystem>
#include <system_error>

namespace harva {

std::string resourcePath(const std::string& /*directory*/, const std::string& name, const std::string& type) {
    if (name.empty()) return {};
    const std::filesystem::path file = nw::foundation::resourceDirectory() / (type.empty() ? name : name + "." + type);
    // With an error code passed in, a failed check gives false instead of throwing, so the caller
    // gets an empty string.
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

std::string resourcePath(const std::string& directory, const std::string& /*subdirectory*/, const std::string& name,
                         const std::string& type) {
    return resourcePath(directory, name, type);
}

}  // namespace harva
