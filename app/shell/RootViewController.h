// The window's root view controller as the application delegate sees it:
// the main screen in the app, a recording fake in the shell's tests. The
// launch makes it through the services record's factory, before the engines
// exist, so making one must reach no engine. Main thread only, but for the
// user-content registration handle, which any thread may use.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace nw::app {

// Registers the local user phrases and sections in the user-content
// databases, synchronously on the caller's thread (any thread). It holds no
// widget and no controller, so a queued job that keeps the handle may run
// after the controller is gone.
class UserContentRegistration {
public:
    virtual ~UserContentRegistration() = default;
    virtual void addLocalUserContentInfo() = 0;
};

class RootViewController {
public:
    virtual ~RootViewController() = default;

    // The root widget, a child of the window's root; owned by it (Qt parent).
    virtual QWidget* view() = 0;
    // True from creation until the launch form of showDefaultViewForLaunching.
    virtual bool launching() const = 0;
    // The engines run: link the hub's and the mixdown recorder's delegates.
    virtual void enginesDidStart() = 0;
    virtual void showDefaultViewForLaunching(bool launching) = 0;
    virtual void setCanUploadContent(bool can) = 0;
    // Main thread: registers at once. Off the main thread callers take the
    // handle (userContentRegistration) on the main thread and keep it.
    virtual void addLocalUserContentInfo() = 0;
    virtual std::shared_ptr<UserContentRegistration> userContentRegistration() = 0;
    virtual void reconnectToNetworkPort() = 0;
};

// Makes the root view controller with its view inside `parent` (the
// window's root). The controller is owned through its view.
using RootViewControllerFactory = std::function<RootViewController*(QWidget* parent)>;

}  // namespace nw::app
