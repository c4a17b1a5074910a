// Whole-file reads and atomic whole-file writes. A write goes to a temporary
// file in the target's folder, is flushed and fsync'ed, then renamed over the
// target, so a reader sees either the old file or the new one, never a torn
// one; a failed write leaves the old file as it was and reports the failure.
// A target that is a device or a pipe (/dev/null, a FIFO) is written
// straight into, and stays what it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nw::foundation {

// One file written in two steps, for writers that replace several files
// together: stage() writes and fsyncs a unique temporary beside `path`,
// commit() renames it over `path`. A staged file that is not committed is
// removed when the object goes, so a failure leaves no temporary behind.
// One thread at a time.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False, with the reason naming `path`, when the temporary cannot be written.
    bool stage(const std::filesystem::path& path, const void* bytes, std::size_t size, std::string* error = nullptr);
    // False, with the reason, when the rename fails; `path` is then untouched.
    bool commit(std::string* error = nullptr);
    void discard();

private:
    std::filesystem::path path_;
    std::string temporary_;
    bool inPlace_ = false;  // the target is a device or a pipe, written at stage()
};

// For harnesses that must act while a write is under way (a crash test kills
// the writer then): called, on the writing thread, right after a temporary
// has been created, before any byte is written. nullptr for none.
using TemporaryFileObserver = void (*)(const std::filesystem::path& temporary);
void setTemporaryFileObserver(TemporaryFileObserver observer);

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
// Any thread. The same for a regular file only: a folder is refused with the
// OS reason ("Is a directory"), a device or a pipe as "not a regular file", so
// input named by a user never blocks or reads without end.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path,
                                                        std::string* error = nullptr);

}  // namespace nw::foundation
