/*
 * Turns each instrument operation into one blocking exchange. A call waits until the shared
 * request object is idle, fills the request object for its kind of operation, copies in the
 * address and port, hands both to the controller and maps the answer to 1 or -1. File contents
 * pass through one temporary file: an upload is written there before the exchange, a download is
 * read back from there after it. Because the request objects are members reused from call to call,
 * the idle wait must come before any of them is filled.
 */
#include "instrument/kfp/KfpModuleIf.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "instrument/kfp/LinkTempFolder.h"

namespace nw::instrument::kfp {

KfpModuleIf& KfpModuleIf::instance() {
    static KfpModuleIf facade;
    return facade;
}

KfpModuleIf::KfpModuleIf(KfpModuleCtrl& ctrl) : ctrl_(ctrl) {}

void KfpModuleIf::setIpAdr(const std::string& ip) {
    std::lock_guard lock(settingsMutex_);
    ipAdr_ = ip;
}

std::string KfpModuleIf::ipAdr() const {
    std::lock_guard lock(settingsMutex_);
    return ipAdr_;
}

void KfpModuleIf::setPortNo(const std::string& port) {
    std::lock_guard lock(settingsMutex_);
    portNo_ = port;
}

std::string KfpModuleIf::portNo() const {
    std::lock_guard lock(settingsMutex_);
    return portNo_;
}

std::filesystem::path KfpModuleIf::getTempFlPath() const {
    const auto folder = linkTempFolder();
    return folder.empty() ? std::filesystem::path() : folder / "tmpFile.mid";
}

void KfpModuleIf::getLastErr(std::uint64_t& clientResult, std::uint64_t& kfpResult) const {
    clientResult = ctrl_.clientResult();
    kfpResult = ctrl_.kfpResult();
}

// Stores the code in the controller, where getLastErr reads it, so a call turned down before any
// exchange still has a reason to report. The fixed -1 lets callers return the result directly.
int KfpModuleIf::refuse(std::uint64_t clientResult) {
    ctrl_.setClientResult(clientResult);
    return -1;
}

// Every call goes to the facade's own address and port (set-date included).
void KfpModuleIf::aimRequest() {
    std::lock_guard lock(settingsMutex_);
    requestObj.setIpStr(ipAdr_.c_str());
    // Text without leading digits gives port 0, and the mask keeps the low 16 bits, so "65537"
    // becomes 1.
    requestObj.setPort(static_cast<std::uint16_t>(std::strtol(portNo_.c_str(), nullptr, 10) & 0xffff));
}

int KfpModuleIf::rcvFilDt(const char* instrumentPath, std::optional<std::vector<std::uint8_t>>& filDt) {
    // Cleared first, so a -1 return never leaves bytes from an earlier call in the caller's
    // variable.
    filDt.reset();
    // A previous exchange may still use the request objects.
    if (!requestObj.waitUntilIdle(KfpModuleCtrl::kTimedOutThreadWaitSeconds)) return refuse(kKfpStillRunning);
    const auto temp = getTempFlPath();
    if (temp.empty()) return refuse(kKfpLocalFileError);
    // The source field is the local side even for a download; the destination field is the path on
    // the instrument.
    if (!getFileObj.setSrcFilePath(temp.c_str()) || !getFileObj.setDestFilePath(instrumentPath))
        return refuse(kKfpNoBuffer);
    ::unlink(temp.c_str());
    aimRequest();
    if (ctrl_.reqKfpSend(requestObj, &getFileObj, kKfpModeGetFile) != 0) {
        ::unlink(temp.c_str());
        return -1;
    }
    // An exchange that produced no local file leaves filDt empty while the call still returns 1.
    // The unlink before the exchange keeps a leftover from an earlier call from being read as this
    // reply.
    filDt = readFileNoFollow(temp);
    ::unlink(temp.c_str());
    return 1;
}

int KfpModuleIf::sendFilDt(const std::vector<std::uint8_t>& data, const char* dstPath) {
    if (!requestObj.waitUntilIdle(KfpModuleCtrl::kTimedOutThreadWaitSeconds)) return refuse(kKfpStillRunning);
    // Checked before the temporary file is written, so a refused path costs no disk work.
    if (dstPath == nullptr || !putFileObj.setDestFilePath(dstPath)) return refuse(kKfpNoBuffer);
    const auto temp = getTempFlPath();
    if (temp.empty() || !writeFileAtomically(temp, data.data(), data.size())) return refuse(kKfpLocalFileError);
    putFileObj.setSrcFilePath(temp.c_str());
    aimRequest();
    if (ctrl_.reqKfpSend(requestObj, &putFileObj, kKfpModePutFile) != 0) return -1;
    ::unlink(temp.c_str());
    return 1;
}

int KfpModuleIf::getFilDate(const char* instrumentPath, std::string& filDate) {
    if (!requestObj.waitUntilIdle(KfpModuleCtrl::kTimedOutThreadWaitSeconds)) return refuse(kKfpStillRunning);
    if (!getDateObj.setFilePath(instrumentPath)) return refuse(kKfpNoBuffer);
    aimRequest();
    if (ctrl_.reqKfpSend(requestObj, &getDateObj, kKfpModeGetDate) != 0) return -1;
    char date[kKfpDateBytes];
    ctrl_.getDate(date);
    // Guarantees that the scan below stops inside the array, whatever getDate wrote.
    date[kKfpDateBytes - 1] = 0;
    for (std::size_t i = 0; date[i] != 0; ++i)
        if (static_cast<unsigned char>(date[i]) > 0x7f) return -1;  // no ASCII text
    // Assigned only after the whole text has passed, so a failed call leaves the caller's string
    // as it was.
    filDate = date;
    return 1;
}

int KfpModuleIf::setFilDate(const char* instrumentPath, const std::string& filDateStr) {
    if (!requestObj.waitUntilIdle(KfpModuleCtrl::kTimedOutThreadWaitSeconds)) return refuse(kKfpStillRunning);
    if (!setDateObj.setFilePath(instrumentPath) || !setDateObj.setDate(filDateStr.c_str()))
        return refuse(kKfpNoBuffer);
    aimRequest();
    return ctrl_.reqKfpSend(requestObj, &setDateObj, kKfpModeSetDate) != 0 ? -1 : 1;
}

int KfpModuleIf::setFilDate(const char* instrumentPath, std::chrono::system_clock::time_point filDate) {
    return setFilDate(instrumentPath, convFilDateNSDateToKfpStr(filDate));
}

// tm_year counts from 1900 and tm_mon from 0, hence the two corrections: a tm_year of 100 with a
// tm_mon of 0 prints as "200001", followed by two digits each for day, hour, minute and second.
std::string KfpModuleIf::convFilDateNSDateToKfpStr(std::chrono::system_clock::time_point date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

}  // namespace nw::instrument::kfp
