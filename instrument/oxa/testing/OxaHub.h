// The app's MIDI hub on a fresh virtual MIDI system, for the instrument link's
// tests: this thread as the main thread, a manual clock, and the audio
// engine's file-transfer queue sending into the hub (EngineDrain.h). Devices are added by the test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "midi/NoteweaveMidiPort.h"
#include "platform/clock/Clock.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::instrument::oxa::testing {

// The file sender as the hub sees it, with the instrument's port set by the test.
struct FixedBasePort : midi::MidiPortFileSender {
    std::atomic<std::int32_t> port{0};
    std::int32_t basePortNo() const override { return port.load(); }
    void setBasePortNo(std::int32_t p) { port.store(p); }
};

coremidi::DeviceSpec makeDevice(const std::string& name, int sources, int destinations);

// The virtual MIDI system of every hub test in this process, with this thread
// as the main thread. The hub lives for the whole run and keeps the MIDI
// client it made on the first system, so each test gets that same system back,
// emptied of the devices, sent packets, observer and network acceptance the
// last test left; a fresh system would leave the hub without a client there.
coremidi::VirtualMidi& hubMidi();

// The hub as each test begins with it: ports for the devices present now,
// `sender` as its file sender, the engine's queue sent out and then sending
// into it, and the module controller receiving the file protocol's replies.
// The controller makes itself the receiver only when it is first made, so a
// test that set a receiver of its own would leave every later one deaf.
void prepareHub(midi::NoteweaveMidiPort& hub, const std::shared_ptr<midi::MidiPortFileSender>& sender);

class OxaHubTest : public ::testing::Test {
protected:
    OxaHubTest();
    ~OxaHubTest() override;
    // Moves the manual clock in steps, draining the main queue after each.
    void advance(double seconds, double step = 0.05);

    coremidi::VirtualMidi& midi;
    platform::ManualClock clock{100.0};
    platform::ScopedClock scoped{clock};
    midi::NoteweaveMidiPort& hub;
    std::shared_ptr<FixedBasePort> fileSender = std::make_shared<FixedBasePort>();
};

}  // namespace nw::instrument::oxa::testing
