/*
 * Turns a service error and the kind of request that failed into the alert text to show, or into
 * nothing. The two predicates sort out errors with status 0, and both alert functions drop a
 * cancelled sign-in before choosing a text. No state is kept, so network reachability has to be
 * passed in with each report.
 */
#include "audiolib/AudioLibraryLogicAlerts.h"

namespace nw::audiolib {

using soundcloud::SoundCloudError;
using soundcloud::SoundCloudRequestKind;

bool isNotConnectedError(const SoundCloudError& error, bool networkReachable) {
    // No answer came (status 0) and the network is down.
    return error.status == 0 && !networkReachable;
}

bool isCancelledSignInError(const SoundCloudError& error) {
    // The authorise page answers "access_denied" when the user declines or closes it.
    return error.status == 0 && error.message == "access_denied";
}

std::optional<AlertText> alertForRequestError(const std::optional<SoundCloudError>& error, SoundCloudRequestKind kind,
                                              bool networkReachable) {
    if (error) {
        // Must come before the network check: a declined sign-in also has status 0, so with the
        // network down it would otherwise read "No Internet connection".
        if (isCancelledSignInError(*error)) return std::nullopt;
        if (isNotConnectedError(*error, networkReachable))
            return AlertText{"No Internet connection", "Please connect to the Internet"};
        // Applies whatever the kind, even one the switch below would leave silent.
        if (error->status == 401) return AlertText{"Not authenticated", "Please log into SoundCloud"};
    }
    // Reached with no error object or with one no check above claimed. The default case returns,
    // so title is never null when the string is built from it.
    const char* title = nullptr;
    switch (kind) {
    case SoundCloudRequestKind::Profile: title = "Failed to load user info"; break;
    case SoundCloudRequestKind::TrackList: title = "Failed to load tracks"; break;
    case SoundCloudRequestKind::Like: title = "Failed to save to favorites"; break;
    case SoundCloudRequestKind::Unlike: title = "Failed to remove from favorites"; break;
    case SoundCloudRequestKind::Delete: title = "Failed to delete a track"; break;
    case SoundCloudRequestKind::Update: title = "Failed to update track info"; break;
    case SoundCloudRequestKind::Upload: title = "Failed to upload"; break;
    case SoundCloudRequestKind::Download: title = "Failed to download"; break;
    case SoundCloudRequestKind::Streaming: title = "Failed to start streaming"; break;
    default: return std::nullopt;
    }
    return AlertText{title, std::nullopt};
}

std::optional<AlertText> alertForSignInError(const SoundCloudError& error) {
    if (isCancelledSignInError(error)) return std::nullopt;
    return AlertText{"Failed to log into SoundCloud", std::nullopt};
}

}  // namespace nw::audiolib
