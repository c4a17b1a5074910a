// MidiTimer: turns the audio engine's render cycles into sequencer ticks.
// The source (the audio engine) calls timerCallbackFromTimerSource() once per
// cycle; the timer reads the injectable clock, works out how many ticks fell
// due and hands them, one call each, to its delegates. Internal mode follows
// the tempo of setBpm() and marks every (ticks per quarter / 24)th tick for a
// MIDI clock byte; external sync spends a budget that each received clock
// (notifyF8) grants, at the pace of the tempo estimated from the clocks.
//
// Threads: timerCallbackFromTimerSource() and with it every delegate call on
// the render thread; notifyF8() and setIsExternalSync() on the MIDI input
// thread; setBpm() and the rest on the main thread. The delegate list changes
// only while the source is stopped. The render side takes no lock and
// allocates nothing: the budget, the mode, the first-callback latch, the
// tempos and the estimator's results are atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace nw::sequencer {

class MidiTimer;

// A time of the injectable clock (monotonic, not the time of day), split as
// seconds and microseconds.
struct Timeval {
    std::int64_t sec = 0;
    std::int32_t usec = 0;
};

class MidiTimerDelegate {
public:
    virtual ~MidiTimerDelegate() = default;
    // Render thread. `elapsedTick` is 1, or 0 in external sync's idle call;
    // `internalTimingClockSendCount` 1 when a MIDI clock byte is due now.
    virtual void midiTimer(MidiTimer& timer, std::uint16_t elapsedTick, const Timeval* currentTimeval,
                           std::uint16_t internalTimingClockSendCount) = 0;
};

class MidiTimerSource {
public:
    virtual ~MidiTimerSource() = default;
    // The source keeps a plain reference and calls the timer back each cycle.
    virtual void setMidiTimer(MidiTimer* timer) = 0;
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    // Whether the timer's callbacks run (main thread).
    virtual bool isTimerRunning() const = 0;
};

class MidiTimer {
public:
    static constexpr int kMaxDelegates = 10;

    MidiTimer();  // no source, 480 ticks per quarter note
    MidiTimer(std::shared_ptr<MidiTimerSource> source, std::uint16_t quarterNoteTick);
    ~MidiTimer();
    MidiTimer(const MidiTimer&) = delete;
    MidiTimer& operator=(const MidiTimer&) = delete;

    // Main thread. A tempo below 1 is ignored.
    void setBpm(float bpm);
    // MIDI input thread (or any). A change re-arms the first-callback latch,
    // so each mode starts from a fresh time base and an empty budget.
    void setIsExternalSync(bool on);
    bool isExternalSync() const { return isExternalSync_.load(std::memory_order_acquire); }
    // The tempo estimated from received clocks; 120 until a window completes.
    std::uint16_t f8Bpm() const { return f8Bpm_.load(std::memory_order_acquire); }
    double f8BpmTickIntervalSec() const { return f8BpmTickIntervalSec_.load(std::memory_order_acquire); }
    double tickIntervalSec() const { return tickIntervalSec_.load(std::memory_order_acquire); }
    std::uint16_t quarterNoteTick() const { return quarterNoteTick_; }
    std::uint16_t f8IntervalTick() const { return f8IntervalTick_; }
    std::int32_t f8ProcessTick() const { return f8ProcessTick_.load(std::memory_order_acquire); }
    // MIDI input thread: one received clock byte.
    void notifyF8();

    // Main thread. The list changes while the timer is stopped (no callback
    // reads it half-changed); a timer that was running runs again after, from
    // a fresh time base.
    bool setMidiTimerDelegate(MidiTimerDelegate* delegate);
    bool removeMidiTimerDelegate(MidiTimerDelegate* delegate);
    int timerCallbackCount() const { return timerCallbackCount_; }
    void startMidiTimer();
    void stopMidiTimer();
    bool isSourceRunning() const;
    const std::shared_ptr<MidiTimerSource>& timerSource() const { return timerSource_; }
    void setTimerSource(std::shared_ptr<MidiTimerSource> source);

    // Render thread: one render cycle.
    void timerCallbackFromTimerSource();

    // Test-only: the clock-tempo window is process-wide; a test that leaves
    // a window half full closes it here.
    static void resetF8EstimatorForTesting();

private:
    void internalStep(double elapsed, const Timeval& now);
    void externalStep(double elapsed, const Timeval& now);
    void tell(std::uint16_t ticks, const Timeval& now, std::uint16_t clockSend);

    // MIDI input thread adds, render thread spends.
    std::atomic<std::int32_t> f8ProcessTick_{0};
    std::atomic<double> tickIntervalSec_{0.0};
    std::atomic<std::uint16_t> f8Bpm_{120};
    std::atomic<double> f8BpmTickIntervalSec_{0.0};
    std::array<MidiTimerDelegate*, kMaxDelegates> timerDelegates_{};
    int timerCallbackCount_ = 0;
    // Render thread only.
    double startTimerTickSec_ = 0.0;
    double elapsedSecFromFirstTimeUntilPreTickProcess_ = 0.0;
    std::int32_t totalTickCountForF8Transmit_ = 0;
    const std::uint16_t quarterNoteTick_;
    const std::uint16_t f8IntervalTick_;
    std::atomic<bool> isFirstTimerCallback_{true};
    std::atomic<bool> isExternalSync_{false};
    std::shared_ptr<MidiTimerSource> timerSource_;
};

}  // namespace nw::sequencer
