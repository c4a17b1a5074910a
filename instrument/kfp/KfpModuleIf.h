// The KFP facade the instrument link sees: four blocking calls against the
// instrument whose address and port it holds, and the last error. Calls come
// from the link's transfer steps on a background thread, one at a time; the
// settings may be changed from any thread between calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "instrument/kfp/KfpModuleCtrl.h"
#include "instrument/kfp/KfpRequest.h"
#include "instrument/kfp/KfpRequestIf.h"

namespace nw::instrument::kfp {

class KfpModuleIf {
public:
    static KfpModuleIf& instance();
    explicit KfpModuleIf(KfpModuleCtrl& ctrl = KfpModuleCtrl::instance());

    void setIpAdr(const std::string& ip);
    std::string ipAdr() const;
    void setPortNo(const std::string& port);
    std::string portNo() const;

    // Each answers 1 or -1; getLastErr tells why. A path over 255 bytes is
    // refused with client result 13 before any exchange.
    // Fetches into the temporary file and hands its bytes back (none when no
    // local file came into being).
    int rcvFilDt(const char* instrumentPath, std::optional<std::vector<std::uint8_t>>& filDt);
    int sendFilDt(const std::vector<std::uint8_t>& data, const char* dstPath);
    int getFilDate(const char* instrumentPath, std::string& filDate);
    // `filDateStr`: 14 digits.
    int setFilDate(const char* instrumentPath, const std::string& filDateStr);
    int setFilDate(const char* instrumentPath, std::chrono::system_clock::time_point filDate);
    // "%04d%02d%02d%02d%02d%02d" of the date's local calendar fields.
    static std::string convFilDateNSDateToKfpStr(std::chrono::system_clock::time_point date);

    // "tmpFile.mid" in the link's own temporary folder.
    std::filesystem::path getTempFlPath() const;
    void getLastErr(std::uint64_t& clientResult, std::uint64_t& kfpResult) const;

private:
    int refuse(std::uint64_t clientResult);
    void aimRequest();

    KfpModuleCtrl& ctrl_;
    mutable std::mutex settingsMutex_;
    std::string ipAdr_;
    std::string portNo_;
    KfpRequest requestObj;
    KfpGetFile getFileObj;
    KfpPutFile putFileObj;
    KfpGetDate getDateObj;
    KfpSetDate setDateObj;
};

}  // namespace nw::instrument::kfp
