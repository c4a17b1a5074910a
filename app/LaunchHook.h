// The app's launch on the Qt loop: the application delegate over the real
// services, its start-up queued on the main queue, "noteweave: started"
// printed (flushed) once step 9 has run, and the desktop's window events
// mapped onto the life cycle: hidden or minimised is resign then background,
// shown or restored foreground then active (focus changes are not mapped, or
// MIDI would go quiet at every click elsewhere). quit() passes through resign
// and background, so the project is saved, then will-terminate. Main thread.
#pragma once

#include <QObject>
#include <memory>

#include "app/BusyOverlayIndicator.h"

namespace nw::app {

class AppDelegate;

class LaunchHook : public QObject {
public:
    LaunchHook();
    ~LaunchHook() override;
    // Before the loop's main-queue pump stops.
    void quit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BusyOverlayIndicator indicator_;  // before the delegate that uses it
    std::unique_ptr<AppDelegate> delegate_;
    bool announced_ = false;
    bool quitted_ = false;
};

}  // namespace nw::app
