// How the audio library screen tells a service failure: the alert table of
// error reports (the first matching row wins) and the sign-in failure. Pure;
// callers are on the main thread.
#pragma once

#include <optional>
#include <string>

#include "audiolib/soundcloud/SoundCloudManagerDelegate.h"

namespace nw::audiolib {

struct AlertText {
    std::optional<std::string> title;
    std::optional<std::string> message;
    bool operator==(const AlertText&) const = default;
};

// An error the client reports without an answer while the network is down
// counts as "not connected". `networkReachable` is the reachability check at
// the time of the report.
bool isNotConnectedError(const soundcloud::SoundCloudError& error, bool networkReachable);
// The sign-in page closed by the user: the redirect's "access_denied".
bool isCancelledSignInError(const soundcloud::SoundCloudError& error);

// The alert for an error report of `kind`; none when nothing is shown (a
// cancelled sign-in, kind 0, an unknown kind). A missing error object shows the kind's text.
std::optional<AlertText> alertForRequestError(const std::optional<soundcloud::SoundCloudError>& error,
                                              soundcloud::SoundCloudRequestKind kind, bool networkReachable);
// The alert for a failed sign-in; none for a cancelled one.
std::optional<AlertText> alertForSignInError(const soundcloud::SoundCloudError& error);

}  // namespace nw::audiolib
