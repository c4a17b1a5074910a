// The main view controller in the app's window over the real hub on the
// offline engine (the store's hub fixture: the live model observed, the
// store wired as in the app), made before the engines as the launch makes
// it, told that they started, and its launch ended: the main screen shows
// places 0, 4, 5, 10 and the phrase grid. The shared audio engine (behind
// the shared mixdown recorder) runs on an offline driver of its own. The
// images come from the build's bundle. Not the first run ("current_version"
// is stored) unless asked for; a test that sets the project up first asks
// for no launch and launches itself. Main thread.
#pragma once

#include <QCoreApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "StoreOnHub.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace nw::mainscreen::testing {

// Taken before the hub fixture points the resources at its own bundle.
struct BuildResources {
    std::string directory = foundation::resourceDirectory().string();
};

struct ControllerOnHub : BuildResources, model::store::testing::StoreOnHub {
    // The hub's tone generator (the shared engine made later takes a core of
    // the same factory, which then is the factory's newest).
    sequencer::test::TestCore* hubCore = cores.last;
    std::unique_ptr<app::AppWindow> window;
    MainViewController* controller = nullptr;  // owned by the window's root

    struct Options {
        bool firstRun = false;
        bool launch = true;
    };
    ControllerOnHub() : ControllerOnHub(Options{}) {}
    explicit ControllerOnHub(Options options) {
        if (!options.firstRun) foundation::UserDefaults::standardUserDefaults().setString("current_version", "1.0.0");
        ::setenv("NOTEWEAVE_RESOURCES", directory.c_str(), 1);
        sequencer::MultiChannelAUPlayer::Dependencies engineDeps;
        engineDeps.driver = std::make_shared<platform::audio::OfflineDriver>();
        engineDeps.toneGenerator = cores.factory();
        engineDeps.machineName = "x86_64";
        sequencer::MultiChannelAUPlayer::setInstanceDependencies(engineDeps);
        window = std::make_unique<app::AppWindow>();
        window->makeKey();
        controller = new MainViewController(window->rootView());
        controller->enginesDidStart();
        if (options.launch) controller->showDefaultViewForLaunching(true);
    }
    ~ControllerOnHub() {
        delete controller;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ControllerParts& parts() { return controller->parts(); }
    template <class W>
    W* widget(std::int64_t place, bool onlyIfVisible = false) {
        return parts().widget<W>(place, onlyIfVisible);
    }
};

}  // namespace nw::mainscreen::testing
