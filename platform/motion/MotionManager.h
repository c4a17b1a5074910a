// The accelerometer: updates at a set interval, delivered on a serial queue,
// timed by the injectable clock. There is no motion sensor on a desktop, so
// every update reports zero acceleration (a device at rest).
// Any thread may start and stop updates; the handler runs on the given queue.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatch/Dispatch.h"

namespace nw::platform::motion {

struct Acceleration {
    double x = 0, y = 0, z = 0;
};

class MotionManager {
public:
    using Handler = std::function<void(const Acceleration&)>;
    ~MotionManager();
    bool isAccelerometerAvailable() const { return false; }
    bool isAccelerometerActive() const;
    void setAccelerometerUpdateInterval(double seconds);
    double accelerometerUpdateInterval() const;
    void startAccelerometerUpdates(std::shared_ptr<dispatch::Queue> queue, Handler handler);
    // Once this returns no new update starts (one already running finishes).
    void stopAccelerometerUpdates();

private:
    mutable std::mutex mutex_;
    double interval_ = 0.01;
    std::shared_ptr<dispatch::Timer> timer_;
};

}  // namespace nw::platform::motion
