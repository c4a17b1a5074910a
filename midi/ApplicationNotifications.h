// The application's life-cycle notices, posted by the app shell on the main
// thread. They live here, apart from the port hub, so that a library that
// only listens to one (the music library's cache) includes a name and nothing
// of MIDI.
#pragma once

namespace nw::midi {

// The hub ends network sessions on the first two.
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";

}  // namespace nw::midi
