// nw-seq: the sequencer hub driven from the shell, until the app's start-up
// wires it.
//   nw-seq play FILE.nwv1 [--render source] [--seconds N] [--save OUT.nwv1] [--at TICK ACTION]...
//   nw-seq export FILE.nwv1 song|pattern DEVICE OUT.mid [--render source]
// Exit status 0 on success, 2 for bad usage, otherwise 1 with one line on
// standard error saying why (tools/common/Tool.h).
//
// Each subcommand is one entry of kCommands, in a file of its own where it
// is large (export: ExportCommand.cpp); play is here. Both load a project
// through ProjectLoading.h.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/ContentsManager.h"
#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/AtomicFile.h"
#include "sequencer/hub/SequenceManager.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/TestCore.h"
#include "tools/common/Tool.h"
#include "tools/nw-seq/ExportCommand.h"
#include "tools/nw-seq/ProjectLoading.h"

namespace {

namespace seq = nw::sequencer;
using nw::foundation::ArchiveError;
using nw::model::ModelManager;
using nw::tools::Args;

constexpr nw::tools::ToolSpec kSpec{
    "nw-seq",
    "nw-seq play FILE.nwv1 [--render source] [--seconds N] [--save OUT.nwv1] [--at TICK ACTION]... | nw-seq "
    "export FILE.nwv1 song|pattern DEVICE OUT.mid [--render source]",
    "  play  load a project into the live project and play it on the offline driver, printing each\n"
    "        MIDI message that reaches the tone generator (tg) or the external port (port) with its\n"
    "        render cycle, and each failure the hub reports\n"
    "  --render source  render pattern phrases unharmonised (the phrase as written)\n"
    "  --seconds N      play N seconds of render cycles (default 20)\n"
    "  --save OUT       archive the live project to OUT afterwards\n"
    "  --at TICK ACTION at song tick TICK: start, stop, section=S (render and enable section S),\n"
    "                   song=P[,P...] (parts to their song blocks), clock=on|off, chain=on|off\n"
    "  export  the song or the pattern chain as a Standard MIDI File for target device 0-7\n"
    "          (--render source: pattern phrases keep their own notes)"};

// The external port: what the engine's MIDI output thread sends.
struct CapturePort : seq::MidiOutputPort {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> sent;
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n) override {
        std::lock_guard lock(mutex);
        sent.emplace_back(b, b + n);
    }
    void sendMidiForOxaWithMessage(const std::uint8_t*, std::uint16_t, std::int32_t) override {}
    std::vector<std::vector<std::uint8_t>> take() {
        std::lock_guard lock(mutex);
        return std::exchange(sent, {});
    }
};

struct FailurePrinter : seq::SequenceManagerDelegate {
    void sequenceManagerReceiveControlChange(seq::SequenceManager&, std::uint8_t, std::uint8_t,
                                             std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(seq::SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    bool respondsToDidFailWithErrorPhraseIndex() const override { return true; }
    void sequenceManagerDidFailWithErrorPhraseIndex(seq::SequenceManager&, std::int32_t error, seq::SeqMode mode,
                                                    std::int64_t index) override {
        std::printf("fail %d %lld %d\n", mode, static_cast<long long>(index), error);
    }
};

struct Action {
    long tick;
    std::string what;
};

struct PlayOptions {
    std::string file;
    bool sourceRender = false;
    long seconds = 20;
    std::string save;
    std::vector<Action> actions;
};

bool validAction(const std::string& a) {
    if (a == "start" || a == "stop" || a == "clock=on" || a == "clock=off" || a == "chain=on" || a == "chain=off")
        return true;
    if (a.rfind("section=", 0) == 0) return nw::tools::parseInteger(a.substr(8), 0, 25).has_value();
    if (a.rfind("song=", 0) == 0) {
        std::string rest = a.substr(5);
        if (rest.empty()) return false;
        std::size_t start = 0;
        while (start <= rest.size()) {
            const std::size_t comma = rest.find(',', start);
            const std::string part = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!nw::tools::parseInteger(part, 0, 7)) return false;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return true;
    }
    return false;
}

// Renders and enables a section's eight slots, without a restart.
void selectSection(seq::SequenceManager& hub, int section) {
    std::vector<std::int32_t> slots;
    for (int part = 0; part < seq::kPartCount; ++part) slots.push_back(section * seq::kPartCount + part);
    hub.updateDataOfPatternPhraseAtIndexArray(slots, section, true, false, false);
}

void runAction(seq::SequenceManager& hub, const std::string& a) {
    ModelManager& mm = ModelManager::sharedManager();
    if (a == "start") {
        hub.start();
    } else if (a == "stop") {
        hub.stop();
    } else if (a == "clock=on" || a == "clock=off") {
        mm.appModel().setClockOut(a == "clock=on");
    } else if (a == "chain=on" || a == "chain=off") {
        mm.commonModel().setChainPlay(a == "chain=on");
    } else if (a.rfind("section=", 0) == 0) {
        selectSection(hub, static_cast<int>(*nw::tools::parseInteger(a.substr(8), 0, 25)));
    } else if (a.rfind("song=", 0) == 0) {
        std::vector<std::int32_t> parts;
        for (std::size_t i = 5; i < a.size(); i += 2) parts.push_back(a[i] - '0');
        hub.enableSongTrackPlaybackAtIndexArray(parts);
    }
}

void printMessages(const char* where, long cycle, const std::vector<std::vector<std::uint8_t>>& messages) {
    for (const auto& m : messages) {
        std::printf("%ld %s", cycle, where);
        for (const std::uint8_t b : m) std::printf(" %02x", b);
        std::printf("\n");
    }
}

// The main queue until no conversion is under way (the renderer's thread
// hands its result back through it).
void waitForConversions(seq::SequenceManager& hub) {
    nw::dispatch::drainMainQueue();
    for (int i = 0; i < 20000 && hub.isUpdatingPatternPhrase(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        nw::dispatch::drainMainQueue();
    }
}

int play(const PlayOptions& o) {
    std::string error;
    const auto project = nw::tools::seq::readProjectFile(o.file, &error);
    if (!project) return nw::tools::failure(kSpec, error);

    nw::dispatch::markMainThread();
    std::error_code ec;
    const auto bundleDir = std::filesystem::temp_directory_path(ec) / ("nw-seq-" + std::to_string(::getpid()));
    std::filesystem::create_directories(bundleDir, ec);
    if (ec) return nw::tools::failure(kSpec, "cannot make " + bundleDir.string() + ": " + ec.message());
    int status = 0;
    {
        seq::test::TestBundle bundle(bundleDir);
        seq::test::TestCoreFactory cores;
        nw::platform::ManualClock clock(100.0);
        nw::platform::ScopedClock scopedClock(clock);
        auto driver = std::make_shared<nw::platform::audio::OfflineDriver>();
        CapturePort port;
        seq::MultiChannelAUPlayer::Dependencies engineDeps;
        engineDeps.driver = driver;
        engineDeps.toneGenerator = cores.factory();
        engineDeps.machineName = "x86_64";
        engineDeps.outputPort = &port;
        auto engine = std::make_unique<seq::MultiChannelAUPlayer>(std::move(engineDeps));
        seq::SequenceManager::Dependencies hubDeps;
        hubDeps.engine = engine.get();
        hubDeps.clock = &clock;
        if (o.sourceRender) hubDeps.renderer = std::make_shared<seq::testing::SourcePatternRenderer>();
        auto hub = std::make_unique<seq::SequenceManager>(std::move(hubDeps));
        seq::SequenceManager::setSharedManagerForTesting(hub.get());
        FailurePrinter printer;
        hub->setDelegate(&printer);

        ModelManager& mm = ModelManager::sharedManager();
        nw::tools::seq::loadProjectIntoHub(*project, *hub);

        constexpr double kCycleSeconds = 256.0 / 44100.0;
        const long cycles = static_cast<long>(static_cast<double>(o.seconds) / kCycleSeconds);
        std::vector<Action> pending = o.actions;
        std::stable_sort(pending.begin(), pending.end(), [](const Action& a, const Action& b) { return a.tick < b.tick; });
        std::size_t next = 0;
        cores.last->clearMidi();
        port.take();
        for (long cycle = 0; cycle < cycles; ++cycle) {
            const long position = static_cast<long>(hub->songSeq()->seqPositionTick());
            while (next < pending.size() && pending[next].tick <= position) {
                runAction(*hub, pending[next++].what);
                waitForConversions(*hub);
            }
            clock.advance(kCycleSeconds);
            if (!driver->renderCycles(1)) {
                status = nw::tools::failure(kSpec, "the offline driver refused a render cycle");
                break;
            }
            waitForConversions(*hub);
            engine->midiOutputThread().stop();  // hands everything sent to the port
            engine->midiOutputThread().start();
            printMessages("tg", cycle, cores.last->midiLog());
            cores.last->clearMidi();
            printMessages("port", cycle, port.take());
        }
        hub->stop();
        nw::dispatch::drainMainQueue();
        if (status == 0 && !o.save.empty()) {
            ArchiveError archiveError = ArchiveError::None;
            auto saved = std::make_shared<nw::model::Project>();
            mm.project().copyProject(*saved);
            const auto out = nw::model::archivedModelData(std::shared_ptr<const nw::model::Project>(saved), &archiveError);
            if (!out) {
                status = nw::tools::failure(kSpec, "cannot archive " + o.save + ": " + nw::foundation::toString(archiveError));
            } else if (!nw::foundation::writeFileAtomically(o.save, *out, &error)) {
                status = nw::tools::failure(kSpec, error);
            }
        }
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = nw::tools::failure(kSpec, "cannot write standard output");
        hub->setDelegate(nullptr);
        hub.reset();
        nw::dispatch::drainMainQueue();
        engine.reset();
    }
    std::filesystem::remove_all(bundleDir, ec);
    return status;
}

// `a`: the arguments after "play".
int playCommand(const nw::tools::ToolSpec&, const Args& a) {
    PlayOptions o;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& arg = a[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= a.size()) return nullptr;
            (void)name;
            return &a[++i];
        };
        if (arg == "--render") {
            const std::string* v = value("--render");
            if (!v || *v != "source") return nw::tools::usageError(kSpec, "--render takes 'source'");
            o.sourceRender = true;
        } else if (arg == "--seconds") {
            const std::string* v = value("--seconds");
            const auto n = v ? nw::tools::parseInteger(*v, 1, 3600) : std::nullopt;
            if (!n) return nw::tools::usageError(kSpec, "--seconds takes 1 to 3600");
            o.seconds = *n;
        } else if (arg == "--save") {
            const std::string* v = value("--save");
            if (!v) return nw::tools::usageError(kSpec, "--save takes a file");
            o.save = *v;
        } else if (arg == "--at") {
            if (i + 2 >= a.size()) return nw::tools::usageError(kSpec, "--at takes a tick and an action");
            const auto tick = nw::tools::parseInteger(a[i + 1], 0, 100000000);
            if (!tick) return nw::tools::usageError(kSpec, "bad tick '" + a[i + 1] + "'");
            if (!validAction(a[i + 2])) return nw::tools::usageError(kSpec, "unknown action '" + a[i + 2] + "'");
            o.actions.push_back({*tick, a[i + 2]});
            i += 2;
        } else if (o.file.empty() && (arg.empty() || arg[0] != '-')) {
            o.file = arg;
        } else {
            return nw::tools::usageError(kSpec, "unexpected argument '" + arg + "'");
        }
    }
    if (o.file.empty()) return nw::tools::usageError(kSpec, "play needs a project file");
    return play(o);
}

struct Command {
    const char* name;
    int (*run)(const nw::tools::ToolSpec&, const Args&);  // the arguments after the name
};

// The subcommands.
constexpr Command kCommands[] = {
    {"play", playCommand},
    {"export", nw::tools::seq::runExport},
};

int run(const Args& a) {
    if (a.empty()) return nw::tools::usageError(kSpec, "no command");
    // Exports ask the content database for each target device's voices, as in the app.
    nw::content::ContentsManager::installSharedManagerForSequencer();
    for (const Command& c : kCommands) {
        if (a[0] == c.name) return c.run(kSpec, Args(a.begin() + 1, a.end()));
    }
    return nw::tools::usageError(kSpec, "unknown command '" + a[0] + "'");
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
