#include "audiolib/AudioLibraryFileManager.h"

#include <sstream>

#include "platform/foundation/Paths.h"

namespace nw::audiolib::standin {

namespace {
std::string trackCall(const char* op, const std::string& path, const std::string& title, double duration) {
    std::ostringstream out;
    out << op << ":" << path << ":" << title << ":" << duration;
    return out.str();
}
}  // namespace

AudioLibraryFileManager& AudioLibraryFileManager::sharedManager() {
    static AudioLibraryFileManager manager;
    return manager;
}

std::string AudioLibraryFileManager::directoryPath() const { return foundation::documentsDirectory().string(); }

void AudioLibraryFileManager::addRecordedTrackOfPath(const std::string& path, const std::string& title, double duration) {
    calls_.push_back(trackCall("addRecordedTrackOfPath", path, title, duration));
}

void AudioLibraryFileManager::overwriteRecordedTrackOfPath(const std::string& path, const std::string& title,
                                                           double duration) {
    calls_.push_back(trackCall("overwriteRecordedTrackOfPath", path, title, duration));
}

}  // namespace nw::audiolib::standin
