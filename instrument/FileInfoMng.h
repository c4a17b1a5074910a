// One entry of an instrument folder listing: its kind (folder, file, download
// folder, nothing), name and size, and, for MIDI files read on the device, the
// SMF format, song name and performer. A value; main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nw::instrument {

class FileInfoMng {
public:
    enum Status : std::uint16_t { kFolder = 0, kFile = 1, kDownloadFolder = 2, kNoFile = 3 };
    static constexpr std::uint16_t kUnknownSmfFormat = 255;

    FileInfoMng(std::string fileName, std::uint16_t status, std::uint64_t fileSize)
        : fileName_(std::move(fileName)), status_(status), fileSize_(fileSize) {}

    bool isFile() const { return status_ == kFile; }
    bool isNoFile() const { return status_ == kNoFile; }
    bool isFolder() const { return status_ == kFolder || status_ == kDownloadFolder; }
    bool isMyDownloadFolder() const { return status_ == kDownloadFolder; }
    void reversSelectedVal() { selected_ = !selected_; }

    std::uint16_t status() const { return status_; }
    void setStatus(std::uint16_t s) { status_ = s; }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string n) { fileName_ = std::move(n); }
    std::uint64_t fileSize() const { return fileSize_; }
    void setFileSize(std::uint64_t s) { fileSize_ = s; }
    std::uint16_t smfFormatType() const { return smfFormatType_; }
    void setSmfFormatType(std::uint16_t t) { smfFormatType_ = t; }
    const std::optional<std::string>& songName() const { return songName_; }
    void setSongName(std::optional<std::string> s) { songName_ = std::move(s); }
    const std::optional<std::string>& performer() const { return performer_; }
    void setPerformer(std::optional<std::string> p) { performer_ = std::move(p); }
    bool selected() const { return selected_; }
    void setSelected(bool s) { selected_ = s; }

private:
    std::string fileName_;
    std::uint16_t status_;
    std::uint64_t fileSize_;
    std::uint16_t smfFormatType_ = kUnknownSmfFormat;
    std::optional<std::string> songName_;
    std::optional<std::string> performer_;
    bool selected_ = false;
};

}  // namespace nw::instrument
