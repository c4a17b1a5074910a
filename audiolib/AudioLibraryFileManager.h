// Stand-in for the audio library's file manager, until the audio library
// lands: where mixdowns go (the app's documents folder) and a record of the
// recorded tracks it is asked to file. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace nw::audiolib::standin {

class AudioLibraryFileManager {
public:
    static AudioLibraryFileManager& sharedManager();

    std::string directoryPath() const;
    // Records the request; files nothing.
    void addRecordedTrackOfPath(const std::string& path, const std::string& title, double duration);
    void overwriteRecordedTrackOfPath(const std::string& path, const std::string& title, double duration);

    std::vector<std::string> calls() const { return calls_; }
    void clearCallsForTesting() { calls_.clear(); }

private:
    std::vector<std::string> calls_;
};

}  // namespace nw::audiolib::standin
