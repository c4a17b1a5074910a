// The tap-tempo calculator: turns taps on a button into beats per minute.
// It keeps the intervals between taps in a ring of four, seeds the ring from
// the tempo its delegate reports when a sequence starts, and from the third
// tap of a sequence on reports a weighted mean of the last three intervals
// (the newest counted twice) as a tempo of 20 to 300. A pause of 3 s or
// more, or resetTap, starts a new sequence. Time comes from the injectable
// clock (platform/clock). Main thread only; tap calls the delegate
// synchronously.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nw::platform {
class Clock;
}

namespace nw::content {

// The owner of a calculator: asked for the tempo in use to seed a sequence.
class TapTempoDelegate {
public:
    virtual ~TapTempoDelegate() = default;
    virtual std::int32_t currentTempo() = 0;
};

// The optional half of the delegate: a delegate that also derives from this
// is told each tempo; one that does not is never called and the calculator
// keeps counting.
class TapTempoNotifiable {
public:
    virtual ~TapTempoNotifiable() = default;
    virtual void notifyTempo(std::uint16_t tempo) = 0;
};

class TapTempoCalc {
public:
    static constexpr std::uint32_t kPauseMSec = 3000;
    static constexpr std::uint16_t kSlowest = 20, kFastest = 300;

    // `clock` nullptr: the process's clock, read at each tap.
    explicit TapTempoCalc(platform::Clock* clock = nullptr) : clock_(clock) {}

    void tap();
    // The next tap starts a sequence; the intervals and the last tap's time stay.
    void resetTap() { tapDurationMSecCounter_ = 0; }

    TapTempoDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(TapTempoDelegate* delegate) { delegate_ = delegate; }

    std::int32_t tapCount() const { return tapDurationMSecCounter_; }

    // The tempo of a weighted interval sum (four intervals' worth, in ms).
    static std::uint16_t tempoOfWeightedSum(std::uint16_t sum);

private:
    double now() const;

    TapTempoDelegate* delegate_ = nullptr;
    platform::Clock* clock_;
    std::optional<double> previouseTime_;
    std::array<std::uint32_t, 4> tapDurationMSec_{};
    std::int32_t tapDurationMSecCounter_ = 0;
};

}  // namespace nw::content
