// What the service client reports, and the player it streams into. Every
// report reaches the delegate on the main thread, with the manager first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nw::audiolib::soundcloud {

class SoundCloudManager;

// The number that names a request in error and cancel reports.
enum class SoundCloudRequestKind : int {
    CancelledSingleTrack = 0,
    Profile = 1,
    TrackList = 2,
    Like = 3,
    Unlike = 4,
    Delete = 5,
    Update = 6,
    Upload = 7,
    Download = 8,
    Streaming = 9,
};

// A network or service failure: the HTTP status (0 when no answer came) and
// the client's or the service's text. Reports without an error object pass none.
struct SoundCloudError {
    int status = 0;
    std::string message;
};

class SoundCloudManagerDelegate {
public:
    virtual ~SoundCloudManagerDelegate() = default;
    virtual void authenticationDidSucceedInSoundCloudManager(SoundCloudManager&) {}
    virtual void authenticationDidFailWithError(SoundCloudManager&, const SoundCloudError&) {}
    virtual void userInfoReceptionDidFinishWithInfo(SoundCloudManager&, const nlohmann::json& /*profile*/) {}
    virtual void trackInfoReceptionDidFinishWithInfo(SoundCloudManager&, const nlohmann::json& /*tracks*/,
                                                     bool /*nextPageRequestable*/) {}
    virtual void favoriteStateDidChangeInSoundCloudManager(SoundCloudManager&) {}
    virtual void trackDidDeleteInSoundCloudManager(SoundCloudManager&) {}
    virtual void trackInfoDidUpdateInSoundCloudManager(SoundCloudManager&) {}
    virtual void uploadDidFinishInSoundCloudManager(SoundCloudManager&) {}
    virtual void downloadDidFinishInSoundCloudManager(SoundCloudManager&) {}
    virtual void isUploadingTrackWithProgress(SoundCloudManager&, float /*progress*/) {}
    virtual void someDataDidDownloadWithProgress(SoundCloudManager&, std::string_view /*chunk*/, float /*progress*/) {}
    virtual void errorDidOccurWithRequest(SoundCloudManager&, const std::optional<SoundCloudError>&,
                                          SoundCloudRequestKind) {}
    virtual void requestDidCancel(SoundCloudManager&, SoundCloudRequestKind) {}
};

// The preview player as the client uses it for streamed playback: the audio
// library's player takes the fetched bytes and plays them from memory. Main thread.
class SoundCloudStreamPlayer {
public:
    virtual ~SoundCloudStreamPlayer() = default;
    virtual bool isPaused() const = 0;
    virtual void resumePlayback() = 0;
    virtual void stop() = 0;
    virtual bool isStopped() const = 0;
    virtual bool playNetworkTrackWithData(std::string data, std::int64_t durationMs) = 0;
};

}  // namespace nw::audiolib::soundcloud
