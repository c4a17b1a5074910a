/*
 * Runs one repeating timer that hands a zero Acceleration to the handler. The timer pointer
 * doubles as the active flag, and mutex_ guards it together with the interval.
 */
#include "platform/motion/MotionManager.h"

namespace nw::platform::motion {

MotionManager::~MotionManager() { stopAccelerometerUpdates(); }

bool MotionManager::isAccelerometerActive() const {
    std::lock_guard lock(mutex_);
    return timer_ != nullptr;
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    std::lock_guard lock(mutex_);
    // Zero and negative values are ignored. The interval is read when updates start, so a change
    // takes effect at the next start.
    if (seconds > 0) interval_ = seconds;
}

double MotionManager::accelerometerUpdateInterval() const {
    std::lock_guard lock(mutex_);
    return interval_;
}

void MotionManager::startAccelerometerUpdates(std::shared_ptr<dispatch::Queue> queue, Handler handler) {
    std::lock_guard lock(mutex_);
    if (timer_ || !queue || !handler) return;
    timer_ = dispatch::scheduleTimer(queue, interval_, true,
                                     [h = std::move(handler)](dispatch::Timer&) { h(Acceleration{}); });
}

void MotionManager::stopAccelerometerUpdates() {
    std::shared_ptr<dispatch::Timer> t;
    {
        std::lock_guard lock(mutex_);
        t.swap(timer_);
    }
    // Cancelled after mutex_ is released; a second stop finds no timer.
    if (t) t->cancel();
}

}  // namespace nw::platform::motion
