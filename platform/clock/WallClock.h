// The wall clock: the time of day, as seconds since 1970-01-01 00:00 UTC.
// Unlike the injectable clock in Clock.h it follows the system clock when
// that is set, so it may jump either way: use it to name and stamp things
// (file names, NTP timestamps), never to measure how long something took.
//
// Threads: wallClock() and every clock's secondsSince1970() from any thread,
// the render thread included (an atomic load and a clock_gettime; no lock).
// setWallClock() and ScopedWallClock only while nothing reads the clock.
// localTimeOfDay() from any thread but the render thread (it reads the time
// zone, which takes libc's lock).
#pragma once

#include <atomic>
#include <ctime>

namespace nw::platform {

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual double secondsSince1970() const = 0;
};

// Production: CLOCK_REALTIME.
class SystemWallClock final : public WallClock {
public:
    double secondsSince1970() const override;
};

// Tests: stands where it is put, forwards or back, as a system clock that is
// set by hand does. Any thread.
class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(double secondsSince1970 = 0.0) : now_(secondsSince1970) {}
    double secondsSince1970() const override { return now_.load(std::memory_order_acquire); }
    void set(double secondsSince1970) { now_.store(secondsSince1970, std::memory_order_release); }
    void advance(double seconds) { now_.fetch_add(seconds, std::memory_order_acq_rel); }

private:
    std::atomic<double> now_;
};

// The process's wall clock: a SystemWallClock unless a test installed another.
WallClock& wallClock();
// Installs `c` (nullptr: back to the system clock).
void setWallClock(WallClock* c);

class ScopedWallClock {
public:
    explicit ScopedWallClock(WallClock& c);
    ~ScopedWallClock();
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
    WallClock* previous_;
};

// The broken-down time of day of `secondsSince1970` (whole seconds, rounded
// down) in the system time zone as TZ says now: the zone is read again on
// every call, so a changed TZ counts at once. False when it cannot be
// represented.
bool localTimeOfDay(double secondsSince1970, std::tm& out);

}  // namespace nw::platform
