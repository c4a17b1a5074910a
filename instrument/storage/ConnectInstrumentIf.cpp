/*
 * Carries a storage request from its keyed parameters to a result code delivered to a delegate.
 * begin() records the request kind, clears the error, reads the fields and starts the instrument's
 * file mode; finishCommand() turns a command's result into success or a link error code. Both end
 * in post(), which hands the result to the main queue and marks the object idle. The path and name
 * checks convert text to the encoding chosen by the last request that was read, so their answers
 * depend on that shared state.
 */
#include "instrument/storage/ConnectInstrumentIf.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "instrument/InstrumentNames.h"
#include "instrument/KeldraComnLib.h"
#include "instrument/LinkErrorCodes.h"
#include "instrument/kfp/KfpModuleIf.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/TextEncoding.h"

namespace nw::instrument {

using oxa::OxaModuleBridge;

namespace {

OxaModuleBridge& module() { return OxaModuleBridge::instance(); }

// Room of the folder part and of the last name in the name check, with their terminators.
constexpr std::size_t kFolderRoom = 1040;
constexpr std::size_t kNameRoom = 260;

// An absent key gives nullopt, which stays distinct from a key with an empty value. The setters
// assign it as it is, so a missing key also clears what an earlier request left in that field.
std::optional<std::string> key(const ConnectParams& p, const char* name) {
    const auto it = p.find(name);
    if (it == p.end()) return std::nullopt;
    return it->second;
}

// The last name of a path given as text: after its last "\" or "/".
std::string lastName(const std::string& path) {
    // Either separator counts, whichever comes last: both "C:\SONG\A.mid" and "SONG/A.mid" give
    // "A.mid".
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

ConnectInstrumentIf& ConnectInstrumentIf::instance() {
    static ConnectInstrumentIf* one = new ConnectInstrumentIf();  // created under the static's lock, never freed
    return *one;
}

void ConnectInstrumentIf::setDelegate(std::weak_ptr<ConnectInstrumentIfDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

// ---- request fields ----

void ConnectInstrumentIf::setEncodingKind(const ConnectParams& p) {
    const auto kind = key(p, kKeyEncodingKind);
    // A request without the key counts as Shift-JIS; any other value than the Shift-JIS one
    // selects Latin-1.
    encodingKind_ = !kind || *kind == kEncodingKindShiftJis ? kEncodingShiftJis : kEncodingLatin1;
}

void ConnectInstrumentIf::setUpGetParam(const ConnectParams& p) {
    protocolKind_ = key(p, kKeyProtocol);
    setEncodingKind(p);
}

void ConnectInstrumentIf::setUpGetParamWithPathInfo(const ConnectParams& p) {
    tgPath_ = key(p, kKeyTgFilPath);
    setUpGetParam(p);
}

void ConnectInstrumentIf::setUpGetParamWithPathKind(const ConnectParams& p) {
    setUpGetParamWithPathInfo(p);
    pathKind_ = key(p, kKeyPathKind);
}

void ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfo(const ConnectParams& p) {
    setUpGetParamWithPathKind(p);
    destPath_ = key(p, kKeyDestFilPath);
}

void ConnectInstrumentIf::setUpGetParamWithSrcDstPathInfoAndMediaId(const ConnectParams& p) {
    setUpGetParamWithPathInfo(p);
    destPath_ = key(p, kKeyDestFilPath);
}

// A request that names no path kind is treated as one for a file.
bool ConnectInstrumentIf::isFileKind() const { return !pathKind_ || *pathKind_ == kPathKindFile; }

// ---- checks ----

std::optional<std::string> ConnectInstrumentIf::getCharUsingEncoding(const std::string& text) const {
    // Composing comes first because "e" followed by a combining accent has no Latin-1 form, while
    // the single "é" does. The checks below take an empty result as a refusal.
    const auto composed = foundation::precomposedText(text);
    if (!composed) return std::nullopt;
    return foundation::convertCharset(*composed, "UTF-8", charsetOfEncodingKind(encodingKind_));
}

bool ConnectInstrumentIf::isFileNameMid(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = name.substr(dot + 1);
    // Setting bit 0x20 folds ASCII case: 'M' (0x4D) becomes 'm' (0x6D). "A.MID" passes, "A.midi"
    // fails on its length.
    return ext.size() == 3 && (ext[0] | 0x20) == 'm' && (ext[1] | 0x20) == 'i' && (ext[2] | 0x20) == 'd';
}

bool ConnectInstrumentIf::chkExtension(const std::string& path) const {
    const std::string name = lastName(path);
    const std::size_t dot = name.rfind('.');
    // A name without a dot is still put to the module, as an empty extension. Otherwise the dot
    // goes along: "A.mid" is checked as ".mid".
    if (dot == std::string::npos) return module().isValidExt("");
    const auto encoded = getCharUsingEncoding(name.substr(dot));
    return encoded && module().isValidExt(encoded->c_str());
}

bool ConnectInstrumentIf::chkPathLastName(const std::string& path, bool isFile) const {
    const auto encoded = getCharUsingEncoding(path);
    if (!encoded) return false;
    // The cut is sought in the converted bytes with the encoding known, since the second byte of a
    // Shift-JIS character can be 0x5C, the same as "\". A plain byte search could split such a
    // character.
    const auto cut = findLastPathSeparator(*encoded, encodingKind_);
    if (!cut) return false;  // no folder part: nothing the instrument could place
    const std::string folder = encoded->substr(0, *cut + 1);
    const std::string name = encoded->substr(*cut + 1);
    // Lengths are in encoded bytes, and >= keeps a byte for the terminator: at most 1039 for the
    // folder, its separator included, and 259 for the name.
    if (folder.size() >= kFolderRoom || name.size() >= kNameRoom) return false;
    return module().chkPathName(folder.c_str(), name.c_str(), isFile);
}

bool ConnectInstrumentIf::isCanSendFile(const std::string& path) const {
    if (!getCharUsingEncoding(path)) return false;
    // A .mid file passes with either permission; any other file needs the general one.
    if (isFileNameMid(lastName(path))) return module().isCanUploadNonSec() || module().isCanUploadMid();
    return module().isCanUploadNonSec();
}

bool ConnectInstrumentIf::isCanRcvFile(const std::string& path) const {
    if (!getCharUsingEncoding(path)) return false;
    if (isFileNameMid(lastName(path))) return module().isCanDownloadNonSec() || module().isCanDownloadMid();
    return module().isCanDownloadNonSec();
}

bool ConnectInstrumentIf::isCanFolderMake() const { return module().isSupInfoValid() && module().isCanFolderMake(); }

bool ConnectInstrumentIf::chkFileNameLen(const std::string& name) const { return module().chkFileNameLen(name.c_str()); }

void ConnectInstrumentIf::setCancelFlg(bool on) { module().setCancelFlg(on); }
bool ConnectInstrumentIf::getCancelFlg() const { return module().getCancelFlg(); }

void ConnectInstrumentIf::setKfpSetting(const std::string& ipAdr, const std::string& portNo) {
    kfp::KfpModuleIf::instance().setIpAdr(ipAdr);
    kfp::KfpModuleIf::instance().setPortNo(portNo);
}

bool ConnectInstrumentIf::delFile(const std::string& localPath) { return ::unlink(localPath.c_str()) == 0; }

int ConnectInstrumentIf::setNotBackUpWithFilePath(const std::string& localPath) {
    const std::uint8_t one = 1;
    return ::setxattr(localPath.c_str(), "user.com.apple.MobileBackup", &one, 1, 0);
}

void ConnectInstrumentIf::setErrCodeOxaOnFail(std::int32_t startResult) {
    // Only these two start results are translated together with the module's command error; every
    // other one becomes the single mode-start code.
    errCode_ = startResult == 12 || startResult == 10009
                   ? oxaResultToLinkError(startResult, module().getCmdErrCode())
                   : kLinkErrModeStartFailed;
}

// ---- notifications ----

void ConnectInstrumentIf::post(Notify notify, ConnectResult result) {
    std::weak_ptr<ConnectInstrumentIfDelegate> delegate;
    {
        // The lock covers just the copy, so the delegate can be replaced from another thread
        // meanwhile. A result already posted still goes to the delegate set at this moment.
        std::lock_guard lock(delegateMutex_);
        delegate = delegate_;
    }
    // The block holds a weak reference, so a delegate destroyed before the main queue gets here is
    // skipped and the result dropped.
    dispatch::mainQueue()->async([delegate, notify, result = std::move(result)] {
        if (const auto d = delegate.lock()) ((*d).*notify)(result);
    });
    // Set once the block is queued, without waiting for it, so the object can be idle before the
    // delegate has heard the result.
    prcKind_ = kIdle;
}

void ConnectInstrumentIf::notifySuccess(Notify notify, ConnectResult result) {
    result.resultCode = 0;
    post(notify, std::move(result));
}

void ConnectInstrumentIf::notifyFailure(Notify notify) {
    ConnectResult result;
    result.resultCode = errCode_;  // the failure record holds only the code
    post(notify, std::move(result));
}

void ConnectInstrumentIf::fail(Notify notify, std::uint32_t code) {
    errCode_ = code;
    notifyFailure(notify);
}

bool ConnectInstrumentIf::commandOk(std::uint32_t result) {
    if (result == oxa::kOxaOk) return true;
    errCode_ = oxaResultToLinkError(static_cast<std::int32_t>(result), module().getCmdErrCode());
    return false;
}

// On false the failure has already been posted and the kind is idle again, so a caller that
// notified as well would report twice.
bool ConnectInstrumentIf::begin(PrcKind kind, const ConnectParams& p,
                                void (ConnectInstrumentIf::*setUp)(const ConnectParams&), Notify failure) {
    prcKind_ = kind;
    errCode_ = 0;
    (this->*setUp)(p);
    const std::uint32_t start = module().exeStartOxaMode();
    if (start == oxa::kOxaOk) return true;
    setErrCodeOxaOnFail(static_cast<std::int32_t>(start));
    notifyFailure(failure);
    return false;
}

void ConnectInstrumentIf::finishCommand(std::uint32_t result, Notify notify) {
    if (!commandOk(result)) {
        notifyFailure(notify);
        return;
    }
    // Reached only after a successful command; a failed one leaves the listing in place. Clearing
    // precedes the notification, so the delegate is not told of success while the old listing
    // stands.
    module().clearPathInfoArr();  // the listing no longer tells what is there
    notifySuccess(notify, {});
}

}  // namespace nw::instrument
