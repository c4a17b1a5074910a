// The one entry point for the storage of a connected instrument: drive list,
// folder listing, free space, capacity, rename, make folder, delete, move and
// copy with their permission checks, sending and receiving a file, and ending
// the instrument's file mode. Every command goes through the System Exclusive
// module; only the body of a send or a receive may go over the TCP protocol.
//
// Threads: the operations run on the caller's thread and block it for the
// whole exchange (callers use a background queue), one at a time; results
// reach the delegate on the main queue. setCancelFlg and setDelegate may be
// called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "instrument/storage/ConnectKeys.h"

namespace nw::instrument {

namespace oxa {
class OxaModuleBridge;
}

class ConnectInstrumentIf {
public:
    enum PrcKind : std::int64_t {
        kIdle = 0, kDrvInfo = 1, kPathInfo = 2, kFreeSpace = 3, kCapacity = 4, kRename = 5, kMakeFolder = 6,
        kDelete = 7, kChkMove = 8, kMove = 9, kChkCopy = 10, kCopy = 11, kSend = 12, kReceive = 13, kModeOff = 14,
    };

    static ConnectInstrumentIf& instance();

    void setDelegate(std::weak_ptr<ConnectInstrumentIfDelegate> delegate);

    // ---- operations (caller's background thread) ----
    void exeIfGetDrvInfo(const ConnectParams& p);
    void exeIfGetPathInfo(const ConnectParams& p);
    void exeIfGetDrvFreeSpace(const ConnectParams& p);
    void exeIfGetDrvCapacity(const ConnectParams& p);
    void exeIfRenameFileName(const ConnectParams& p);
    void exeIfMakeFolder(const ConnectParams& p);
    void exeIfDeleteFile(const ConnectParams& p);
    void exeIfChkMoveFile(const ConnectParams& p);
    void exeIfMoveFile(const ConnectParams& p);
    void exeIfChkCopyFile(const ConnectParams& p);
    void exeIfCopyFile(const ConnectParams& p);
    void exeIfSendFile(const ConnectParams& p);
    void exeIfRcvFile(const ConnectParams& p);
    void exeIfModeOff(const ConnectParams& p);

    // ---- helpers on the current request's encoding ----
    // NFC text in Latin-1 (encoding kind 1) or Shift_JIS (0); none when a
    // character cannot be represented.
    std::optional<std::string> getCharUsingEncoding(const std::string& text) const;
    void setEncodingKind(const ConnectParams& p);
    static bool isFileNameMid(const std::string& name);
    bool chkExtension(const std::string& path) const;
    // False for a path without a separator.
    bool chkPathLastName(const std::string& path, bool isFile) const;
    bool isCanSendFile(const std::string& path) const;
    bool isCanRcvFile(const std::string& path) const;
    bool isCanFolderMake() const;
    bool chkFileNameLen(const std::string& name) const;
    void setCancelFlg(bool on);
    bool getCancelFlg() const;
    // The TCP protocol's peer address and port.
    void setKfpSetting(const std::string& ipAdr, const std::string& portNo);
    // The transfer body chosen by "Protocol": "KFP" or none over TCP, any
    // other text over System Exclusive. False with errCode set on failure.
    bool exeSendFile();
    bool exeRcvFile();
    static bool delFile(const std::string& localPath);
    // Marks a local file as excluded from backups; the attribute call's result (0 success).
    static int setNotBackUpWithFilePath(const std::string& localPath);
    // After a failed start of the file mode: 12 and 10009 through the System
    // Exclusive map with the instrument's error number, any other 0x0200001C.
    void setErrCodeOxaOnFail(std::int32_t startResult);

    std::uint32_t errCode() const { return errCode_; }
    std::uint32_t encodingKind() const { return encodingKind_; }
    std::int64_t prcKind() const { return prcKind_.load(); }

private:
    ConnectInstrumentIf() = default;
    using Notify = void (ConnectInstrumentIfDelegate::*)(const ConnectResult&);

    // The common frame: kind, code 0, keys, start. False (failure sent) when the start fails.
    bool begin(PrcKind kind, const ConnectParams& p, void (ConnectInstrumentIf::*setUp)(const ConnectParams&),
               Notify failure);
    void setUpGetParam(const ConnectParams& p);
    void setUpGetParamWithPathInfo(const ConnectParams& p);
    void setUpGetParamWithPathKind(const ConnectParams& p);
    void setUpGetParamWithSrcDstPathInfo(const ConnectParams& p);
    void setUpGetParamWithSrcDstPathInfoAndMediaId(const ConnectParams& p);
    bool isFileKind() const;
    // A command's result: true for 1, else errCode from the System Exclusive map.
    bool commandOk(std::uint32_t result);
    void fail(Notify notify, std::uint32_t code);
    void post(Notify notify, ConnectResult result);
    void notifyFailure(Notify notify);
    void notifySuccess(Notify notify, ConnectResult result);
    // A simple command after the guards: success or failure through `notify`.
    void finishCommand(std::uint32_t result, Notify notify);

    bool exeSendFileUseOxaProtocol();
    bool exeSendFileUseKfpProtocol();
    bool exeRcvFileUseOxaProtocol();
    bool exeRcvFileUseKfpProtocol();
    // The TCP path of an encoded instrument path: the drive's letter in place
    // of its number. False with errCode set when the letter is not known.
    bool kfpPath(const std::string& encoded, std::string* out);
    // errCode from the TCP facade's last exchange; false.
    bool kfpFailed();
    // Free space or capacity of TgFilPath's drive.
    void driveNumberQuery(PrcKind kind, const ConnectParams& p, Notify notify,
                          std::uint32_t (oxa::OxaModuleBridge::*command)(std::uint8_t, std::uint64_t*));
    bool useKfp() const { return !protocolKind_ || *protocolKind_ == kProtocolKfp; }

    std::mutex delegateMutex_;
    std::weak_ptr<ConnectInstrumentIfDelegate> delegate_;
    std::atomic<std::int64_t> prcKind_{kIdle};
    std::optional<std::string> tgPath_;
    std::optional<std::string> destPath_;
    std::optional<std::string> protocolKind_;
    std::optional<std::string> pathKind_;
    std::uint32_t encodingKind_ = 0;
    std::uint32_t errCode_ = 0;
};

}  // namespace nw::instrument
