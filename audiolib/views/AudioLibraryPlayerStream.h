// The preview player as the service client streams into it: the fetched
// bytes are played from memory by the screen's AudioLibraryPlayer.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audiolib/AudioLibraryPlayer.h"
#include "audiolib/soundcloud/SoundCloudManagerDelegate.h"

namespace nw::audiolib {

class AudioLibraryPlayerStream final : public soundcloud::SoundCloudStreamPlayer {
public:
    explicit AudioLibraryPlayerStream(AudioLibraryPlayer& player) : player_(player) {}
    bool isPaused() const override { return player_.isPaused(); }
    void resumePlayback() override { player_.resumePlayback(); }
    void stop() override { player_.stop(); }
    bool isStopped() const override { return player_.isStopped(); }
    bool playNetworkTrackWithData(std::string data, std::int64_t durationMs) override {
        return player_.playNetworkTrackWithData(std::vector<std::uint8_t>(data.begin(), data.end()), durationMs);
    }

private:
    AudioLibraryPlayer& player_;
};

}  // namespace nw::audiolib
