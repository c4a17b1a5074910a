// The app's MIDI hub on a fresh virtual MIDI system, for the instrument link's
// tests: this thread as the main thread, a manual clock, and the stand-in
// engine queue sending into the hub. Devices are added by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/NoteweaveMidiPort.h"
#include "platform/clock/Clock.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::instrument::oxa::testing {

coremidi::DeviceSpec makeDevice(const std::string& name, int sources, int destinations);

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
    std::shared_ptr<midi::standin::OXAFileSender> fileSender = std::make_shared<midi::standin::OXAFileSender>();
};

}  // namespace nw::instrument::oxa::testing
