// The audio library's playback display without widgets: the waveform strip's
// time text "m:ss / m:ss" and where its position overlay goes, with or without
// a finger on the strip. Pure; callers are on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nw::audiolib {

struct PlaybackDisplay {
    std::string timeText;                 // "%d:%02d / %d:%02d"
    std::optional<double> overlayPosition;  // none: the overlay stays where it is
};

// positionMs and durationMs are the player's; touching and touchFraction (0..1)
// are the strip's finger. With a finger the shown seconds are
// fraction × (duration div 1000), truncated, and the overlay does not follow
// the player; a duration of 0 never moves it.
PlaybackDisplay playbackDisplay(std::int64_t positionMs, std::int64_t durationMs, bool touching, double touchFraction);

// The seek for a finger at `fraction` of the strip: duration × fraction in ms.
std::int64_t seekPositionMs(std::int64_t durationMs, double fraction);

}  // namespace nw::audiolib
