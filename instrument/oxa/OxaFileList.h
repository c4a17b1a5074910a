// Folder listing and file operations of the protocol module: the process-wide
// path-information list, making, deleting, renaming, moving and copying files
// and folders, and the local checks of names, paths and sizes run before the
// instrument is asked anything. Paths are byte strings in the instrument's
// name encoding (encoding kind 0 Shift_JIS, 1 Latin-1).
//
// Threads: the storage worker thread only; no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/oxa/OxaResult.h"

namespace nw::instrument::oxa {

inline constexpr std::uint8_t kOxaFolderAttribute = 0x10;
// A listing holds at most this many entries; an instrument that sends more
// is taken for broken.
inline constexpr std::uint32_t kOxaMaxListingEntries = 65536;

struct FileInfoDt {
    std::uint8_t attribute = 0;
    std::uint32_t fileSize = 0;
    std::string fileName;
    std::string dateText;
    bool isFolder() const { return (attribute & kOxaFolderAttribute) != 0; }
};

struct CPathInfoDt {
    std::string path;
    std::vector<std::unique_ptr<FileInfoDt>> entries;
};

// The listed folders, in listing order.
const std::vector<std::unique_ptr<CPathInfoDt>>& oxaPathInfoList();
void oxaPathInfoListClear();
const CPathInfoDt* oxaPathInfoGet(const char* folder, std::uint32_t encKind);
bool oxaPathInfoChkSameFile(const char* fullPath, FileInfoDt* out, std::uint32_t encKind);
// Lowers the listing bound (tests); 0 puts the default back.
void oxaSetListingLimit(std::uint32_t entries);

OxaResult oxaExeMakeFileList(const char* folder, std::uint32_t encKind);
OxaResult oxaGetPathInfoFirst(const char* folder, CPathInfoDt* info, std::uint32_t encKind);
OxaResult oxaGetPathInfoNext(CPathInfoDt* info, std::uint32_t encKind);
// Reads the path entry of the last reply and adds it (unless skipped).
OxaResult oxaAddPathEntry(CPathInfoDt* info, std::uint32_t encKind);

OxaResult oxaExeMakeDirectoryEx(const char* path, std::uint8_t flag);
OxaResult oxaExeDelFileEx(const char* path, std::uint8_t flag);
OxaResult oxaExeDelDirEx(const char* path, std::uint8_t flag);
OxaResult oxaExeRenameEx(const char* path, const char* newPath, std::uint8_t flag);
OxaResult oxaExeMoveEx(const char* path, const char* newPath, std::uint8_t flag);
OxaResult oxaExeCopyEx(const char* path, const char* newPath, std::uint8_t flag);

OxaResult oxaChkSendFileConditions(const char* path, std::uint32_t fileSize, std::uint32_t encKind);
bool oxaChkPathName(const char* folder, const char* fileName, bool isFile);
bool oxaChkFileNameLen(const char* fileName);
bool oxaIsValidExt(const char* extension);
bool oxaCheck83Name(const char* upperName, std::uint32_t baseLimit, std::uint32_t extLimit);

}  // namespace nw::instrument::oxa
