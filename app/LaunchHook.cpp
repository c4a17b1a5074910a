#include "app/LaunchHook.h"

#include <QEvent>
#include <QWindowStateChangeEvent>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/shell/AppDelegate.h"
#include "mainscreen/controller/MainViewController.h"

namespace nw::app {

namespace {
// The real services with the main screen as the window's root.
AppServices appServices(IndicatorService* indicator) {
    AppServices services = realAppServices(indicator);
    services.rootViewController = mainscreen::mainViewControllerFactory(services.userDefaults);
    return services;
}
}  // namespace

LaunchHook::LaunchHook() : delegate_(std::make_unique<AppDelegate>(appServices(&indicator_))) {
    if (const char* log = std::getenv("NOTEWEAVE_TEST_URL_LOG")) testURLLog_ = log;
    delegate_->setStepObserver([this](const std::string& step) {
        if (step != "step 9" || announced_) return;
        announced_ = true;
        // Step 9's own work follows this notice on the same pass; the line
        // goes out once it has run, and then the URLs that waited for it.
        dispatch::mainQueue()->async([this] {
            std::printf("noteweave: started\n");
            std::fflush(stdout);
            started_ = true;
            for (const std::string& url : std::exchange(pendingURLs_, {})) deliver(url);
        });
    });
    delegate_->didFinishLaunching();
    delegate_->window()->installEventFilter(this);
    if (delegate_->window()->isVisible()) delegate_->windowShown();
}

LaunchHook::~LaunchHook() {
    // The window hides as the delegate tears it down; that is no life-cycle event.
    delegate_->window()->removeEventFilter(this);
}

void LaunchHook::quit() {
    if (quitted_) return;
    quitted_ = true;
    delegate_->quitting();
}

void LaunchHook::openURL(const std::string& url) {
    if (quitted_) return;
    if (!started_) {
        pendingURLs_.push_back(url);
        return;
    }
    deliver(url);
}

void LaunchHook::deliver(const std::string& url) {
    const bool answer = delegate_->openURL(url);
    if (testURLLog_.empty()) return;
    if (std::FILE* log = std::fopen(testURLLog_.c_str(), "a")) {
        std::fprintf(log, "openURL %s %s %s\n", answer ? "yes" : "no",
                     delegate_->initializationFinished() ? "ready" : "early", url.c_str());
        std::fclose(log);
    }
}

void LaunchHook::activate() {
    AppWindow* window = delegate_->window();
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

bool LaunchHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == delegate_->window() && !quitted_) {
        switch (event->type()) {
            // Qt closes the window when the loop is told to quit, so a quit
            // by signal passes here too before quit() adds will-terminate.
            case QEvent::Hide: delegate_->windowHidden(); break;
            case QEvent::Show: delegate_->windowShown(); break;
            case QEvent::WindowStateChange:
                if (delegate_->window()->isMinimized())
                    delegate_->windowHidden();
                else if (delegate_->window()->isVisible())
                    delegate_->windowShown();
                break;
            default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace nw::app
