// The file layer under the song-information reader: a sequential reader of
// one input file with a 300 KB cache, and an optional output file the writer
// fills. One reading or writing at a time; the thread that made it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nw::instrument {

class FileDataCtr {
public:
    static constexpr std::size_t kCacheBytes = 307200;
    enum Status : std::int64_t { kFine = 0, kEndOfFile = 1, kRefused = -1, kReadFailed = -2 };

    // None when the input cannot be opened.
    static std::unique_ptr<FileDataCtr> initWithFilePath(const std::filesystem::path& path);
    ~FileDataCtr();
    FileDataCtr(const FileDataCtr&) = delete;
    FileDataCtr& operator=(const FileDataCtr&) = delete;

    // The next `len` bytes (1 … 307200), advancing readPt; none with status set otherwise.
    std::optional<std::vector<std::uint8_t>> getDataWithLen(std::size_t len);
    std::uint64_t readPt() const { return readPt_; }
    void setReadPt(std::uint64_t p) { readPt_ = p; }
    void fwdReadPt(std::uint64_t n) { readPt_ += n; }
    void rwdReadPt(std::uint64_t n) {
        if (n <= readPt_) readPt_ -= n;
    }
    bool isEndOfFile() const { return readPt_ >= fileSize_; }
    std::uint64_t fileSize() const { return fileSize_; }
    std::int64_t status() const { return status_; }
    void endCtrFile();

    // A new empty file "_%X<ext>" in the link's temporary folder, drawn from a
    // generator of the link's own (the process's rand seed stays as it is);
    // made exclusively. Empty when none can be made.
    static std::filesystem::path CreateTempFile(const std::string& extension);
    // Puts the file at `newPath` in place of the one at `oldPath`: moved beside
    // it, the old one renamed aside, the new one moved to the old path, the old
    // one deleted. False, with the old file where it was and the new one gone
    // once moved, when a step fails. Both in one file system.
    static bool replaceFile(const std::filesystem::path& oldPath, const std::filesystem::path& newPath);

private:
    FileDataCtr() = default;
    bool seekAndReadFile();

    std::FILE* fileHandle_ = nullptr;
    std::uint64_t readPt_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint64_t fileReadPt_ = 0;
    std::vector<std::uint8_t> rdData_;
    std::int64_t status_ = kFine;
};

}  // namespace nw::instrument
