// Noteweave's entry point: the command line and the home folder first, then
// the Qt application with its one window, the event loop that runs the main
// queue, and a clean exit on SIGTERM, SIGINT or when the window closes. The
// staged start-up joins as the screens land; until then the window's root
// stays empty.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Arrangio/MemoryInfo.h"
#include "app/StoreWiring.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/MainQueuePump.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "tools/common/Tool.h"

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "noteweave", "noteweave",
    "  starts Noteweave: prepares its home folder ($NOTEWEAVE_HOME, else $XDG_DATA_HOME/noteweave,\n"
    "  else ~/.local/share/noteweave) with Documents/, Library/ and Library/Caches/, then opens its\n"
    "  window; SIGTERM, SIGINT or closing the window ends it\n"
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

// Runs the window and the loop; the exit status.
int runApplication() {
    static int argc = 1;
    static char name[] = "noteweave";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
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
    nw::app::AppWindow window;
    window.show();
    const int status = QApplication::exec();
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
    if (!args.empty()) return nw::tools::usageError(kSpec, "unknown argument " + args[0]);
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
    return runApplication();
}

}  // namespace

int main(int argc, char** argv) {
    // This thread is the main queue's from the first instruction on.
    nw::dispatch::markMainThread();
    return nw::tools::runTool(kSpec, argc, argv, start);
}
