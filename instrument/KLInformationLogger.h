// Plain-text log files about a connected instrument in the documents folder:
// the instrument log "KLLog_<model>_<family>_<number>.txt" and the
// communication log "KLLog_CommunicationInfo.txt". A development aid that
// nothing calls in a normal run. Unsynchronised: one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace nw::instrument {

class KLInformationLogger {
public:
    static KLInformationLogger& sharedInstance();
    KLInformationLogger(const KLInformationLogger&) = delete;
    KLInformationLogger& operator=(const KLInformationLogger&) = delete;

    // Truncates the communication log and writes its opening line.
    bool iniLogFileEnvironment();
    // Opens the instrument log and writes the model name, family and number
    // lines, leaving it open. A model name that could leave the folder ("/",
    // "\\", a control character, "." or "..") gives the "xxxx" form.
    bool setModelName(const std::string& modelName, std::int32_t family, std::int32_t device);
    void closeLogFile();
    std::filesystem::path instrumentLogPath() const { return instrumentLogPath_; }

private:
    KLInformationLogger() = default;
    ~KLInformationLogger();

    std::FILE* instrumentLog_ = nullptr;
    std::FILE* communicationLog_ = nullptr;
    std::filesystem::path communicationLogPath_;
    std::filesystem::path instrumentLogPath_;
};

}  // namespace nw::instrument
