/*
 * Turns a failed service request into the text of an alert, or into an empty AlertText when there
 * is nothing to tell. The two predicates sort out errors with status 0, and what they and the 401
 * case leave over is worded by the request's kind. No state is kept.
 */
#include "audiolib/views/AudioLibraryViewControllerAlerts.h"

namespace nw::audiolib::alerts {

using soundcloud::SoundCloudRequestKind;

// Status 0 is required as well, so an answer with a real status that merely mentions
// "access_denied" is not taken for a cancelled sign-in.
bool isCancelledSignIn(const soundcloud::SoundCloudError& error) {
    return error.status == 0 && error.message.find("access_denied") != std::string::npos;
}

bool isNotConnected(const soundcloud::SoundCloudError& error, bool internetReachable) {
    return error.status == 0 && !error.message.empty() && !internetReachable;
}

AlertText alertForError(const std::optional<soundcloud::SoundCloudError>& error, SoundCloudRequestKind kind,
                        bool internetReachable) {
    if (error) {
        // This test comes first because a sign-in cancelled while offline would also match
        // isNotConnected and raise an alert.
        if (isCancelledSignIn(*error)) return {};
        if (isNotConnected(*error, internetReachable))
            return {"No Internet connection", "Please connect to the Internet"};
        if (error->status == 401) return {"Not authenticated", "Please log into SoundCloud"};
    }
    // Reached without an error, or with one such as status 500.
    switch (kind) {
        case SoundCloudRequestKind::Profile: return {"Failed to load user info", std::nullopt};
        case SoundCloudRequestKind::TrackList: return {"Failed to load tracks", std::nullopt};
        case SoundCloudRequestKind::Like: return {"Failed to save to favorites", std::nullopt};
        case SoundCloudRequestKind::Unlike: return {"Failed to remove from favorites", std::nullopt};
        case SoundCloudRequestKind::Delete: return {"Failed to delete a track", std::nullopt};
        case SoundCloudRequestKind::Update: return {"Failed to update track info", std::nullopt};
        case SoundCloudRequestKind::Upload: return {"Failed to upload", std::nullopt};
        case SoundCloudRequestKind::Download: return {"Failed to download", std::nullopt};
        case SoundCloudRequestKind::Streaming: return {"Failed to start streaming", std::nullopt};
        default: return {};
    }
}

}  // namespace nw::audiolib::alerts
