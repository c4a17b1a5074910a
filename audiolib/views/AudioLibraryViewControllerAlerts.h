// What the library screen tells the user about a failed service request:
// the alert's title and message, by the error and the request's kind.
// Plain; any thread.
#pragma once

#include <optional>
#include <string>

#include "audiolib/soundcloud/SoundCloudManagerDelegate.h"

namespace nw::audiolib::alerts {

struct AlertText {
    std::optional<std::string> title;
    std::optional<std::string> message;
};

// The user turned the sign-in page down ("access_denied" in the redirect).
bool isCancelledSignIn(const soundcloud::SoundCloudError& error);
// No answer came while the network cannot be reached.
bool isNotConnected(const soundcloud::SoundCloudError& error, bool internetReachable);

// The first matching row wins: not connected, then 401, then the kind's
// text; kind 0 (and any other kind outside 1...9) shows nothing.
AlertText alertForError(const std::optional<soundcloud::SoundCloudError>& error, soundcloud::SoundCloudRequestKind kind,
                        bool internetReachable);

}  // namespace nw::audiolib::alerts
