// The instrument link's own temporary folder: made once with mkdtemp (mode
// 0700) in the system's temporary folder and removed at orderly exit, so the
// link's fixed file names (".cantor9.mid", "tmpFile.mid") never meet a link
// another user planted in the shared folder. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace nw::instrument::kfp {

// Empty when the folder cannot be made.
std::filesystem::path linkTempFolder();

// Writes `data` to `path` atomically: a new file made exclusively beside it,
// then renamed over it (a link at `path` is replaced, never followed).
bool writeFileAtomically(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
// Reads a regular file without following a link; nothing when it cannot.
std::optional<std::vector<std::uint8_t>> readFileNoFollow(const std::filesystem::path& path);

}  // namespace nw::instrument::kfp
