// nw-mainscreen-shot OUT.png [--device tablet|phone|short] [--screen N]
//     [--project FILE] [--tap play|top|stop|phrase=P[:upper|:lower]|section=S[:upper|:lower]|part=T]...
//     [--seconds S] [--mixdown OUT.wav] [--drag]
//
// The main screen over the real song model, sequencer hub and audio engine,
// the engine on the offline driver with the app's tone generator over the
// build's wave table. In a home of its own (a temporary folder, removed at
// the end) it makes the screen and the engines as the launch does, loads a
// project through the project store (a new one, or FILE) and shows place N
// (after hiding the shown data place). Then it
// taps the transport bar's buttons and the screen's cells through QTest in
// the order given and renders S seconds of cycles on a manual clock that moves with the rendered
// audio (the main queue drained after each, so the screen timer and the
// hub's reports run), with --mixdown recording them through the mixdown
// recorder, optionally holds the current section mid-drag, and draws the
// screen offscreen. It prints the bar's position label, then a line
// "cell TAG state N" for each tapped cell, in the order of the taps.
//
// The taps are one render cycle (256 frames) apart, within the S seconds;
// with a cell tap the cycles run on until its double-tap interval is past.
// A tap "stop" taps the play button while the hub plays or counts in, and
// does nothing while it is stopped.
// Exit status 0, 2 for bad usage, otherwise 1 with one line on standard
// error (tools/common/Tool.h). The picture is made before OUT.wav and then
// OUT.png are written, each atomically: a failure before them writes
// neither, and a file that cannot be written keeps its old content.
#include <sys/stat.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/StoreWiring.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "platform/clock/Clock.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/LogChannel.h"
#include "sequencer/hub/SequenceManager.h"
#include "tools/common/Tool.h"
#include "tools/nw-mainscreen-shot/CellTaps.h"
#include "tools/nw-mainscreen-shot/MainScreen.h"
#include "tools/nw-mainscreen-shot/OfflineEngines.h"
#include "tools/nw-mainscreen-shot/ShotFiles.h"
#include "tools/nw-mainscreen-shot/ShotOptions.h"

namespace {

namespace fs = std::filesystem;
namespace shot = nw::tools::shot;

constexpr nw::tools::ToolSpec kSpec{
    "nw-mainscreen-shot",
    "nw-mainscreen-shot OUT.png [--device tablet|phone|short] [--screen N] [--project FILE] "
    "[--tap play|top|stop|phrase=P[:upper|:lower]|section=S[:upper|:lower]|part=T]... [--seconds S] "
    "[--mixdown OUT.wav] [--drag]",
    "  draws the main screen over the real model, hub and engine (offline) into OUT.png and prints\n"
    "  the transport bar's position label, then \"cell TAG state N\" for each tapped cell\n"
    "  --device   the device class the screen lays itself out for (default tablet: 1024 x 768;\n"
    "             phone 568 x 320, short 480 x 320)\n"
    "  --screen N shows place N (0-34) after hiding the shown data place\n"
    "  --project  loads FILE through the project store (default: a new project)\n"
    "  --tap      taps, in order, the bar's play or top button (stop taps play while it plays), or\n"
    "             the upper or lower half of phrase cell P (0-207), section cell S (0-25) or part cell T (0-7)\n"
    "  --seconds  renders S seconds (0-600) of audio cycles after the taps\n"
    "  --mixdown  records those seconds through the mixdown recorder into OUT.wav\n"
    "  --drag     holds the current section's cell mid-drag along the strip for the picture"};

// A home of the tool's own, so no setting or project of the user's is read or touched.
class TemporaryHome {
public:
    TemporaryHome() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "nw-mainscreen-shot-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        else error_ = pattern + ": cannot create: " + std::strerror(errno);
    }
    ~TemporaryHome() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    fs::path path_;
    std::string error_;
};

nw::app::CustomButton* playButton(nw::mainscreen::TransportToolView& bar) {
    nw::app::CustomButton* longPlay = bar.longPlayButton();
    return longPlay && !longPlay->isHidden() ? longPlay : bar.shortPlayButton();
}

// Empty, or why the tap cannot be made.
std::string tap(QWidget& screen, nw::mainscreen::TransportToolView& bar, const shot::Tap& t) {
    nw::app::CustomButton* button = nullptr;
    switch (t.kind) {
        case shot::TapKind::Phrase:
        case shot::TapKind::Section:
        case shot::TapKind::Part: return shot::tapCell(screen, t);
        case shot::TapKind::Play: button = playButton(bar); break;
        case shot::TapKind::Top: button = bar.buttonWithTag(nw::mainscreen::kTransportTopTag); break;
        case shot::TapKind::Stop: {
            auto& hub = nw::sequencer::SequenceManager::sharedManager();
            if (!hub.isPlaying() && !hub.isPreCount()) return {};
            button = playButton(bar);
            break;
        }
    }
    if (!button || button->isHidden() || !button->isEnabled())
        return std::string("the ") + shot::tapName(t) + " button is not there to tap";
    QTest::mouseClick(button, Qt::LeftButton);
    nw::dispatch::drainMainQueue();
    return {};
}

int shoot(const shot::ShotOptions& o) {
    TemporaryHome home;
    if (!home.error().empty()) return nw::tools::failure(kSpec, home.error());
    // Before anything reads the home or makes a window.
    ::setenv("NOTEWEAVE_HOME", home.path().c_str(), 1);
    ::setenv("NOTEWEAVE_AUDIO", "null", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt wants a private runtime folder; the home holds one.
    const fs::path runtime = home.path() / "runtime";
    if (::mkdir(runtime.c_str(), 0700) == 0) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string error;
    if (!nw::foundation::ensureHomeLayout(&error)) return nw::tools::failure(kSpec, "cannot prepare the home: " + error);
    // The screen as a second launch shows it: the first run's cloud question
    // would cover the picture.
    {
        auto& defaults = nw::foundation::UserDefaults::standardUserDefaults();
        defaults.setString("current_version", "nw-mainscreen-shot");
        defaults.synchronize();
    }

    static int argc = 1;
    static char name[] = "nw-mainscreen-shot";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The widget tests' font, so that pictures of one build compare.
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    QApplication::setFont(font);
    nw::dispatch::markMainThread();
    nw::platform::ManualClock clock(100.0);
    nw::platform::ScopedClock scopedClock(clock);
    // The MIDI ports are the in-process virtual system's: no device is opened.
    nw::coremidi::VirtualMidi::install();
    nw::model::setDeviceClass(o.device);
    nw::app::wireProjectStore();
    // The launch's first step: the model reports its changes to the screen.
    nw::model::ModelManager::sharedManager().registerAllObservers();
    // An image the bundle lacks is named once the picture is written; a
    // failure keeps to its one line.
    std::vector<std::string> missingImages;
    nw::app::BundleImage::missLog().setHandler([&](const std::string& line) { missingImages.push_back(line); });
    struct HandlerReset {
        ~HandlerReset() { nw::app::BundleImage::missLog().setHandler(nullptr); }
    } handlerReset;

    int status = 0;
    {
        shot::MainScreen screen;
        shot::OfflineEngines engines(clock);
        screen.enginesDidStart();
        engines.startMidiTimer();
        if (std::string why = shot::loadProjectThroughStore(o.project); !why.empty())
            return nw::tools::failure(kSpec, why);
        nw::dispatch::drainMainQueue();
        screen.showDefaultViewForLaunching();
        nw::dispatch::drainMainQueue();
        if (o.screen) {
            if (std::string why = screen.showPlace(*o.screen); !why.empty()) return nw::tools::failure(kSpec, why);
            nw::dispatch::drainMainQueue();
        }
        nw::mainscreen::TransportToolView* bar = screen.transportToolView();
        if (!bar) return nw::tools::failure(kSpec, "the screen has no transport bar");
        // The taps come once the mixdown runs, so that the take holds what
        // they start, one a cycle, so that the hub takes each in before the next.
        auto taps = [&](long k) { return tap(screen.view(), *bar, o.taps[static_cast<std::size_t>(k)]); };
        fs::path take;
        // A cell takes a single tap once the double-tap interval has passed:
        // the cycles run at least that long after the last tap.
        double seconds = o.seconds;
        if (std::any_of(o.taps.begin(), o.taps.end(), [](const shot::Tap& t) { return shot::tapCellTag(t) != 0; }))
            seconds = std::max(seconds, static_cast<double>(o.taps.size() + 1) * engines.cycleSeconds() +
                                                nw::app::TapGestureRecognizer::kTapInterval + 0.05);
        if (std::string why = engines.run(seconds, static_cast<long>(o.taps.size()), taps, o.mixdown.has_value(), &take);
            !why.empty())
            return nw::tools::failure(kSpec, why);
        if (o.drag) {
            if (std::string why = shot::holdSectionMidDrag(screen.view(), clock); !why.empty())
                return nw::tools::failure(kSpec, why);
        }
        QApplication::processEvents();
        // Both files are whole or absent: the picture is made before either is written.
        std::vector<std::uint8_t> png;
        if (std::string why = shot::encodeScreenshot(screen.view(), &png); !why.empty())
            return nw::tools::failure(kSpec, o.png + ": " + why);
        if (o.mixdown) {
            if (std::string why = shot::copyFileAtomically(take, *o.mixdown); !why.empty())
                return nw::tools::failure(kSpec, why);
        }
        if (!nw::foundation::writeFileAtomically(o.png, png, &error)) return nw::tools::failure(kSpec, error);
        for (const std::string& line : missingImages) std::fprintf(stderr, "%s: %s\n", kSpec.name, line.c_str());
        std::string lines = bar->timeLabel()->text().toStdString() + "\n";
        for (const shot::Tap& t : o.taps) {
            if (std::string line = shot::cellStateLine(screen.view(), t); !line.empty()) lines += line + "\n";
        }
        if (std::fputs(lines.c_str(), stdout) < 0 || std::fflush(stdout) != 0) status = 1;
    }
    nw::dispatch::drainMainQueue();
    if (status != 0) return nw::tools::failure(kSpec, "cannot write standard output");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        std::string why;
        const auto o = shot::parseShotOptions(a, &why);
        if (!o) return nw::tools::usageError(kSpec, why);
        return shoot(*o);
    });
}
