// The protocol module's process-wide state and its mode, capability and drive
// operations: the start sequence, mode on and off, the support information,
// the extension list, the media list, free space, capacity, drive letter,
// model name and version.
//
// Threads: one operation at a time on the storage worker thread; the module's
// cancel flag may be set from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/oxa/OxaResult.h"

namespace nw::instrument::oxa {

struct MediaTypeInfo {
    std::uint8_t mediaType = 0;
    std::uint8_t mediaAttribute = 0;
    std::string name;
    // The medium's index in decimal and a colon ("0:", "12:").
    std::string drive;
    std::uint64_t freeSpace = 0;   // filled by the storage facade
    std::uint64_t capacity = 0;    // filled by the storage facade
};

// Reply time-outs above this many ms are stored as it.
inline constexpr std::uint32_t kOxaMaxReplyTimeout = 65535;

struct OxaModuleState {
    std::uint8_t protocolKind = 0xFF;
    std::uint8_t mediaCount = 0xFF;
    std::uint8_t capabilities[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint32_t maxPathLength = 0;
    std::uint32_t maxNameLength = 0;
    std::uint32_t maxMessageLength = 0;
    std::uint32_t maxFileSize = 0;
    std::vector<std::string> extensions;
    std::vector<MediaTypeInfo*> media;  // owned
    std::atomic<bool> cancelRequested{false};
};

OxaModuleState& oxaModuleState();
// Puts the state back as at program load (tests).
void oxaModuleStateReset();

// Checks the module's cancel flag: set → cleared, true.
bool oxaTakeCancelFlag();

OxaResult oxaExeStartOxaMode();
OxaResult oxaExeSupportMsg();
OxaResult oxaExeSupportInfo();
OxaResult oxaExeExtList();
OxaResult oxaExeModeOn();
OxaResult oxaExeModeOff(bool noWait);
OxaResult oxaExeGetMediaType();
OxaResult oxaExeMemInfEx(std::uint8_t drive, std::uint64_t* number);
OxaResult oxaExeGetDriveCapacity(std::uint8_t drive, std::uint64_t* number);
// `out` holds `room` bytes, zero-filled by the caller.
OxaResult oxaExeGetDriveLetter(std::uint8_t drive, char* out, std::uint32_t room);
OxaResult oxaExeModelNameRequest(char* out, std::uint32_t room);
OxaResult oxaExeModelVerRequest(char* out, std::uint32_t room);

// Parses a support information payload into the state; false when a field
// lies beyond its end.
bool oxaParseSupportInfo(const std::uint8_t* payload, std::uint32_t length);
// Replaces the extension list from the unpacked list bytes.
void oxaParseExtList(const std::uint8_t* bytes, std::uint32_t length);

std::uint16_t oxaGetMediaTypeNum();
const MediaTypeInfo* oxaGetMediaTypeInfo(std::uint16_t index);
std::vector<const MediaTypeInfo*> oxaGetMediaTypeArr();
// The drive number of a drive text or path ("12:\\SONG" → 12); -1 when it
// does not start with digits and a colon.
int oxaDriveNumber(const char* path);

void oxaSetCancelFlg(bool on);
bool oxaGetCancelFlg();

bool oxaCapabilityBit(int byte, int bit);
inline bool oxaIsLongNameAllowed() { return oxaCapabilityBit(0, 0); }
inline bool oxaIsSupInfoValid() { return !oxaCapabilityBit(0, 3); }
inline bool oxaIsExtListKept() { return oxaCapabilityBit(0, 5); }
inline bool oxaIsCanUploadNonSec() { return oxaCapabilityBit(1, 3); }
inline bool oxaIsCanDownloadNonSec() { return oxaCapabilityBit(1, 4); }
inline bool oxaIsCanFileDelete() { return oxaCapabilityBit(2, 0); }
inline bool oxaIsCanFolderDelete() { return oxaCapabilityBit(2, 1); }
inline bool oxaIsCanFileMove() { return oxaCapabilityBit(2, 2); }
inline bool oxaIsCanFolderMove() { return oxaCapabilityBit(2, 3); }
inline bool oxaIsCanFolderMake() { return oxaCapabilityBit(2, 4); }
inline bool oxaIsCanUploadMid() { return oxaCapabilityBit(3, 0); }
inline bool oxaIsCanDownloadMid() { return oxaCapabilityBit(3, 1); }
inline bool oxaIsCanFileCopy() { return oxaCapabilityBit(3, 2); }
inline bool oxaIsCanFolderCopy() { return oxaCapabilityBit(3, 3); }
inline bool oxaIsCanFileRename() { return oxaCapabilityBit(3, 4); }
inline bool oxaIsCanFolderRename() { return oxaCapabilityBit(3, 5); }

}  // namespace nw::instrument::oxa
