// nw-mixdown DIR SECONDS [--lv2 URI] [--note KEY [--hold S]]: runs the audio
// engine on the offline driver with the app's tone generator (and with --lv2
// the LV2 instrument URI hosted in slot 0, hearing channel 0) and records
// SECONDS of it into
// DIR/.audio_rec_temporary.wav through the mixdown recorder, stopping it with
// reason 0 (the user's stop). With --note, key KEY sounds at velocity 100 on
// channel 0 from the start, for S seconds (default: the whole recording).
// Each delegate call prints one line: "start", "stop REASON NAME", "cancel".
// Time runs on a manual clock that moves with the rendered audio, so the
// recorder's 1 s check and its 1800 s limit see the recording's own time.
// A cancelled recording (the folder cannot hold the file, a write failed)
// exits 1 with one line naming the file and the reason.
#include <cerrno>
#include <chrono>
#include <future>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/audio/AudioDriver.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/audio/RemoteAU.h"
#include "tools/common/Tool.h"

namespace {

namespace seq = nw::sequencer;

constexpr nw::tools::ToolSpec kSpec{
    "nw-mixdown", "nw-mixdown DIR SECONDS [--lv2 URI] [--note KEY [--hold S]]",
    "  records SECONDS (up to 3600) of the engine's mix into DIR/.audio_rec_temporary.wav\n"
    "  --lv2 URI   hosts the LV2 instrument URI (found on LV2_PATH) in slot 0; it hears channel 0\n"
    "  --note KEY  sounds key KEY (0-127) at velocity 100 on channel 0 from the start\n"
    "  --hold S    how long the key is held, in seconds (default: the whole recording)\n"
    "  prints \"start\", \"stop REASON NAME\" or \"cancel\" as the recorder reports them;\n"
    "  a recording longer than 1800 s stops with reason 2"};

constexpr double kMaxSeconds = 3600;

struct Options {
    std::filesystem::path dir;
    double seconds = 0;
    std::optional<std::string> lv2;
    std::optional<int> note;
    std::optional<double> hold;
};

std::optional<double> parseSeconds(const std::string& text, double max) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > max) return std::nullopt;
    return v;
}

struct Printer final : seq::AudioMixdownRecorderDelegate {
    bool started = false, stopped = false, cancelled = false;
    void audioMixdownRecorderDidStartRecording(seq::AudioMixdownRecorder&) override {
        started = true;
        std::printf("start\n");
        std::fflush(stdout);
    }
    void audioMixdownRecorder(seq::AudioMixdownRecorder&, std::int32_t reason, const std::string& name) override {
        stopped = true;
        std::printf("stop %d %s\n", static_cast<int>(reason), name.c_str());
        std::fflush(stdout);
    }
    void audioMixdownRecorderDidCancelRecording(seq::AudioMixdownRecorder&) override {
        cancelled = true;
        std::printf("cancel\n");
        std::fflush(stdout);
    }
};

// What made the recorder cancel, for the one failure line.
std::string cancelReason(const seq::MultiChannelAUPlayer& engine, const std::filesystem::path& dir, bool started) {
    const std::string file = (dir / seq::AudioMixdownRecorder::kTemporaryFileName).string();
    if (started) {
        const int e = engine.mixdownWriteErrno();
        return file + ": cannot write: " + (e != 0 ? std::strerror(e) : "the writer fell behind");
    }
    std::error_code ec;
    const auto st = std::filesystem::status(dir, ec);
    if (ec) return file + ": cannot create: " + ec.message();
    if (!std::filesystem::is_directory(st)) return file + ": cannot create: " + std::strerror(ENOTDIR);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return file + ": cannot create: " + std::strerror(errno);
    return file + ": cannot create";
}

// Where the sound comes from: the engine on the offline driver with the
// app's tone generator (the default factory), and the note it plays on
// channel 0 (output queue 0, to the part's sound). An instrument hosted in
// slot 0 is set up here as well: given to the engine with its manager and
// connected before the recording starts, it hears channel 0 through the
// engine's slot lookup.
class Sound {
public:
    Sound(std::shared_ptr<nw::platform::audio::OfflineDriver> driver, std::optional<int> note, bool hosting)
        : note_(note) {
        seq::MultiChannelAUPlayer::Dependencies deps;
        deps.driver = std::move(driver);
        if (hosting) {
            manager_ = std::make_shared<seq::ExternalInstrumentManager>();
            deps.externalInstrumentManager = manager_;
        }
        engine_ = std::make_unique<seq::MultiChannelAUPlayer>(std::move(deps));
        engine_->playAudioUnit();
    }
    seq::MultiChannelAUPlayer& engine() { return *engine_; }
    // Connects the LV2 instrument `uri` to slot 0, enables it and sends it
    // channel 0. Empty, or the reason it cannot be hosted.
    std::string hostOnSlot0(const std::string& uri) {
        std::shared_ptr<const seq::RemoteAU> unit;
        for (auto& au : seq::arrayOfRemoteInstruement())
            if (au->_comp == uri) unit = au;
        if (!unit) return uri + ": no LV2 instrument or generator with this URI on LV2_PATH";
        std::promise<bool> answered;
        manager_->addRemoteUnit(unit, 0, [&answered](bool ok) { answered.set_value(ok); });
        if (!answered.get_future().get()) return uri + ": cannot be hosted (a feature or port it needs is missing)";
        manager_->setEnableExternalInstrumentOnTGSlot(0, true);
        engine_->setIsInstAppSlot({&channel0ToSlot0, nullptr});
        return {};
    }
    // Between cycles: what the drain queued for the hosted unit reaches it
    // before the next cycle.
    void afterCycle() {
        if (manager_) manager_->drainRenderSendsNow();
    }
    void noteOn() {
        if (note_) send(0x90, 100);
    }
    void noteOff() {
        if (note_) send(0x80, 0);
    }

private:
    static bool channel0ToSlot0(void*, int channel, int* slot, int* slotChannel) {
        if (channel != 0) return false;
        *slot = 0;
        *slotChannel = 0;
        return true;
    }
    void send(std::uint8_t status, std::uint8_t velocity) {
        const std::uint8_t m[3] = {status, static_cast<std::uint8_t>(*note_), velocity};
        engine_->outMidiMessage(m, 3, seq::kMidiRouteToneGenerator, 0);
    }
    std::optional<int> note_;
    std::shared_ptr<seq::ExternalInstrumentManager> manager_;  // outlives the engine
    std::unique_ptr<seq::MultiChannelAUPlayer> engine_;
};

int record(const Options& o) {
    nw::dispatch::markMainThread();
    nw::platform::ManualClock clock(100.0);
    nw::platform::ScopedClock scopedClock(clock);
    auto driver = std::make_shared<nw::platform::audio::OfflineDriver>();
    Sound sound(driver, o.note, o.lv2.has_value());
    seq::MultiChannelAUPlayer& engine = sound.engine();
    if (o.lv2) {
        if (const std::string why = sound.hostOnSlot0(*o.lv2); !why.empty()) return nw::tools::failure(kSpec, why);
    }

    Printer printer;
    int status = 0;
    {
        seq::AudioMixdownRecorder::Dependencies deps;
        deps.engine = &engine;
        deps.clock = &clock;
        seq::AudioMixdownRecorder recorder(deps);
        recorder.setDelegate(&printer);
        recorder.setAudioDirectoryPath(o.dir);

        const double cycleSeconds = driver->framesPerCycle() / driver->sampleRate();
        const auto cycles = static_cast<long>(std::ceil(o.seconds / cycleSeconds - 1e-9));
        const auto holdCycles =
            o.hold ? static_cast<long>(std::ceil(*o.hold / cycleSeconds - 1e-9)) : cycles + 1;
        if (recorder.startRecording()) {
            nw::dispatch::drainMainQueue();
            sound.noteOn();
            for (long cycle = 0; cycle < cycles && recorder.isRecording(); ++cycle) {
                if (cycle == holdCycles) sound.noteOff();
                if (!driver->renderCycles(1)) {
                    recorder.cancelRecording();
                    break;
                }
                sound.afterCycle();
                clock.advance(cycleSeconds);
                nw::dispatch::drainMainQueue();
                // The writer drains the ring on its own thread: let it keep up.
                while (recorder.isRecording() && engine.mixdownQueuedFrames() > seq::MixdownWriter::kRingFrames / 2)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The writer's report of a failed last write comes through the main queue.
            if (recorder.isRecording()) recorder.stopRecordingForReason(seq::kMixdownStopByUser);
        }
        nw::dispatch::drainMainQueue();
        if (printer.cancelled) status = nw::tools::failure(kSpec, cancelReason(engine, o.dir, printer.started));
        recorder.setDelegate(nullptr);
    }
    nw::dispatch::drainMainQueue();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Nobody heard the stop, so nobody keeps its file.
        std::error_code ec;
        std::filesystem::remove(o.dir / seq::AudioMixdownRecorder::kTemporaryFileName, ec);
        if (status == 0) status = nw::tools::failure(kSpec, "cannot write standard output");
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        Options o;
        std::vector<std::string> positional;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == "--lv2") {
                if (i + 1 >= a.size() || a[i + 1].empty()) return nw::tools::usageError(kSpec, "--lv2 needs a URI");
                o.lv2 = a[++i];
            } else if (a[i] == "--note" || a[i] == "--hold") {
                if (i + 1 >= a.size()) return nw::tools::usageError(kSpec, a[i] + " needs a value");
                const std::string v = a[++i];
                if (a[i - 1] == "--note") {
                    const auto key = nw::tools::parseInteger(v, 0, 127);
                    if (!key) return nw::tools::usageError(kSpec, "KEY must be 0 to 127");
                    o.note = static_cast<int>(*key);
                } else {
                    o.hold = parseSeconds(v, kMaxSeconds);
                    if (!o.hold) return nw::tools::usageError(kSpec, "--hold must be 0 to 3600 seconds");
                }
            } else if (a[i].size() > 1 && a[i][0] == '-') {
                return nw::tools::usageError(kSpec, "unknown option " + a[i]);
            } else {
                positional.push_back(a[i]);
            }
        }
        if (positional.size() != 2)
            return nw::tools::usageError(kSpec, positional.size() < 2 ? "needs DIR and SECONDS" : "too many arguments");
        if (o.hold && !o.note) return nw::tools::usageError(kSpec, "--hold needs --note");
        const auto seconds = parseSeconds(positional[1], kMaxSeconds);
        if (!seconds || *seconds <= 0) return nw::tools::usageError(kSpec, "SECONDS must be above 0 and at most 3600");
        o.dir = positional[0];
        o.seconds = *seconds;
        return record(o);
    });
}
