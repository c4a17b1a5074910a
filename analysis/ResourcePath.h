// Model resources are found by name and type in the app's resource folder
// (the file "name.type"). The leading directory arguments are accepted for the
// callers' sake and not used. Any thread.
#pragma once

#include <string>

namespace harva {

// The path of the resource, or "" when the resource folder does not hold it.
std::string resourcePath(const std::string& directory, const std::string& name, const std::string& type);
std::string resourcePath(const std::string& directory, const std::string& subdirectory, const std::string& name,
                         const std::string& type);

}  // namespace harva
