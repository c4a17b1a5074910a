// The injectable clock. Everything that measures time (dispatch timers, `after`,
// active-sensing supervision, clock follow) reads it through clock(), so tests
// can drive time by hand with a ManualClock.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace nw::platform {

// Seconds since an arbitrary origin; never goes backwards.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;

    // Listeners hear every change of a manual clock (the dispatch layer's timer
    // thread uses this to re-check its deadlines). A monotonic clock never calls
    // them. Any thread. Returns a token for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int token);

protected:
    void notifyListeners();

private:
    std::mutex listenersMutex_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextToken_ = 1;
};

// Production clock: CLOCK_MONOTONIC.
class MonotonicClock final : public Clock {
public:
    double now() const override;
};

// Test clock: time moves only when a test says so. Any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : now_(start) {}
    double now() const override { return now_.load(std::memory_order_acquire); }
    void set(double t);           // ignored when t would move time backwards
    void advance(double seconds); // set(now() + seconds)

private:
    std::atomic<double> now_;
};

// The process's clock: a MonotonicClock unless a test installed another.
Clock& clock();
// Installs `c` (nullptr: back to the monotonic clock). Not for use while timers run.
void setClock(Clock* c);

// Installs a clock for the scope of a test and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace nw::platform
