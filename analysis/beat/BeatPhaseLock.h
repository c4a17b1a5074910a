// The online beat clock: a fixed-point phase-locked loop that turns the
// tracker's beat period and beat marks into a steady count of 24 ticks per
// beat. The phase is in 1/32768 of a beat, periods in 1/8192 of a frame.
// A new period estimate near twice or half the followed one keeps the
// followed one.
//
// Threads: the online engine's analysis thread.
#pragma once

#include <cstdint>

namespace Bexto {

class BeatPhaseLock {
public:
    static constexpr std::int32_t kPhaseUnit = 32768;
    static constexpr std::int32_t kPeriodUnit = 8192;

    // The estimate in frames.
    void setPeriod(std::int32_t frames);
    void markBeat() { beatSeen_ = 1; }
    // One frame on.
    void advance();
    // 0 ... 23.
    int tick() const;

    std::int32_t phase() const { return phase_; }
    std::int32_t targetPeriod() const { return target_; }
    std::int32_t smoothedPeriod() const { return smoothed_; }
    // 2^28 / smoothed period: the phase step of one frame.
    std::int32_t increment() const { return (std::int32_t{1} << 28) / smoothed_; }

private:
    std::int32_t beatSeen_ = 0;
    std::int32_t phase_ = 0;
    std::int32_t smoothed_ = kPeriodUnit;
    std::int32_t target_ = kPeriodUnit;
    std::int32_t raw_ = kPeriodUnit;
    std::int32_t error_ = 0;
};

}  // namespace Bexto
