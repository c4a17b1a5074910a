#include "EngineDrain.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/AudioDriver.h"

namespace nw::instrument::oxa::testing {
namespace {

// Forwards to the port the test names; the engine holds this one for good.
struct ForwardingPort : sequencer::MidiOutputPort {
    std::atomic<sequencer::MidiOutputPort*> target{nullptr};
    // File-transfer messages handed on (or dropped for want of a target);
    // released after the send, so a test that saw the count sees the send.
    std::atomic<std::uint64_t> fileTransferHandled{0};
    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length) override {
        if (auto* t = target.load()) t->sendMidiMessage(bytes, length);
    }
    void sendMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) override {
        if (auto* t = target.load()) t->sendMidiForOxaWithMessage(bytes, length, port);
        fileTransferHandled.fetch_add(1, std::memory_order_release);
    }
};

struct Rig {
    ForwardingPort output;
    std::shared_ptr<platform::audio::OfflineDriver> driver = std::make_shared<platform::audio::OfflineDriver>();
    sequencer::MultiChannelAUPlayer* engine = nullptr;
};

// The engine reads the tone generator's table from the resource folder; an
// empty one leaves it without a core, which these tests never need.
std::string emptyResourceFolder() {
    char dir[] = "/tmp/nw-oxa-engine-XXXXXX";
    if (::mkdtemp(dir) == nullptr) throw std::runtime_error("no temporary folder for the engine's resources");
    return dir;
}

Rig& rig() {
    // Never destroyed: the pump and the engine's output thread run to the end.
    static Rig* r = [] {
        auto* made = new Rig;
        const char* old = std::getenv("NOTEWEAVE_RESOURCES");
        const std::string kept = old != nullptr ? old : "";
        const std::string empty = emptyResourceFolder();
        ::setenv("NOTEWEAVE_RESOURCES", empty.c_str(), 1);
        sequencer::MultiChannelAUPlayer::Dependencies deps;
        deps.driver = made->driver;
        deps.outputPort = &made->output;
        deps.machineName = "x86_64";
        sequencer::MultiChannelAUPlayer::setInstanceDependencies(std::move(deps));
        made->engine = &sequencer::MultiChannelAUPlayer::instance();
        if (old != nullptr) {
            ::setenv("NOTEWEAVE_RESOURCES", kept.c_str(), 1);
        } else {
            ::unsetenv("NOTEWEAVE_RESOURCES");
        }
        ::rmdir(empty.c_str());
        if (made->engine->driver() != made->driver.get())
            throw std::logic_error("the engine was made before the instrument tests' rig");
        made->engine->playAudioUnit();
        std::thread([made] {
            for (;;) {
                made->driver->renderCycles(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }).detach();
        return made;
    }();
    return *r;
}

// Made before the first test, so that no test's first send makes the
// process's engine on the default driver instead.
struct MakeEngineFirst : ::testing::Environment {
    void SetUp() override { rig(); }
};
[[maybe_unused]] ::testing::Environment* const gMakeEngineFirst =
    ::testing::AddGlobalTestEnvironment(new MakeEngineFirst);

}  // namespace

sequencer::MultiChannelAUPlayer& testEngine() { return *rig().engine; }

void setEngineOutput(sequencer::MidiOutputPort* port) { rig().output.target.store(port); }

bool engineSettled() {
    Rig& r = rig();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const std::uint64_t accepted = r.engine->fileTransferAccepted();
        const std::uint64_t left = r.output.fileTransferHandled.load(std::memory_order_acquire) +
                                   r.engine->midiOutputThread().dropped();
        if (left >= accepted) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace nw::instrument::oxa::testing
