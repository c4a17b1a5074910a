// File addresses of the cloud container: "file://" and the absolute path with
// every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~) and "/"
// percent-encoded, upper-case hex. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nw::cloud {

// "file://" + absolute path, every byte but A-Z a-z 0-9 - . _ ~ and '/' percent-encoded (upper-case hex).
std::string fileUrlForPath(const std::filesystem::path& absolutePath);
// The path of a "file://" URL (percent-decoded); none for anything else.
std::optional<std::filesystem::path> pathForFileUrl(const std::string& url);

}  // namespace nw::cloud
