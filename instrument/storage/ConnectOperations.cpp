// The facade's operations: the common frame, the guards of each operation in
// their order, the instrument command and the notification.
#include <cstdio>

#include "instrument/KeldraComnLib.h"
#include "instrument/LinkConsole.h"
#include "instrument/LinkErrorCodes.h"
#include "instrument/oxa/OxaFileList.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/storage/ConnectInstrumentIf.h"
#include "platform/foundation/TextEncoding.h"

namespace nw::instrument {

using D = ConnectInstrumentIfDelegate;
using oxa::OxaModuleBridge;

namespace {

OxaModuleBridge& module() { return OxaModuleBridge::instance(); }

std::optional<std::string> decode(const std::string& bytes, std::uint32_t kind) {
    return foundation::convertCharset(bytes, charsetOfEncodingKind(kind), "UTF-8");
}

void sendLine(const char* step) {
    char line[96];
    std::snprintf(line, sizeof line, "%s : (%s)\n", "ConnectInstrumentIf::exeIfSendFile", step);
    LinkConsole::writeOnMainThread(line);
}

}  // namespace

void ConnectInstrumentIf::exeIfGetDrvInfo(const ConnectParams& p) {
    if (!begin(kDrvInfo, p, &ConnectInstrumentIf::setUpGetParam, &D::endGetDrvInfo)) {
        module().setCancelFlg(false);
        return;
    }
    struct Drive {
        const oxa::MediaTypeInfo* info;
        std::uint64_t freeSpace;
    };
    std::vector<Drive> drives;
    for (const oxa::MediaTypeInfo* info : module().getMediaTypeArr()) {
        Drive d{info, 0};
        const int number = oxa::oxaDriveNumber(info->drive.c_str());
        const std::uint32_t r = number < 0 ? oxa::kOxaBadReply
                                           : module().exeMemInfEx(static_cast<std::uint8_t>(number), &d.freeSpace);
        if (r == oxa::kOxaStopped) {
            module().setCancelFlg(false);
            fail(&D::endGetDrvInfo, kLinkErrCancelled);
            return;
        }
        if (r != oxa::kOxaOk) d.freeSpace = 0;  // listed, with nothing free
        drives.push_back(d);
    }
    module().setCancelFlg(false);
    ConnectResult result;
    result.drives.emplace();
    for (const Drive& d : drives) {
        const auto name = decode(d.info->name, encodingKind_);
        const auto path = decode(d.info->drive, encodingKind_);
        if (!name || !path) {
            fail(&D::endGetDrvInfo, kLinkErrNameEncoding);
            return;
        }
        result.drives->emplace_back(d.info->mediaType, d.info->mediaAttribute, *name, *path, 0, d.freeSpace);
    }
    notifySuccess(&D::endGetDrvInfo, std::move(result));
}

void ConnectInstrumentIf::exeIfGetPathInfo(const ConnectParams& p) {
    const auto failure = [this](std::uint32_t code) {
        module().setCancelFlg(false);
        fail(&D::endGetPathInfo, code);
    };
    if (!begin(kPathInfo, p, &ConnectInstrumentIf::setUpGetParamWithPathInfo, &D::endGetPathInfo)) {
        module().setCancelFlg(false);
        return;
    }
    const auto folder = tgPath_ ? getCharUsingEncoding(*tgPath_) : std::nullopt;
    if (!folder) return failure(kLinkErrNameEncoding);
    module().clearPathInfoArr();
    if (!commandOk(module().exeMakeFileList(folder->c_str(), encodingKind_))) return failure(errCode_);
    const oxa::CPathInfoDt* info = module().getPathInfoDt(folder->c_str(), encodingKind_);
    // A listing that left no list is a failed reply, not a success without entries.
    if (info == nullptr) return failure(0x02000003);
    ConnectResult result;
    result.files.emplace();
    for (const auto& e : info->entries) {
        const auto name = decode(e->fileName, encodingKind_);
        if (!name) return failure(kLinkErrNameEncoding);
        result.files->emplace_back(*name, e->isFolder() ? FileInfoMng::kFolder : FileInfoMng::kFile, e->fileSize);
    }
    module().setCancelFlg(false);
    notifySuccess(&D::endGetPathInfo, std::move(result));
}

namespace {

// The drive number of an instrument path given as text; -1 when it has none.
int driveOf(const std::optional<std::string>& path) { return path ? oxa::oxaDriveNumber(path->c_str()) : -1; }

}  // namespace

void ConnectInstrumentIf::driveNumberQuery(PrcKind kind, const ConnectParams& p, Notify notify,
                                           std::uint32_t (OxaModuleBridge::*command)(std::uint8_t, std::uint64_t*)) {
    if (!begin(kind, p, &ConnectInstrumentIf::setUpGetParamWithPathInfo, notify)) return;
    const int drive = driveOf(tgPath_);
    if (drive < 0) return fail(notify, kLinkErrNameEncoding);
    std::uint64_t bytes = 0;
    if (!commandOk((module().*command)(static_cast<std::uint8_t>(drive), &bytes))) return notifyFailure(notify);
    ConnectResult result;
    result.number = bytes;
    notifySuccess(notify, std::move(result));
}

void ConnectInstrumentIf::exeIfGetDrvFreeSpace(const ConnectParams& p) {
    driveNumberQuery(kFreeSpace, p, &D::endGetDrvFreeSpace, &OxaModuleBridge::exeMemInfEx);
}

void ConnectInstrumentIf::exeIfGetDrvCapacity(const ConnectParams& p) {
    driveNumberQuery(kCapacity, p, &D::endGetDrvCapacity, &OxaModuleBridge::exeGetDriveCapacity);
}

void ConnectInstrumentIf::exeIfRenameFileName(const ConnectParams& p) {
    if (!begin(kRename, p, &ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfo, &D::endCommon)) return;
    const bool file = isFileKind();
    if (!(file ? module().isCanFileRename() : module().isCanFolderRename())) {
        return fail(&D::endCommon, kLinkErrRenameRefused);
    }
    if (!destPath_ || !chkPathLastName(*destPath_, file)) return fail(&D::endCommon, kLinkErrNameEncoding);
    if (!tgPath_ || !chkExtension(*tgPath_)) return fail(&D::endCommon, kLinkErrRenameRefused);
    const auto from = getCharUsingEncoding(*tgPath_);
    const auto to = getCharUsingEncoding(*destPath_);
    if (!from || !to) return fail(&D::endCommon, kLinkErrNameEncoding);
    finishCommand(module().exeRenameEx(from->c_str(), to->c_str(), 0), &D::endCommon);
}

void ConnectInstrumentIf::exeIfMakeFolder(const ConnectParams& p) {
    if (!begin(kMakeFolder, p, &ConnectInstrumentIf::setUpGetParamWithPathInfo, &D::endMakeFolder)) return;
    if (!isCanFolderMake()) return fail(&D::endMakeFolder, kLinkErrMakeFolderRefused);
    if (!tgPath_ || !chkPathLastName(*tgPath_, false)) return fail(&D::endMakeFolder, kLinkErrNameEncoding);
    const auto path = getCharUsingEncoding(*tgPath_);
    if (!path) return fail(&D::endMakeFolder, kLinkErrNameEncoding);
    finishCommand(module().exeMakeDirectoryEx(path->c_str(), 0), &D::endMakeFolder);
}

void ConnectInstrumentIf::exeIfDeleteFile(const ConnectParams& p) {
    if (!begin(kDelete, p, &ConnectInstrumentIf::setUpGetParamWithPathKind, &D::endDeleteFile)) return;
    const bool file = isFileKind();
    if (!(file ? module().isCanFileDelete() : module().isCanFolderDelete())) {
        return fail(&D::endDeleteFile, kLinkErrDeleteRefused);
    }
    const auto path = tgPath_ ? getCharUsingEncoding(*tgPath_) : std::nullopt;
    if (!path) return fail(&D::endDeleteFile, kLinkErrNameEncoding);
    if (file && !chkExtension(*tgPath_)) return fail(&D::endDeleteFile, kLinkErrDeleteRefused);
    finishCommand(file ? module().exeDelFileEx(path->c_str(), 0) : module().exeDelDirEx(path->c_str(), 0),
                  &D::endDeleteFile);
}

void ConnectInstrumentIf::exeIfChkMoveFile(const ConnectParams& p) {
    if (!begin(kChkMove, p, &ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfo, &D::endCommon)) return;
    if (!(isFileKind() ? module().isCanFileMove() : module().isCanFolderMove())) {
        return fail(&D::endCommon, kLinkErrMoveRefused);
    }
    if (!tgPath_ || !chkExtension(*tgPath_)) return fail(&D::endCommon, kLinkErrMoveRefused);
    notifySuccess(&D::endCommon, {});
}

void ConnectInstrumentIf::exeIfMoveFile(const ConnectParams& p) {
    if (!begin(kMove, p, &ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfo, &D::endCommon)) return;
    const auto from = tgPath_ ? getCharUsingEncoding(*tgPath_) : std::nullopt;
    const auto to = destPath_ ? getCharUsingEncoding(*destPath_) : std::nullopt;
    if (!from || !to) return fail(&D::endCommon, kLinkErrNameEncoding);
    finishCommand(module().exeMoveEx(from->c_str(), to->c_str(), 0), &D::endCommon);
}

void ConnectInstrumentIf::exeIfChkCopyFile(const ConnectParams& p) {
    if (!begin(kChkCopy, p, &ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfo, &D::endCommon)) return;
    if (!tgPath_ || !chkExtension(*tgPath_)) return fail(&D::endCommon, kLinkErrCopyRefused);
    if (!(isFileKind() ? module().isCanFileCopy() : module().isCanFolderCopy())) {
        return fail(&D::endCommon, kLinkErrCopyRefused);
    }
    notifySuccess(&D::endCommon, {});
}

void ConnectInstrumentIf::exeIfCopyFile(const ConnectParams& p) {
    if (!begin(kCopy, p, &ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfo, &D::endCommon)) return;
    const auto from = tgPath_ ? getCharUsingEncoding(*tgPath_) : std::nullopt;
    const auto to = destPath_ ? getCharUsingEncoding(*destPath_) : std::nullopt;
    if (!from || !to) return fail(&D::endCommon, kLinkErrNameEncoding);
    finishCommand(module().exeCopyEx(from->c_str(), to->c_str(), 0), &D::endCommon);
}

void ConnectInstrumentIf::exeIfSendFile(const ConnectParams& p) {
    if (!begin(kSend, p, &ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfoAndMediaId, &D::endSendFile)) {
        sendLine("1");
        return;
    }
    if (!destPath_ || !isCanSendFile(*destPath_)) {
        sendLine("2");
        return fail(&D::endSendFile, kLinkErrNotAllowed);
    }
    if (!chkExtension(*destPath_)) {
        sendLine("3");
        return fail(&D::endSendFile, kLinkErrNotAllowed);
    }
    if (!exeSendFile()) {
        sendLine("5");
        return notifyFailure(&D::endSendFile);
    }
    sendLine("4");
    module().clearPathInfoArr();
    notifySuccess(&D::endSendFile, {});
}

void ConnectInstrumentIf::exeIfRcvFile(const ConnectParams& p) {
    if (!begin(kReceive, p, &ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfoAndMediaId, &D::endCommon)) return;
    if (!tgPath_ || !isCanRcvFile(*tgPath_)) return fail(&D::endCommon, kLinkErrNotAllowed);
    if (!chkExtension(*tgPath_)) return fail(&D::endCommon, kLinkErrNotAllowed);
    if (!destPath_ || !getCharUsingEncoding(*tgPath_) || !getCharUsingEncoding(*destPath_)) {
        return fail(&D::endCommon, kLinkErrNameEncoding);
    }
    if (!exeRcvFile()) return notifyFailure(&D::endCommon);
    module().clearPathInfoArr();
    notifySuccess(&D::endCommon, {});
}

void ConnectInstrumentIf::exeIfModeOff(const ConnectParams& p) {
    prcKind_ = kModeOff;
    errCode_ = 0;
    setUpGetParam(p);
    if (!commandOk(module().exeModeOff(false))) return notifyFailure(&D::endCommon);
    notifySuccess(&D::endCommon, {});
}

}  // namespace nw::instrument
