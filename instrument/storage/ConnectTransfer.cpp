// The two routes of a send and a receive: the whole body over System
// Exclusive, or over TCP with the drive's free space and letter still asked
// over System Exclusive. Local files are read whole and written atomically.
#include <cstdio>
#include <memory>

#include "instrument/LinkConsole.h"
#include "instrument/LinkErrorCodes.h"
#include "instrument/kfp/KfpModuleIf.h"
#include "instrument/oxa/OxaFileList.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/storage/ConnectInstrumentIf.h"
#include "platform/foundation/AtomicFile.h"

namespace nw::instrument {

using oxa::OxaModuleBridge;

namespace {

OxaModuleBridge& module() { return OxaModuleBridge::instance(); }

void oxaSendLine(const char* step, std::uint32_t errCode) {
    char line[128];
    std::snprintf(line, sizeof line, "%s : (%s) error = %d\n", "ConnectInstrumentIf::exeSendFileUseOxaProtocol", step,
                  static_cast<int>(errCode));
    LinkConsole::writeOnMainThread(line);
}

// The file to send, or none when it cannot be read: sending an empty file in
// its place would replace the instrument's copy with nothing.
std::optional<std::vector<std::uint8_t>> sourceData(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    return foundation::readRegularFile(*path);
}

}  // namespace

bool ConnectInstrumentIf::exeSendFile() { return useKfp() ? exeSendFileUseKfpProtocol() : exeSendFileUseOxaProtocol(); }

bool ConnectInstrumentIf::exeRcvFile() { return useKfp() ? exeRcvFileUseKfpProtocol() : exeRcvFileUseOxaProtocol(); }

bool ConnectInstrumentIf::exeSendFileUseOxaProtocol() {
    const auto dest = destPath_ ? getCharUsingEncoding(*destPath_) : std::nullopt;
    const int drive = dest ? oxa::oxaDriveNumber(dest->c_str()) : -1;
    if (drive < 0) {
        errCode_ = kLinkErrNameEncoding;
        oxaSendLine("5-1", errCode_);
        return false;
    }
    const auto data = sourceData(tgPath_);
    if (!data) {
        errCode_ = kLinkErrLocalWrite;
        return false;
    }
    const auto size = static_cast<std::uint32_t>(data->size());
    oxa::FileInfoDt same;
    const bool exists = module().chkSameFile(dest->c_str(), &same, encodingKind_);
    if (data->size() > UINT32_MAX || module().chkSendFileConditions(dest->c_str(), size, encodingKind_) != oxa::kOxaOk) {
        errCode_ = kLinkErrSendConditions;
        oxaSendLine("5-4", errCode_);
        return false;
    }
    std::uint64_t freeBytes = 0;
    if (!commandOk(module().exeMemInfEx(static_cast<std::uint8_t>(drive), &freeBytes))) {
        oxaSendLine("5-5", errCode_);
        return false;
    }
    const std::uint64_t needed = !exists ? size : size > same.fileSize ? size - same.fileSize : 0;
    if (freeBytes < needed) {
        errCode_ = kLinkErrNoSpace;
        oxaSendLine("5-6", errCode_);
        return false;
    }
    if (exists) {
        // The listed entry's own name: it may differ from the new one in letter case.
        const auto cut = dest->find_last_of("\\");
        const std::string old = dest->substr(0, cut == std::string::npos ? 0 : cut + 1) + same.fileName;
        if (!commandOk(module().exeDelFileEx(old.c_str(), 0))) {
            oxaSendLine("5-7", errCode_);
            return false;
        }
    }
    const std::uint32_t sent = module().exeSendFile(dest->c_str(), size, 0, data->data());
    if (!commandOk(sent)) {
        oxaSendLine("5-8", errCode_);
        char line[128];
        std::snprintf(line, sizeof line, "%s : (5-8) OXAerror = %d\n", "ConnectInstrumentIf::exeSendFileUseOxaProtocol",
                      static_cast<int>(sent));
        LinkConsole::writeOnMainThread(line);
        return false;
    }
    return true;
}

bool ConnectInstrumentIf::kfpPath(const std::string& encoded, std::string* out) {
    const int drive = oxa::oxaDriveNumber(encoded.c_str());
    const std::size_t colon = encoded.find(':');
    if (drive < 0 || colon == std::string::npos) {
        errCode_ = kLinkErrNameEncoding;
        return false;
    }
    char letter[16] = {};
    if (!commandOk(module().exeGetDriveLetter(static_cast<std::uint8_t>(drive), letter, sizeof letter - 1))) return false;
    // The instrument may report the letter with its colon ("A:"): the path keeps its own.
    std::string text(letter);
    text = text.substr(0, text.find(':'));
    if (text.empty()) {
        errCode_ = 0x02000003;
        return false;
    }
    *out = text + encoded.substr(colon);
    return true;
}

bool ConnectInstrumentIf::kfpFailed() {
    std::uint64_t client = 0, instrument = 0;
    kfp::KfpModuleIf::instance().getLastErr(client, instrument);
    errCode_ = kfpResultToLinkError(client, instrument);
    return false;
}

bool ConnectInstrumentIf::exeSendFileUseKfpProtocol() {
    const auto dest = destPath_ ? getCharUsingEncoding(*destPath_) : std::nullopt;
    const int drive = dest ? oxa::oxaDriveNumber(dest->c_str()) : -1;
    if (drive < 0) {
        errCode_ = kLinkErrNameEncoding;
        return false;
    }
    const auto data = sourceData(tgPath_);
    if (!data) {
        errCode_ = kLinkErrLocalWrite;
        return false;
    }
    if (data->size() > UINT32_MAX ||
        module().chkSendFileConditions(dest->c_str(), static_cast<std::uint32_t>(data->size()), encodingKind_) !=
            oxa::kOxaOk) {
        errCode_ = kLinkErrSendConditions;
        return false;
    }
    std::uint64_t freeBytes = 0;
    if (!commandOk(module().exeMemInfEx(static_cast<std::uint8_t>(drive), &freeBytes))) return false;
    if (freeBytes < data->size()) {
        errCode_ = kLinkErrNoSpace;
        return false;
    }
    std::string path;
    if (!kfpPath(*dest, &path)) return false;
    auto& kfp = kfp::KfpModuleIf::instance();
    if (kfp.sendFilDt(*data, path.c_str()) != 1) return kfpFailed();
    return true;
}

bool ConnectInstrumentIf::exeRcvFileUseOxaProtocol() {
    const auto from = tgPath_ ? getCharUsingEncoding(*tgPath_) : std::nullopt;
    if (!from || !destPath_) {
        errCode_ = kLinkErrNameEncoding;
        return false;
    }
    char scratch[1040] = {};
    std::uint32_t size = 0, date = 0;
    std::uint8_t* raw = nullptr;
    const std::uint32_t r = module().exeReceiveFile(from->c_str(), scratch, sizeof scratch - 1, &size, &raw, &date);
    const std::unique_ptr<std::uint8_t[]> buffer(raw);
    if (!commandOk(r)) return false;
    if (!foundation::writeFileAtomically(*destPath_, buffer.get(), size)) {
        errCode_ = kLinkErrLocalWrite;
        return false;
    }
    return true;
}

bool ConnectInstrumentIf::exeRcvFileUseKfpProtocol() {
    const auto from = tgPath_ ? getCharUsingEncoding(*tgPath_) : std::nullopt;
    if (!from || !destPath_) {
        errCode_ = kLinkErrNameEncoding;
        return false;
    }
    std::string path;
    if (!kfpPath(*from, &path)) return false;
    auto& kfp = kfp::KfpModuleIf::instance();
    std::optional<std::vector<std::uint8_t>> data;
    if (kfp.rcvFilDt(path.c_str(), data) != 1) return kfpFailed();
    const std::vector<std::uint8_t> bytes = data ? std::move(*data) : std::vector<std::uint8_t>{};
    if (!foundation::writeFileAtomically(*destPath_, bytes)) {
        errCode_ = kLinkErrLocalWrite;
        return false;
    }
    return true;
}

}  // namespace nw::instrument
