/*
 * Reads a file in sequence through a one-block cache, and creates and replaces files without
 * overwriting others by accident. Reads go through getDataWithLen, which refills the cache with
 * seekAndReadFile when the wanted range is not fully in it and leaves the outcome in status_. The
 * file helpers rely on the kernel to refuse a taken name, and try another random one when that
 * happens.
 */
#include "instrument/FileDataCtr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "instrument/kfp/LinkTempFolder.h"

namespace nw::instrument {

std::unique_ptr<FileDataCtr> FileDataCtr::initWithFilePath(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (f == nullptr) return nullptr;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return nullptr;
    }
    const long size = std::ftell(f);
    if (size < 0) {
        std::fclose(f);
        return nullptr;
    }
    std::unique_ptr<FileDataCtr> c(new FileDataCtr);
    c->fileHandle_ = f;
    // The size is fixed at opening: bytes appended later are not served, and a file that has
    // shrunk shows up as kReadFailed.
    c->fileSize_ = static_cast<std::uint64_t>(size);
    return c;
}

FileDataCtr::~FileDataCtr() { endCtrFile(); }

void FileDataCtr::endCtrFile() {
    if (fileHandle_ != nullptr) std::fclose(fileHandle_);
    fileHandle_ = nullptr;
}

bool FileDataCtr::seekAndReadFile() {
    rdData_.resize(kCacheBytes);
    if (fileHandle_ == nullptr || std::fseek(fileHandle_, static_cast<long>(readPt_), SEEK_SET) != 0) {
        status_ = kReadFailed;
        return false;
    }
    // Fewer bytes than asked for is normal near the end of the file. Even zero bytes without a
    // stream error counts as success here; the caller then checks whether its range was covered.
    const std::size_t got = std::fread(rdData_.data(), 1, kCacheBytes, fileHandle_);
    if (got == 0 && std::ferror(fileHandle_)) {
        status_ = kReadFailed;
        rdData_.clear();
        return false;
    }
    rdData_.resize(got);
    // fileReadPt_ is the file offset just past the cached bytes, so the cache covers fileReadPt_ -
    // rdData_.size() up to fileReadPt_. The two must change together.
    fileReadPt_ = readPt_ + got;
    return true;
}

// Returns exactly len bytes and moves readPt_ on, or returns nothing and leaves readPt_ alone. A
// length over kCacheBytes is refused because a request is served from a single cache fill.
std::optional<std::vector<std::uint8_t>> FileDataCtr::getDataWithLen(std::size_t len) {
    if (len == 0 || len > kCacheBytes) {
        status_ = kRefused;
        return std::nullopt;
    }
    if (readPt_ >= fileSize_) {
        status_ = kEndOfFile;
        return std::nullopt;
    }
    // The check above guarantees readPt_ < fileSize_, so this subtraction cannot wrap. With a
    // 100-byte file and readPt_ at 98, a request for 4 bytes is refused rather than cut to 2.
    if (len > fileSize_ - readPt_) {
        status_ = kRefused;
        return std::nullopt;
    }
    const std::uint64_t cacheStart = fileReadPt_ - rdData_.size();
    if (readPt_ < cacheStart || readPt_ + len > fileReadPt_) {
        if (!seekAndReadFile()) return std::nullopt;
        if (readPt_ + len > fileReadPt_) {
            status_ = kReadFailed;
            return std::nullopt;
        }
    }
    // Position of readPt_ inside the cache: with 40 bytes cached up to offset 100 the cache starts
    // at 60, so readPt_ 90 gives index 30.
    const std::size_t at = static_cast<std::size_t>(readPt_ - (fileReadPt_ - rdData_.size()));
    std::vector<std::uint8_t> out(rdData_.begin() + static_cast<std::ptrdiff_t>(at),
                                  rdData_.begin() + static_cast<std::ptrdiff_t>(at + len));
    readPt_ += len;
    status_ = kFine;
    return out;
}

namespace {

// "_%X" with a number from the link's own generator (the process's rand seed stays as it is).
std::string randomName() {
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    char name[32];
    // The generator is shared by all callers and changes with each number, so it is used only
    // under the lock.
    std::lock_guard lock(mutex);
    std::snprintf(name, sizeof name, "_%X", static_cast<unsigned>(generator()));
    return name;
}

// rename(2) that never replaces an existing file; false with errno set.
bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The kernel checks and renames in one step, so no file can appear at the target between a
    // test and the move.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Moves `from` to a free name in `folder` made by `name`; the path, or empty.
template <class Name>
std::filesystem::path moveToFreeName(const std::filesystem::path& from, const std::filesystem::path& folder, Name name) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto to = folder / name();
        if (moveNoReplace(from, to)) return to;
        // Only a taken name is worth another try; other errors, such as a move across filesystems,
        // would just repeat.
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

std::filesystem::path FileDataCtr::CreateTempFile(const std::string& extension) {
    const auto folder = kfp::linkTempFolder();
    if (folder.empty()) return {};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto path = folder / (randomName() + extension);
        // O_EXCL makes creation fail if the name exists, so the returned path is an empty file
        // made by this call, which holds the name until the caller uses it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

// Works in three renames: the new file goes beside the old one, the old one is set aside, and the
// new one takes its name. If the first move fails, both files are untouched; after a later failure
// newPath no longer exists, since its file was moved and then deleted.
bool FileDataCtr::replaceFile(const std::filesystem::path& oldPath, const std::filesystem::path& newPath) {
    const auto folder = oldPath.parent_path();
    // The new file beside the old one, under its own name when that is free.
    std::filesystem::path moved = folder / newPath.filename();
    if (moved == oldPath || !moveNoReplace(newPath, moved)) {
        // errno is looked at only if a rename was tried. When both files have the same name none
        // was, and a random name is used directly.
        if (moved != oldPath && errno != EEXIST) return false;
        moved = moveToFreeName(newPath, folder, [] { return randomName() + ".mid"; });
        if (moved.empty()) return false;
    }
    const std::string oldName = oldPath.filename().string();
    const auto aside = moveToFreeName(oldPath, folder, [&] { return randomName() + oldName; });
    if (aside.empty()) {
        ::unlink(moved.c_str());
        return false;
    }
    if (!moveNoReplace(moved, oldPath)) {
        ::unlink(moved.c_str());
        ::rename(aside.c_str(), oldPath.c_str());
        return false;
    }
    ::unlink(aside.c_str());
    return true;
}

}  // namespace nw::instrument
