#include "audiolib/AudioLibraryLogicPlayback.h"

#include <cstdio>

namespace nw::audiolib {

PlaybackDisplay playbackDisplay(std::int64_t positionMs, std::int64_t durationMs, bool touching, double touchFraction) {
    const std::int64_t s = touching ? static_cast<std::int64_t>(touchFraction * static_cast<double>(durationMs / 1000))
                                    : positionMs / 1000;
    const std::int64_t dMin = durationMs / 60000;
    const std::int64_t dSec = durationMs / 1000 - 60 * dMin;
    char text[64];
    std::snprintf(text, sizeof text, "%d:%02d / %d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60),
                  static_cast<int>(dMin), static_cast<int>(dSec));
    PlaybackDisplay out;
    out.timeText = text;
    if (durationMs > 0 && !touching)
        out.overlayPosition = static_cast<double>(positionMs) / static_cast<double>(durationMs);
    return out;
}

std::int64_t seekPositionMs(std::int64_t durationMs, double fraction) {
    return static_cast<std::int64_t>(static_cast<double>(durationMs) * fraction);
}

}  // namespace nw::audiolib
