/*
 * Works out at each source callback which sequencer ticks are due and passes them to the delegates
 * one by one. Both modes compare the time since the first callback with a schedule that moves on
 * by one tick length per tick sent; external sync also needs budget, which notifyF8 adds. Starting
 * or changing mode only arms a latch, and the next callback resets the time base itself, so the
 * schedule stays with the render thread.
 */
#include "sequencer/audio/MidiTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/clock/Clock.h"

namespace nw::sequencer {
namespace {

// The clock-tempo window, one for the process: clocks counted in it and the
// time of its first clock. Only notifyF8 (the MIDI input thread) uses them.
std::atomic<int> gF8WindowCount{0};
std::atomic<double> gF8WindowStart{0.0};

// Rounding down keeps the microseconds non-negative: 1.25 gives {1, 250000} and -0.25 gives {-1,
// 750000}.
Timeval toTimeval(double seconds) {
    const double whole = std::floor(seconds);
    return {static_cast<std::int64_t>(whole), static_cast<std::int32_t>((seconds - whole) * 1e6)};
}

}  // namespace

MidiTimer::MidiTimer() : MidiTimer(nullptr, 480) {}

// A resolution of 0 becomes 1, since the tempo formulas divide by it. f8IntervalTick_ is computed
// from quarterNoteTick_, which must stay declared before it; 480 gives 20 ticks per clock.
MidiTimer::MidiTimer(std::shared_ptr<MidiTimerSource> source, std::uint16_t quarterNoteTick)
    : quarterNoteTick_(quarterNoteTick == 0 ? 1 : quarterNoteTick),
      f8IntervalTick_(static_cast<std::uint16_t>(quarterNoteTick_ / 24)) {
    f8BpmTickIntervalSec_.store(0.5 / quarterNoteTick_);
    setBpm(120);
    setTimerSource(std::move(source));
}

MidiTimer::~MidiTimer() {
    // The source is shared and may outlive the timer, so its plain pointer is cleared first.
    if (timerSource_) timerSource_->setMidiTimer(nullptr);
    timerSource_.reset();
}

void MidiTimer::setTimerSource(std::shared_ptr<MidiTimerSource> source) {
    if (timerSource_ && timerSource_ != source) timerSource_->setMidiTimer(nullptr);
    timerSource_ = std::move(source);
    if (timerSource_) timerSource_->setMidiTimer(this);
}

void MidiTimer::setBpm(float bpm) {
    // Written as a negation so that NaN is refused too.
    if (!(bpm >= 1.0f)) return;
    // 120 BPM at 480 ticks gives about 1.04 ms. The schedule position is untouched, so a tempo
    // change causes no jump.
    tickIntervalSec_.store((60.0 / bpm) * (1.0 / quarterNoteTick_), std::memory_order_release);
}

void MidiTimer::setIsExternalSync(bool on) {
    if (isExternalSync() == on) return;
    // Armed before the mode changes, so a callback that begins after the switch resets the time
    // base before stepping in the new mode.
    isFirstTimerCallback_.store(true, std::memory_order_release);
    isExternalSync_.store(on, std::memory_order_release);
}

void MidiTimer::notifyF8() {
    // Only external sync earns budget, but the tempo estimate below runs in both modes.
    if (isExternalSync()) f8ProcessTick_.fetch_add(f8IntervalTick_, std::memory_order_acq_rel);
    const double now = platform::clock().now();
    const int n = gF8WindowCount.load(std::memory_order_relaxed);
    // The clock that closes a window does not open the next one; the clock after it does.
    if (n == 0) gF8WindowStart.store(now, std::memory_order_relaxed);
    gF8WindowCount.store(n + 1, std::memory_order_relaxed);
    if (n < 12) return;
    // The 13th clock: twelve clock intervals are half a quarter note.
    gF8WindowCount.store(0, std::memory_order_relaxed);
    const double d = now - gF8WindowStart.load(std::memory_order_relaxed);
    if (!(d > 0.0)) return;  // no time measured: the last estimate stays
    // Rounds to the nearest whole BPM: a window of 0.25 s gives 120, one of 0.24 s gives 125.
    const double bpm = std::floor((60.0 / d) * 0.5 + 0.5);
    // A larger value would not fit the 16-bit estimate.
    if (bpm > 65535.0) return;
    const auto estimate = static_cast<std::uint16_t>(bpm);
    // A window over a minute gives 0: no pace at all, only whole clocks' worth of ticks.
    const double interval = estimate == 0 ? std::numeric_limits<double>::infinity()
                                          : (1.0 / quarterNoteTick_) * (60.0 / estimate);
    f8BpmTickIntervalSec_.store(interval, std::memory_order_release);
    f8Bpm_.store(estimate, std::memory_order_release);
}

void MidiTimer::resetF8EstimatorForTesting() { gF8WindowCount.store(0); }

bool MidiTimer::setMidiTimerDelegate(MidiTimerDelegate* delegate) {
    if (!delegate || timerCallbackCount_ >= kMaxDelegates) return false;
    const auto used = timerDelegates_.begin() + timerCallbackCount_;
    if (std::find(timerDelegates_.begin(), used, delegate) != used) return false;
    const bool wasRunning = isSourceRunning();
    stopMidiTimer();
    timerDelegates_[timerCallbackCount_++] = delegate;
    if (wasRunning) startMidiTimer();
    return true;
}

bool MidiTimer::removeMidiTimerDelegate(MidiTimerDelegate* delegate) {
    const auto used = timerDelegates_.begin() + timerCallbackCount_;
    const auto it = std::find(timerDelegates_.begin(), used, delegate);
    if (timerCallbackCount_ == 0 || it == used) return false;
    const bool wasRunning = isSourceRunning();
    stopMidiTimer();
    // Closes the gap and keeps the calling order: removing A from A, B, C leaves B, C.
    std::copy(it + 1, used, it);
    timerDelegates_[--timerCallbackCount_] = nullptr;
    if (wasRunning) startMidiTimer();
    return true;
}

bool MidiTimer::isSourceRunning() const { return timerSource_ && timerSource_->isTimerRunning(); }

void MidiTimer::startMidiTimer() {
    isFirstTimerCallback_.store(true, std::memory_order_release);
    if (timerSource_) timerSource_->startTimer();
}

void MidiTimer::stopMidiTimer() {
    if (timerSource_) timerSource_->stopTimer();
}

void MidiTimer::tell(std::uint16_t ticks, const Timeval& now, std::uint16_t clockSend) {
    // The time lives on the callback's stack, so a delegate must copy it to keep it.
    for (int i = 0; i < timerCallbackCount_; ++i) timerDelegates_[i]->midiTimer(*this, ticks, &now, clockSend);
}

void MidiTimer::timerCallbackFromTimerSource() {
    const double nowSec = platform::clock().now();
    const Timeval now = toTimeval(nowSec);
    // Reads and clears the latch in one step; a re-arm arriving just afterwards stays set for the
    // next callback.
    if (isFirstTimerCallback_.exchange(false, std::memory_order_acq_rel)) {
        startTimerTickSec_ = nowSec;
        elapsedSecFromFirstTimeUntilPreTickProcess_ = 0.0;
        f8ProcessTick_.store(0, std::memory_order_release);
        totalTickCountForF8Transmit_ = 0;
        return;
    }
    const double elapsed = nowSec - startTimerTickSec_;
    if (isExternalSync()) {
        externalStep(elapsed, now);
    } else {
        internalStep(elapsed, now);
    }
}

// The schedule advances one interval per tick, so rounding never accumulates.
void MidiTimer::internalStep(double elapsed, const Timeval& now) {
    const double t = tickIntervalSec_.load(std::memory_order_acquire);
    double& s = elapsedSecFromFirstTimeUntilPreTickProcess_;
    // With 1.04 ms ticks, a first step at 11.6 ms sends 11 ticks; the remainder carries over to
    // the next cycle.
    while (s + t <= elapsed) {
        const std::int32_t c = totalTickCountForF8Transmit_ + 1;
        // At 480 ticks per quarter, the 20th tick carries the mark and the count restarts.
        const std::uint16_t send = c >= f8IntervalTick_ ? 1 : 0;
        totalTickCountForF8Transmit_ = send ? 0 : c;
        tell(1, now, send);
        s += t;
    }
}

// Clocks already received are caught up at once; the rest of a clock's
// budget goes at the estimated pace.
void MidiTimer::externalStep(double elapsed, const Timeval& now) {
    if (f8ProcessTick_.load(std::memory_order_acquire) <= 0) {
        tell(0, now, 0);
        return;
    }
    const double t = f8BpmTickIntervalSec_.load(std::memory_order_acquire);
    double& s = elapsedSecFromFirstTimeUntilPreTickProcess_;
    for (;;) {
        const std::int32_t budget = f8ProcessTick_.load(std::memory_order_acquire);
        // With 20 ticks per clock, a budget of 45 sends 26 ticks regardless of the time; the
        // remaining 19 wait for their turn in the schedule.
        const bool due = budget >= f8IntervalTick_ || (budget >= 1 && s + t <= elapsed);
        if (!due) break;
        tell(1, now, 0);
        s += t;
        // Subtracts rather than stores, so clocks added during the loop are kept and seen on the
        // next pass.
        f8ProcessTick_.fetch_sub(1, std::memory_order_acq_rel);
    }
    // Catching up can push the schedule past the present, or to infinity when there is no pace.
    // Pulling it back makes the next paced tick due one interval from now.
    if (s > elapsed) s = elapsed;
}

}  // namespace nw::sequencer
