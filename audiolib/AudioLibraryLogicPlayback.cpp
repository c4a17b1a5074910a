/*
 * Pure arithmetic that turns player time and finger position into the strip's text, overlay place
 * and seek target.
 */
#include "audiolib/AudioLibraryLogicPlayback.h"

#include "audiolib/TrackRecordMapper.h"

namespace nw::audiolib {

PlaybackDisplay playbackDisplay(std::int64_t positionMs, std::int64_t durationMs, bool touching, double touchFraction) {
    // Whole seconds are cut before the fraction applies: 185900 ms at 0.5 gives 185, then 92.
    const std::int64_t s = touching ? static_cast<std::int64_t>(touchFraction * static_cast<double>(durationMs / 1000))
                                    : positionMs / 1000;
    PlaybackDisplay out;
    out.timeText = trackrecord::durationString(s * 1000) + " / " + trackrecord::durationString(durationMs);
    if (durationMs > 0 && !touching)
        out.overlayPosition = static_cast<double>(positionMs) / static_cast<double>(durationMs);
    return out;
}

std::int64_t seekPositionMs(std::int64_t durationMs, double fraction) {
    // Keeps the milliseconds: 185900 at 0.5 seeks to 92950, while the text shows second 92.
    return static_cast<std::int64_t>(static_cast<double>(durationMs) * fraction);
}

}  // namespace nw::audiolib
