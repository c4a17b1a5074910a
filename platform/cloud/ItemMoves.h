// Moving, removing, writing and reading container items. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nw::cloud {

// Each returns empty on success, else the error text (errno's).
// rename(2); across file systems copy, fsync, rename, unlink; an existing `to` fails
std::string setUbiquitous(bool ubiquitous, const std::filesystem::path& from, const std::filesystem::path& to);
std::string moveItem(const std::filesystem::path& from, const std::filesystem::path& to);  // an existing `to` fails
std::string removeItem(const std::filesystem::path& item);  // also drops its versions (and its stub)
std::string writeFileAtomically(const std::filesystem::path& to, const std::string& bytes);  // over AtomicFile.h
std::optional<std::string> readWholeFile(const std::filesystem::path& from, std::string* error = nullptr);

}  // namespace nw::cloud
