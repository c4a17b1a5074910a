/*
 * Keeps the process's clock as an atomic pointer, null meaning the monotonic one. A manual clock
 * changes its time first and notifies afterwards, so listeners read the new time. Scoped
 * installation restores the raw pointer it found, null included.
 */
#include "platform/clock/Clock.h"

#include <time.h>

namespace nw::platform {

int Clock::addListener(std::function<void()> listener) {
    std::lock_guard lock(listenersMutex_);
    const int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void Clock::removeListener(int token) {
    std::lock_guard lock(listenersMutex_);
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

void Clock::notifyListeners() {
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(listenersMutex_);
        for (const auto& l : listeners_) copy.push_back(l.second);
    }
    // Called without the lock, so a listener may add or remove listeners; one removed meanwhile
    // can still be called from this copy.
    for (const auto& l : copy) l();
}

double MonotonicClock::now() const {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void ManualClock::set(double t) {
    double current = now_.load(std::memory_order_acquire);
    // A failed exchange reloads current, so racing set(3) and set(5) end at 5 in either order.
    while (t > current && !now_.compare_exchange_weak(current, t, std::memory_order_acq_rel)) {
    }
    notifyListeners();
}

void ManualClock::advance(double seconds) {
    // One atomic add, so simultaneous advances all count; zero or negative steps leave the time
    // alone yet still notify.
    if (seconds > 0) now_.fetch_add(seconds, std::memory_order_acq_rel);
    notifyListeners();
}

namespace {
// Never destroyed: worker threads, timer callbacks and atexit handlers may
// still read the clock while the process's statics are being torn down.
MonotonicClock& monotonic() {
    static auto* c = new MonotonicClock;
    return *c;
}
std::atomic<Clock*> current{nullptr};
}  // namespace

Clock& clock() {
    Clock* c = current.load(std::memory_order_acquire);
    return c ? *c : monotonic();
}

void setClock(Clock* c) { current.store(c, std::memory_order_release); }

ScopedClock::ScopedClock(Clock& c) : previous_(current.load(std::memory_order_acquire)) { setClock(&c); }
ScopedClock::~ScopedClock() { setClock(previous_); }

}  // namespace nw::platform
