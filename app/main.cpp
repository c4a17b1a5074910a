// Noteweave's entry point: the command line and the home folder first, then
// the Qt application, the claim of the home's one running instance (a later
// start hands its URL to the running one and exits), the one window, the
// event loop that runs the main queue, the staged start-up
// (app/LaunchHook.h), and a clean exit on SIGTERM, SIGINT or when the window
// closes, after the project was saved.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Arrangio/MemoryInfo.h"
#include "app/LaunchHook.h"
#include "app/StoreWiring.h"
#include "app/shell/Accessibility.h"
#include "app/shell/MainQueuePump.h"
#include "app/shell/SingleInstance.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "tools/common/Tool.h"

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "noteweave", "noteweave [URL]",
    "  starts Noteweave: prepares its home folder ($NOTEWEAVE_HOME, else $XDG_DATA_HOME/noteweave,\n"
    "  else ~/.local/share/noteweave) with Documents/, Library/ and Library/Caches/, then opens its\n"
    "  window; SIGTERM, SIGINT or closing the window ends it\n"
    "  URL (a noteweave: or db-<key>: link, as the desktop passes it) goes to the Noteweave already\n"
    "  running on that home, and this one exits 0; with none running it starts and opens the URL\n"
    "  NOTEWEAVE_RESOURCES names the resource folder (default: the build's)\n"
    "  QT_QPA_PLATFORM=offscreen runs it without a display"};

bool hasVariable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The signal handler's half of the self-pipe: it only writes (async-signal-safe).
int quitPipe[2] = {-1, -1};
extern "C" void onQuitSignal(int) {
    const int saved = errno;
    const char byte = 'q';
    [[maybe_unused]] const ssize_t n = ::write(quitPipe[1], &byte, 1);
    errno = saved;
}

// Hands `url` to a running instance or becomes the first; runs the window
// and the loop when it is the first; the exit status.
int runApplication(const std::optional<std::string>& url) {
    static int argc = 1;
    static char name[] = "noteweave";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    nw::app::SingleInstance instance(nw::app::singleInstanceSocketPath(nw::foundation::homeDirectory()));
    std::string claimError;
    switch (instance.claim(url, &claimError)) {
        case nw::app::SingleInstance::Outcome::HandedOver:
            std::printf("noteweave: handed over to the running instance\n");
            return std::fflush(stdout) == 0 ? nw::tools::kExitOk : nw::tools::kExitFailure;
        case nw::app::SingleInstance::Outcome::Unanswered: return nw::tools::failure(kSpec, claimError);
        case nw::app::SingleInstance::Outcome::NotListening:
            // The app still works; only later starts cannot reach it.
            std::fprintf(stderr, "noteweave: warning: %s\n", claimError.c_str());
            break;
        case nw::app::SingleInstance::Outcome::Listening: break;
    }
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nw::tools::failure(kSpec, std::string("cannot make the signal pipe: ") + std::strerror(errno));
    QSocketNotifier quitNotifier(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [] {
        char drained[16];
        while (::read(quitPipe[0], drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction quit {};
    quit.sa_handler = onQuitSignal;
    sigemptyset(&quit.sa_mask);
    quit.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &quit, nullptr);
    ::sigaction(SIGINT, &quit, nullptr);

    nw::app::Accessibility::installAdjustableActions();
    nw::app::MainQueuePump pump;
    nw::app::LaunchHook launch;
    instance.setURLHandler([&launch](const std::string& forwarded) { launch.openURL(forwarded); });
    instance.setActivationHandler([&launch] { launch.activate(); });
    if (url) launch.openURL(*url);
    const int status = QApplication::exec();
    launch.quit();
    // Nothing handed over from now on reaches the start-up that is going.
    instance.setURLHandler({});
    instance.setActivationHandler({});
    pump.stop();
    // The handlers go before the pipe they write to.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &plain, nullptr);
    ::sigaction(SIGINT, &plain, nullptr);
    ::close(quitPipe[0]);
    ::close(quitPipe[1]);
    return status == 0 ? nw::tools::kExitOk : nw::tools::kExitFailure;
}

int start(const nw::tools::Args& args) {
    if (args.size() > 1) return nw::tools::usageError(kSpec, "one URL at most");
    std::optional<std::string> url;
    if (!args.empty()) {
        if (args[0].rfind('-', 0) == 0) return nw::tools::usageError(kSpec, "unknown argument " + args[0]);
        // Not echoed: a link may carry a sign-in code.
        if (!nw::app::isForwardableURL(args[0]))
            return nw::tools::usageError(kSpec, "the URL is no noteweave: or db-<key>: link");
        url = args[0];
    }
    // Qt aborts the process when it finds no display; say so in one line instead.
    if (!hasVariable("QT_QPA_PLATFORM") && !hasVariable("DISPLAY") && !hasVariable("WAYLAND_DISPLAY"))
        return nw::tools::failure(kSpec,
                                  "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (QT_QPA_PLATFORM=offscreen "
                                  "runs without one)");
    // The framework's figures are the first thing the start-up reads, so the
    // framework is loaded with the app (and the linker keeps it).
    const Arrangio::TaskBasicInfo memory = Arrangio::MemoryInfo::used();
    std::string error;
    if (!nw::foundation::ensureHomeLayout(&error))
        return nw::tools::failure(kSpec, "cannot prepare the home folder: " + error);
    nw::app::wireProjectStore();
    std::printf("noteweave: home %s ready (%llu KiB resident)\n", nw::foundation::homeDirectory().c_str(),
                static_cast<unsigned long long>(memory.residentSize / 1024));
    // Whoever reads our output through a pipe sees the line now, not at exit.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return nw::tools::failure(kSpec, std::string("cannot write standard output: ") + std::strerror(errno));
    return runApplication(url);
}

}  // namespace

int main(int argc, char** argv) {
    // This thread is the main queue's from the first instruction on.
    nw::dispatch::markMainThread();
    return nw::tools::runTool(kSpec, argc, argv, start);
}
