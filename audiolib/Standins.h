// A stand-in for the music-library cache the start-up refreshes, until the
// audio library's own cache replaces it. It records its calls. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace nw::audiolib::standin {

class MusicLibraryCache {
public:
    static MusicLibraryCache& sharedCache();
    void updateDefaultDataForced(bool forced) {
        calls.push_back(forced ? "updateDefaultDataForced:YES" : "updateDefaultDataForced:NO");
    }
    std::vector<std::string> calls;
};

}  // namespace nw::audiolib::standin
