// Coordinated file access between threads and processes: OFD locks on
// <folder>/.coord/<name>.lock, where <folder> is the item's own folder
// (Documents for cloud items). Any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace nw::cloud {

// OFD locks (fcntl F_OFD_SETLKW) on Documents/.coord/<name>.lock, two items locked in name order.
// The accessor runs on the calling thread inside the locks; false (accessor not run, error set) when a lock
// cannot be taken.
bool coordinate(const std::filesystem::path& item, const std::function<void()>& accessor, std::string* error = nullptr);
bool coordinate(const std::filesystem::path& first, const std::filesystem::path& second,
                const std::function<void()>& accessor, std::string* error = nullptr);

}  // namespace nw::cloud
