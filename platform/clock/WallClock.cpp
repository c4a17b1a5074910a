#include "platform/clock/WallClock.h"

#include <cmath>
#include <limits>
#include <new>
#include <time.h>

namespace nw::platform {

double SystemWallClock::secondsSince1970() const {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

namespace {
// Never destroyed, like the monotonic clock: threads may read it while the
// process's statics are torn down. Built in static storage, so that the
// first reading (maybe on a thread that must not allocate) allocates nothing.
SystemWallClock& systemWallClock() {
    alignas(SystemWallClock) static unsigned char storage[sizeof(SystemWallClock)];
    static auto* const c = new (storage) SystemWallClock;
    return *c;
}
std::atomic<WallClock*> currentWall{nullptr};
}  // namespace

WallClock& wallClock() {
    WallClock* c = currentWall.load(std::memory_order_acquire);
    return c ? *c : systemWallClock();
}

void setWallClock(WallClock* c) { currentWall.store(c, std::memory_order_release); }

ScopedWallClock::ScopedWallClock(WallClock& c) : previous_(currentWall.load(std::memory_order_acquire)) {
    setWallClock(&c);
}
ScopedWallClock::~ScopedWallClock() { setWallClock(previous_); }

bool localTimeOfDay(double secondsSince1970, std::tm& out) {
    const double whole = std::floor(secondsSince1970);
    // Outside time_t (or NaN): nothing to convert.
    if (!(whole >= static_cast<double>(std::numeric_limits<time_t>::min()) &&
          whole < static_cast<double>(std::numeric_limits<time_t>::max())))
        return false;
    const auto t = static_cast<time_t>(whole);
    // glibc's localtime_r reads TZ only once per process; tzset reads it again.
    ::tzset();
    return ::localtime_r(&t, &out) != nullptr;
}

}  // namespace nw::platform
