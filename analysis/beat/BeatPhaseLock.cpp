/*
 * Keeps a fixed-point beat phase that moves one step per advance and is drawn gradually towards
 * detected beats. setPeriod chooses the target period that advance smooths towards, and tick maps
 * the phase to one of 24 positions.
 */
#include "analysis/beat/BeatPhaseLock.h"

#include <algorithm>
#include <cstdlib>

namespace Bexto {

void BeatPhaseLock::setPeriod(std::int32_t frames) {
    // Periods past about 262 000 frames do not fit the fixed point; clamp.
    const std::int32_t b = std::clamp<std::int32_t>(frames, 1, (INT32_MAX / 2) / kPeriodUnit) * kPeriodUnit;
    // A period near double or half the target keeps the current tempo level: with target 50, a new
    // 98 gives 49, not 98.
    if (std::abs(2 * target_ - b) < b / 10) {
        target_ = b / 2;
    } else if (std::abs(target_ - 2 * b) < b / 10) {
        target_ = 2 * b;
    } else {
        target_ = b;
    }
    raw_ = b;
}

void BeatPhaseLock::advance() {
    const std::int32_t step = increment();
    phase_ += step;
    if (phase_ >= kPhaseUnit) phase_ %= kPhaseUnit;
    smoothed_ = std::max<std::int32_t>(1, (15 * static_cast<std::int64_t>(smoothed_) + target_) / 16);
    if (beatSeen_) {
        const std::int32_t m = std::max<std::int32_t>(1, (target_ + raw_ / 2) / raw_);
        // When the target spans m raw periods, a beat may fall on any of the m subdivisions. With
        // m = 2, half a cycle wraps to an error of 0.
        std::int64_t e = static_cast<std::int64_t>(phase_) * m;
        while (e > 16384) e -= kPhaseUnit;
        while (e < -16383) e += kPhaseUnit;
        error_ = static_cast<std::int32_t>(e / m);
    }
    if (error_ != 0) {
        // At most a sixteenth of a step is corrected per call, so the phase never jumps.
        const std::int32_t s = step / 16;
        if (error_ > s) {
            phase_ -= s;
            error_ -= s;
        } else if (error_ < -s) {
            phase_ += s;
            error_ += s;
        }
        if (phase_ < 0) phase_ += kPhaseUnit;
    }
    beatSeen_ = 0;
}

int BeatPhaseLock::tick() const {
    const std::int64_t t = 24 * static_cast<std::int64_t>(phase_) / kPhaseUnit;
    return static_cast<int>(((t % 24) + 24) % 24);
}

}  // namespace Bexto
