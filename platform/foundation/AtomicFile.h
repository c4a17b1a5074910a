// Whole-file reads and atomic whole-file writes. A write goes to a temporary
// file in the target's folder, is flushed and fsync'ed, then renamed over the
// target, so a reader sees either the old file or the new one, never a torn
// one; a failed write leaves the old file as it was and reports the failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nw::foundation {

// Any thread. False, with the reason in `error`, when the file could not be
// written; the previous content of `path` is then untouched.
bool writeFileAtomically(const std::filesystem::path& path, const void* bytes, std::size_t size,
                         std::string* error = nullptr);
inline bool writeFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                                std::string* error = nullptr) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

// Any thread. The whole file, or nullopt (reason in `error`) when it cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                      std::string* error = nullptr);

}  // namespace nw::foundation
