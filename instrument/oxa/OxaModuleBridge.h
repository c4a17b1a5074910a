// The one object through which the app reaches the file protocol module: it
// owns the receive buffer, installs the module's platform hooks when created,
// guards the buffer with its lock and forwards every other call unchanged.
//
// Threads: the receive-buffer methods lock and may be called from any thread
// (input thread stores, main and input threads take, the worker clears); every
// other method runs on the storage worker thread, one at a time, except
// setCancelFlg, which any thread may call.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "instrument/oxa/OxaFileList.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaRcvBuf.h"
#include "instrument/oxa/OxaResult.h"

namespace nw::instrument::oxa {

class OxaModuleBridge {
public:
    static OxaModuleBridge& instance();

    // ---- receive buffer (locked) ----
    bool isMidiRcvDt();
    const std::uint8_t* getMidiRcvData(std::uint32_t* length);
    void clearMidiRcvData();
    bool isMidiRcvCancel();
    void clearMidiRcvCancel();
    // Answers the message's class (tests read it; the hub ignores it).
    int setMidiRcvData(const std::uint8_t* bytes, std::uint16_t length);
    // A copy of the record's counters (tests).
    CMidiRcvDtModule rcvDtModule();

    // ---- module operations ----
    OxaResult exeStartOxaMode() { return oxaExeStartOxaMode(); }
    OxaResult exeSupportMsg() { return oxaExeSupportMsg(); }
    OxaResult exeSupportInfo() { return oxaExeSupportInfo(); }
    OxaResult exeSupportExInfo() { return oxaExeSupportInfo(); }
    OxaResult exeModeOn() { return oxaExeModeOn(); }
    OxaResult exeModeOff(bool noWait) { return oxaExeModeOff(noWait); }
    OxaResult exeGetMediaType() { return oxaExeGetMediaType(); }
    OxaResult exeModelNameRequest(char* text, std::uint32_t room) { return oxaExeModelNameRequest(text, room); }
    OxaResult exeModelVerRequest(char* text, std::uint32_t room) { return oxaExeModelVerRequest(text, room); }
    OxaResult exeMemInfEx(std::uint8_t drive, std::uint64_t* memInf) { return oxaExeMemInfEx(drive, memInf); }
    OxaResult exeGetDriveCapacity(std::uint8_t drive, std::uint64_t* capacity) {
        return oxaExeGetDriveCapacity(drive, capacity);
    }
    OxaResult exeGetDriveLetter(std::uint8_t drive, char* letter, std::uint32_t room) {
        return oxaExeGetDriveLetter(drive, letter, room);
    }
    OxaResult exeMakeDirectoryEx(const char* path, std::uint8_t flg) { return oxaExeMakeDirectoryEx(path, flg); }
    OxaResult exeDelFileEx(const char* path, std::uint8_t flg) { return oxaExeDelFileEx(path, flg); }
    OxaResult exeDelDirEx(const char* path, std::uint8_t flg) { return oxaExeDelDirEx(path, flg); }
    OxaResult exeRenameEx(const char* path, const char* newPath, std::uint8_t flg) {
        return oxaExeRenameEx(path, newPath, flg);
    }
    OxaResult exeMoveEx(const char* path, const char* newPath, std::uint8_t flg) { return oxaExeMoveEx(path, newPath, flg); }
    OxaResult exeCopyEx(const char* path, const char* newPath, std::uint8_t flg) { return oxaExeCopyEx(path, newPath, flg); }
    OxaResult exeMakeFileList(const char* folder, std::uint32_t encKind) { return oxaExeMakeFileList(folder, encKind); }
    OxaResult exeSendFile(const char* path, std::uint32_t size, std::uint32_t date, const std::uint8_t* data);
    OxaResult exeReceiveFile(const char* path, char* dstFilePath, std::uint32_t dstRoom, std::uint32_t* size,
                             std::uint8_t** buffer, std::uint32_t* date);
    OxaResult exeFileDumpReqEx(const char* path, std::uint32_t* size, std::uint32_t* date, char* filPath,
                               std::uint32_t room, std::int64_t* pathLen);
    OxaResult exeFileDumpHeaderEx(const char* path, std::uint32_t pathSize, std::uint32_t fileSize, std::uint32_t date);
    OxaResult exeFileDumpDtPacket(const std::uint8_t* data, std::uint32_t size);
    OxaResult exePacketReq(const std::uint8_t** payload, std::uint32_t* size, std::uint8_t packetCnt);
    OxaResult exeEndOfFile();
    OxaResult exeFlowConfirm();
    OxaResult exeFlowCancel();
    OxaResult exeFlowError();

    // ---- lists, checks and flags ----
    void clearPathInfoArr() { oxaPathInfoListClear(); }
    const CPathInfoDt* getPathInfoDt(const char* folder, std::uint32_t encKind) { return oxaPathInfoGet(folder, encKind); }
    bool chkSameFile(const char* path, FileInfoDt* out, std::uint32_t encKind) {
        return oxaPathInfoChkSameFile(path, out, encKind);
    }
    OxaResult chkSendFileConditions(const char* path, std::uint32_t size, std::uint32_t encKind) {
        return oxaChkSendFileConditions(path, size, encKind);
    }
    bool chkPathName(const char* folder, const char* name, bool isFile) { return oxaChkPathName(folder, name, isFile); }
    bool chkFileNameLen(const char* name) { return oxaChkFileNameLen(name); }
    bool isValidExt(const char* ext) { return oxaIsValidExt(ext); }
    std::uint16_t getMediaTypeNum() { return oxaGetMediaTypeNum(); }
    const MediaTypeInfo* getMediaTypeInfo(std::uint16_t index) { return oxaGetMediaTypeInfo(index); }
    std::vector<const MediaTypeInfo*> getMediaTypeArr() { return oxaGetMediaTypeArr(); }
    std::uint64_t getCmdErrCode();
    void setCancelFlg(bool on) { oxaSetCancelFlg(on); }
    bool getCancelFlg() { return oxaGetCancelFlg(); }

    bool isSupInfoValid() { return oxaIsSupInfoValid(); }
    bool isCanUploadNonSec() { return oxaIsCanUploadNonSec(); }
    bool isCanDownloadNonSec() { return oxaIsCanDownloadNonSec(); }
    bool isCanFileDelete() { return oxaIsCanFileDelete(); }
    bool isCanFolderDelete() { return oxaIsCanFolderDelete(); }
    bool isCanFileMove() { return oxaIsCanFileMove(); }
    bool isCanFolderMove() { return oxaIsCanFolderMove(); }
    bool isCanFolderMake() { return oxaIsCanFolderMake(); }
    bool isCanUploadMid() { return oxaIsCanUploadMid(); }
    bool isCanDownloadMid() { return oxaIsCanDownloadMid(); }
    bool isCanFileCopy() { return oxaIsCanFileCopy(); }
    bool isCanFolderCopy() { return oxaIsCanFolderCopy(); }
    bool isCanFileRename() { return oxaIsCanFileRename(); }
    bool isCanFolderRename() { return oxaIsCanFolderRename(); }

private:
    OxaModuleBridge();
    std::mutex mutex_;
    CMidiRcvDtModule* m_MidiRcvDtModule;
};

}  // namespace nw::instrument::oxa
