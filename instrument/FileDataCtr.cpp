#include "instrument/FileDataCtr.h"

#include <fcntl.h>
#include <unistd.h>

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
    const std::size_t got = std::fread(rdData_.data(), 1, kCacheBytes, fileHandle_);
    if (got == 0 && std::ferror(fileHandle_)) {
        status_ = kReadFailed;
        rdData_.clear();
        return false;
    }
    rdData_.resize(got);
    fileReadPt_ = readPt_ + got;
    return true;
}

std::optional<std::vector<std::uint8_t>> FileDataCtr::getDataWithLen(std::size_t len) {
    if (len == 0 || len > kCacheBytes) {
        status_ = kRefused;
        return std::nullopt;
    }
    if (readPt_ >= fileSize_) {
        status_ = kEndOfFile;
        return std::nullopt;
    }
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
    const std::size_t at = static_cast<std::size_t>(readPt_ - (fileReadPt_ - rdData_.size()));
    std::vector<std::uint8_t> out(rdData_.begin() + static_cast<std::ptrdiff_t>(at),
                                  rdData_.begin() + static_cast<std::ptrdiff_t>(at + len));
    readPt_ += len;
    status_ = kFine;
    return out;
}

std::filesystem::path FileDataCtr::CreateTempFile(const std::string& extension) {
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    const auto folder = kfp::linkTempFolder();
    if (folder.empty()) return {};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[32];
        {
            std::lock_guard lock(mutex);
            std::snprintf(name, sizeof name, "_%X", static_cast<unsigned>(generator()));
        }
        const auto path = folder / (std::string(name) + extension);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace nw::instrument
