/*
 * Each tap measures the time since the one before and either starts a sequence or adds the
 * interval to the ring. The counter is both the number of taps in the sequence and, modulo 4, the
 * slot written, so the two slots before it hold the preceding intervals.
 */
#include "content/TapTempoCalc.h"

#include <cmath>
#include <limits>

#include "platform/clock/Clock.h"

namespace nw::content {

namespace {

// Milliseconds between two moments, the fraction dropped; a step back gives 0.
std::uint32_t elapsedMSec(double from, double to) {
    const double ms = (to - from) * 1000.0;
    if (!(ms > 0.0)) return 0;
    // Converting a double beyond the target's range is undefined, so a long gap is capped first.
    if (ms >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(ms);
}

}  // namespace

double TapTempoCalc::now() const { return clock_ ? clock_->now() : platform::clock().now(); }

std::uint16_t TapTempoCalc::tempoOfWeightedSum(std::uint16_t sum) {
    if (sum == 0) return kFastest;
    const std::uint32_t q = 240000u / sum;
    // The quotient is compared at 32 bits before narrowing, as a sum of 1 gives 240000.
    if (q < kSlowest) return kSlowest;
    if (q < kFastest) return static_cast<std::uint16_t>(q);
    return kFastest;
}

void TapTempoCalc::tap() {
    const double t = now();
    // Without a previous tap the interval counts as a pause.
    const std::uint32_t d = previouseTime_ ? elapsedMSec(*previouseTime_, t) : std::numeric_limits<std::uint32_t>::max();
    if (d >= kPauseMSec) tapDurationMSecCounter_ = 0;

    if (tapDurationMSecCounter_ == 0) {
        tapDurationMSecCounter_ = 1;
        const std::int32_t tempo = delegate_ ? delegate_->currentTempo() : 0;
        const std::uint32_t seed = tempo != 0 ? static_cast<std::uint32_t>(60000 / tempo) : 0;
        tapDurationMSec_.fill(seed);
    } else {
        const std::int32_t c = ++tapDurationMSecCounter_;
        tapDurationMSec_[static_cast<std::size_t>(c % 4)] = d;
        if (c >= 3) {
            const std::uint32_t previous = tapDurationMSec_[static_cast<std::size_t>((c - 1) % 4)];
            const std::uint32_t beforePrevious = tapDurationMSec_[static_cast<std::size_t>((c - 2) % 4)];
            // On the third tap the oldest of the three is still the seed: from tempo 120 (500 ms)
            // with taps 400 ms apart, 400 + 800 + 500 = 1700, reported as 141.
            const auto sum = static_cast<std::uint16_t>(previous + 2u * d + beforePrevious);
            const std::uint16_t tempo = tempoOfWeightedSum(sum);
            if (auto* notifiable = dynamic_cast<TapTempoNotifiable*>(delegate_)) notifiable->notifyTempo(tempo);
        }
    }
    previouseTime_ = t;
}

}  // namespace nw::content
