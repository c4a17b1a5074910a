// nw-startup HOME [--pause-in settings-load|project-load] [--dump]: runs the
// real application delegate offscreen in HOME on the null audio driver and
// prints "step N" as each start-up step starts, and "in settings-load" (or
// project-load) as a guarded load begins. With --pause-in it prints "paused
// in settings-load" (or project-load) inside that load, once the guard's NO is
// in the defaults file, and waits to be killed, so a test can crash the
// start-up exactly there. Without it, it quits after step 9 and prints both
// guards ("app_settings_load_result true" …); --dump then lists the project
// the start-up left live, as `nw-project dump` lists a file.
// Exit status 0, 2 for bad usage, otherwise 1 with one line on standard
// error (tools/common/Tool.h).
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/StoreWiring.h"
#include "app/shell/AppDelegate.h"
#include "mainscreen/controller/MainViewController.h"
#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/common/Tool.h"
#include "tools/nw-project/ProjectDump.h"

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "nw-startup", "nw-startup HOME [--pause-in settings-load|project-load] [--dump]",
    "  runs the start-up in HOME (offscreen, null audio driver), a line as each step starts;\n"
    "  --pause-in stops inside that load after its guard was written, until killed;\n"
    "  --dump lists the live project at the end, as nw-project dump does"};

bool say(const std::string& line) {
    return std::printf("%s\n", line.c_str()) >= 0 && std::fflush(stdout) == 0;
}

int run(const nw::tools::Args& a) {
    if (a.empty()) return nw::tools::usageError(kSpec, "no home folder");
    if (a[0].size() > 1 && a[0][0] == '-') return nw::tools::usageError(kSpec, "the home folder comes first, not " + a[0]);
    std::string pauseIn;
    bool dump = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--dump" && !dump)
            dump = true;
        else if (a[i] == "--pause-in" && pauseIn.empty() && i + 1 < a.size() &&
                 (a[i + 1] == "settings-load" || a[i + 1] == "project-load"))
            pauseIn = a[++i];
        else
            return nw::tools::usageError(kSpec, "expected HOME [--pause-in settings-load|project-load] [--dump]");
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(a[0], ec))
        return nw::tools::failure(kSpec, "cannot use home " + a[0] + ": " +
                                                 (ec ? ec.message() : std::string(std::strerror(ENOTDIR))));
    // Before anything reads the home or the defaults.
    ::setenv("NOTEWEAVE_HOME", a[0].c_str(), 1);
    ::setenv("NOTEWEAVE_AUDIO", "null", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string error;
    if (!nw::foundation::ensureHomeLayout(&error)) return nw::tools::failure(kSpec, "cannot prepare the home: " + error);
    nw::app::wireProjectStore();

    static int argc = 1;
    static char name[] = "nw-startup";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    bool outputFailed = false;
    nw::app::AppServices services = nw::app::realAppServices();
    services.rootViewController = nw::mainscreen::mainViewControllerFactory(services.userDefaults);
    nw::app::AppDelegate delegate(services);
    delegate.setStepObserver([&](const std::string& step) { outputFailed |= !say(step); });
    delegate.setLoadObserver([&](const std::string& load) {
        outputFailed |= !say("in " + load);
        if (load != pauseIn) return;
        say("paused in " + load);
        for (;;) ::pause();  // until killed
    });
    delegate.didFinishLaunching();
    if (!nw::dispatch::runMainQueueUntil([&] { return delegate.initializationFinished(); }, 60))
        return nw::tools::failure(kSpec, "the start-up did not reach step 9 within 60 s");
    auto& defaults = nw::foundation::UserDefaults::standardUserDefaults();
    for (const char* guard : {nw::app::AppDelegate::kAppSettingsGuard, nw::app::AppDelegate::kProjectGuard})
        outputFailed |= !say(std::string(guard) + (defaults.boolForKey(guard, false) ? " true" : " false"));
    if (dump) {
        nw::tools::dumpProject(nw::model::ModelManager::sharedManager().project(), std::cout);
        std::cout.flush();
        outputFailed |= !std::cout;
    }
    if (outputFailed) return nw::tools::failure(kSpec, "cannot write to standard output");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    nw::dispatch::markMainThread();
    return nw::tools::runTool(kSpec, argc, argv, run);
}
