#include "instrument/KLInformationLogger.h"

#include "platform/foundation/Paths.h"

namespace nw::instrument {

namespace {

bool safeFileNamePart(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

KLInformationLogger& KLInformationLogger::sharedInstance() {
    static KLInformationLogger logger;
    return logger;
}

KLInformationLogger::~KLInformationLogger() {
    if (instrumentLog_ != nullptr) std::fclose(instrumentLog_);
    closeLogFile();
}

bool KLInformationLogger::iniLogFileEnvironment() {
    communicationLogPath_ = foundation::documentsDirectory() / "KLLog_CommunicationInfo.txt";
    std::FILE* f = std::fopen(communicationLogPath_.c_str(), "wbe");
    if (f == nullptr) return false;
    static const char kOpening[] = "\nログ収集開始\n";  // 20 bytes in UTF-8
    const bool ok = std::fwrite(kOpening, 1, sizeof kOpening - 1, f) == sizeof kOpening - 1;
    return std::fclose(f) == 0 && ok;
}

bool KLInformationLogger::setModelName(const std::string& modelName, std::int32_t family, std::int32_t device) {
    const auto docs = foundation::documentsDirectory();
    char tail[64];
    std::snprintf(tail, sizeof tail, "_%04d_%04d.txt", family, device);
    std::FILE* f = nullptr;
    if (safeFileNamePart(modelName)) {
        instrumentLogPath_ = docs / ("KLLog_" + modelName + tail);
        f = std::fopen(instrumentLogPath_.c_str(), "we");
    }
    if (f == nullptr) {
        instrumentLogPath_ = docs / (std::string("KLLog_xxxx") + tail);
        f = std::fopen(instrumentLogPath_.c_str(), "we");
    }
    if (f == nullptr) return false;
    if (instrumentLog_ != nullptr) std::fclose(instrumentLog_);
    instrumentLog_ = f;
    std::fprintf(f, "ModelName\t%s\n", modelName.c_str());
    std::fprintf(f, "DeviceFamily\t%d\n", family);
    std::fprintf(f, "DeviceNumber\t%d\n", device);
    std::fflush(f);
    return true;
}

void KLInformationLogger::closeLogFile() {
    if (communicationLog_ != nullptr) std::fclose(communicationLog_);
    communicationLog_ = nullptr;
}

}  // namespace nw::instrument
