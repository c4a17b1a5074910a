// Runs the main queue from Qt's event loop: work posted from any thread wakes
// the GUI thread (a queued call that drains), and a 10 ms tick drains as well,
// because the render thread's posts wake nobody (it never signals). Timers
// and delayed performs of the main queue come due on the injectable clock and
// run at the next drain.
//
// Make one on the GUI thread (the main queue's thread) before the loop runs;
// it clears the wakeup when the application is about to quit and when it
// goes, so no wakeup reaches a pump that is gone.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>

namespace nw::app {

class MainQueuePump : public QObject {
public:
    static constexpr int kTickMilliseconds = 10;

    // `tickMilliseconds`: the regular drain's interval (tests stretch it to
    // see the wakeup alone at work).
    explicit MainQueuePump(int tickMilliseconds = kTickMilliseconds);
    ~MainQueuePump() override;
    MainQueuePump(const MainQueuePump&) = delete;
    MainQueuePump& operator=(const MainQueuePump&) = delete;

    // GUI thread. Clears the wakeup and stops the tick (also on aboutToQuit).
    void stop();

private:
    void drain();

    QTimer tick_;
    // Any thread: set while a queued drain is on its way, so a burst of
    // posts queues one drain, not one per post.
    std::atomic<bool> drainQueued_{false};
    bool running_ = false;
};

}  // namespace nw::app
