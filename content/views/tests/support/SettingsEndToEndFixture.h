// The settings screens' end-to-end fixture: the sequencer hub, the audio
// engine on the offline driver (with the engine tests' capturing tone
// generator unless a test names another) and the app's MIDI port on the
// virtual MIDI system with one instrument destination, wired into the store
// as the app wires them. Every test of the suite SettingsEndToEnd stands on
// this one class, whichever file it is in. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/ContentsManager.h"
#include "content/views/HardwareView.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/store/FileManager.h"
#include "model/store/HubStoreSequencer.h"
#include "platform/audio/AudioDriver.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/audio/SoftToneGenerator.h"
#include "sequencer/hub/SequenceManager.h"
#include "support/TestCore.h"

namespace nw::content::views::e2e {

using Bytes = std::vector<std::uint8_t>;

class SettingsEndToEnd : public app::testing::WidgetTest {
protected:
    SettingsEndToEnd() : SettingsEndToEnd(std::nullopt) {}
    // With `toneGenerator`, the engine makes its tone generator through it
    // (the real one, where a test measures the sound) instead of the
    // capturing core.
    explicit SettingsEndToEnd(std::optional<sequencer::ToneGeneratorFactory> toneGenerator) {
        port_.setDestinationMap({0});
        sequencer::MultiChannelAUPlayer::Dependencies engineDeps;
        engineDeps.driver = driver_;
        engineDeps.toneGenerator = toneGenerator ? std::move(*toneGenerator) : cores_.factory();
        engineDeps.machineName = "x86_64";
        engineDeps.outputPort = &port_;
        engine_ = std::make_unique<sequencer::MultiChannelAUPlayer>(std::move(engineDeps));
        sequencer::SequenceManager::Dependencies hubDeps;
        hubDeps.engine = engine_.get();
        hubDeps.port = &port_;
        hubDeps.clock = &clock_;
        hub_ = std::make_unique<sequencer::SequenceManager>(std::move(hubDeps));
        sequencer::SequenceManager::setSharedManagerForTesting(hub_.get());
        model::store::FileManager::setSequencer(std::make_shared<model::store::HubStoreSequencer>(hub_.get()));
        dispatch::drainMainQueue();
        cycles(4);
        if (cores_.last) cores_.last->clearMidi();
        midi_.clearSent();
    }
    ~SettingsEndToEnd() override {
        view_.reset();
        window_.reset();
        model::store::FileManager::setSequencer(nullptr);
        sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
        hub_.reset();
        dispatch::drainMainQueue();
        engine_.reset();
        port_.setDestinationMap({});
    }

    // Render cycles, then the engine's MIDI output thread hands on what it holds.
    void cycles(int n) {
        for (int i = 0; i < n; ++i) {
            clock_.advance(256.0 / 44100.0);
            ASSERT_TRUE(driver_->renderCycles(1));
        }
        engine_->midiOutputThread().stop();
        engine_->midiOutputThread().start();
    }

    // Built before the test bundle below points the resources elsewhere.
    ContentsManager contents_{foundation::resourceDirectory(), foundation::resourceDirectory() / "no-pack"};
    coremidi::VirtualMidi& midi_ = coremidi::VirtualMidi::install();
    // The instrument, present before the app's port looks: one destination,
    // the only one the port sends to.
    coremidi::MIDIDeviceRef synth_ = midi_.addDevice(coremidi::DeviceSpec{
        "Synth", std::string("Acme"), 0, {coremidi::EntitySpec{"Synth", {}, {{"out", "Synth", false, -1}}}}});
    midi::NoteweaveMidiPort& port_ = midi::NoteweaveMidiPort::instance();
    nw::testing::TestHome home_;
    sequencer::test::TestBundle bundle_{home_.root() / "bundle"};
    sequencer::test::TestCoreFactory cores_;
    platform::ManualClock clock_{100.0};
    platform::ScopedClock scopedClock_{clock_};
    std::shared_ptr<platform::audio::OfflineDriver> driver_ = std::make_shared<platform::audio::OfflineDriver>();
    std::unique_ptr<sequencer::MultiChannelAUPlayer> engine_;
    std::unique_ptr<sequencer::SequenceManager> hub_;
    std::unique_ptr<app::AppWindow> window_;
    std::unique_ptr<HardwareView> view_;
};

}  // namespace nw::content::views::e2e
