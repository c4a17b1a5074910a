// Shared by the hub and app-port tests: a fresh virtual MIDI system, a manual
// clock, this thread as the main thread, and a recorder of hub notifications.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "midi/MidiPort.h"
#include "platform/clock/Clock.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::midi::testing {

using Bytes = std::vector<std::uint8_t>;

coremidi::DeviceSpec makeDevice(const std::string& name, int sources, int destinations,
                                const char* manufacturer = "Acme");

struct Posted {
    std::string name;
    std::string detail;  // connection type, or the port number
    double at;
};

class HubTest : public ::testing::Test {
protected:
    HubTest();
    ~HubTest() override;

    // Moves the manual clock in steps of `step`, draining the main queue after each.
    void advance(double seconds, double step = 0.01);
    std::vector<Posted> postedNamed(const std::string& name) const;

    coremidi::VirtualMidi& midi;
    platform::ManualClock clock{1000.0};
    platform::ScopedClock scoped{clock};
    std::vector<Posted> posted;  // read it from the test thread once input threads are done
    mutable std::mutex postedMutex;

private:
    std::vector<int> tokens_;
};

}  // namespace nw::midi::testing
