// One drive of a connected instrument as the drive list reports it: its media
// type and info bytes, its name and drive path ("0:") as text, its capacity
// (left 0 by the drive list) and its free bytes (0 when the instrument could
// not tell). A value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace nw::instrument {

class DrvInfoMng {
public:
    // The media type of the user drive.
    static constexpr std::uint8_t kDrvTypeUser = 66;

    DrvInfoMng(std::uint8_t drvType, std::uint8_t mediaInfo, std::string drvName, std::string drvPath,
               std::uint64_t drvCapacity, std::uint64_t drvFreeSpace)
        : drvType_(drvType), mediaInfo_(mediaInfo), drvName_(std::move(drvName)), drvPath_(std::move(drvPath)),
          drvCapacity_(drvCapacity), drvFreeSpace_(drvFreeSpace) {}

    bool isDrvTypeUser() const { return drvType_ == kDrvTypeUser; }
    std::uint8_t drvType() const { return drvType_; }
    std::uint8_t mediaInfo() const { return mediaInfo_; }
    const std::string& drvName() const { return drvName_; }
    const std::string& drvPath() const { return drvPath_; }
    std::uint64_t drvCapacity() const { return drvCapacity_; }
    std::uint64_t drvFreeSpace() const { return drvFreeSpace_; }

private:
    std::uint8_t drvType_;
    std::uint8_t mediaInfo_;
    std::string drvName_;
    std::string drvPath_;
    std::uint64_t drvCapacity_;
    std::uint64_t drvFreeSpace_;
};

}  // namespace nw::instrument
