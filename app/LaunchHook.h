// The app's launch on the Qt loop: the application delegate over the real
// services, its start-up queued on the main queue, "noteweave: started"
// printed (flushed) once step 9 has run, and the desktop's window events
// mapped onto the life cycle: hidden or minimised is resign then background,
// shown or restored foreground then active (focus changes are not mapped, or
// MIDI would go quiet at every click elsewhere). quit() passes through resign
// and background, so the project is saved, then will-terminate. URLs given
// on the command line or handed over by a later process reach the delegate's
// openURL once the start-up has finished, in the order they came. Main thread.
//
// For tests only: with NOTEWEAVE_TEST_URL_LOG naming a file, each URL handed
// to openURL is appended to it as "openURL yes|no ready|early URL": the
// answer, then whether the start-up had finished.
// URLs may carry sign-in codes, so they never go to the app's normal output.
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "app/BusyOverlayIndicator.h"

namespace nw::app {

class AppDelegate;

class LaunchHook : public QObject {
public:
    LaunchHook();
    ~LaunchHook() override;
    // Before the loop's main-queue pump stops.
    void quit();
    // Hands `url` to the delegate's openURL now, or after the start-up.
    void openURL(const std::string& url);
    // Brings the window to the front (another start asked for it).
    void activate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver(const std::string& url);

    BusyOverlayIndicator indicator_;  // before the delegate that uses it
    std::unique_ptr<AppDelegate> delegate_;
    bool announced_ = false;
    bool quitted_ = false;
    bool started_ = false;
    std::vector<std::string> pendingURLs_;
    std::string testURLLog_;
};

}  // namespace nw::app
