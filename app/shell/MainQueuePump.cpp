#include "app/shell/MainQueuePump.h"

#include <QCoreApplication>

#include "platform/dispatch/Dispatch.h"

namespace nw::app {

MainQueuePump::MainQueuePump(int tickMilliseconds) {
    dispatch::markMainThread();
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(tickMilliseconds);
    connect(&tick_, &QTimer::timeout, this, [this] { drain(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { stop(); });
    // Called on the posting thread, under the dispatch layer's wakeup lock:
    // it only queues a call to this object's (the GUI) thread. Once stop()
    // has cleared it, no call is on its way, and a queued call still waiting
    // goes with this object.
    dispatch::setMainQueueWakeup([this] {
        if (drainQueued_.exchange(true, std::memory_order_acq_rel)) return;
        QMetaObject::invokeMethod(this, [this] {
            drainQueued_.store(false, std::memory_order_release);
            drain();
        }, Qt::QueuedConnection);
    });
    running_ = true;
    tick_.start();
    // Work posted before the loop existed runs on its first pass.
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

MainQueuePump::~MainQueuePump() { stop(); }

void MainQueuePump::stop() {
    if (!running_) return;
    running_ = false;
    dispatch::setMainQueueWakeup(nullptr);
    tick_.stop();
}

void MainQueuePump::drain() {
    if (running_) dispatch::drainMainQueue();
}

}  // namespace nw::app
