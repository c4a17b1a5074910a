// The simulated instrument (tools/nw-sim-instrument) attached to a virtual
// device with one source and one destination: what the hub sends to the
// device goes to the simulator's input, its output comes back as the device's
// input on the simulator's reader thread. The protocol's operations run on a
// worker thread while the test thread drains the main queue, on the real clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instrument/oxa/OxaResult.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/testing/OxaHub.h"
#include "midi/NoteweaveMidiPort.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/testing/InteractiveProcess.h"
#include "platform/testing/TestHome.h"

// Starts the simulator, or skips the test (fails it under CI) without python3-mido.
#define NW_START_SIM(...)                                            \
    do {                                                             \
        if (!startSim(__VA_ARGS__)) {                                \
            if (HasFailure()) return;                                \
            GTEST_SKIP() << "python3-mido is missing";               \
        }                                                            \
    } while (0)

namespace nw::instrument::oxa::testing {

class SimInstrumentTest : public ::testing::Test {
protected:
    SimInstrumentTest();
    ~SimInstrumentTest() override;

    // Starts the simulator on drive folder `drive()` with these options.
    // False (with the test skipped outside CI) when python3-mido is missing.
    bool startSim(const std::vector<std::string>& options = {});
    // Where the simulator's MIDI stream is attached: the virtual device (the
    // cable, the default) or the network transport in the RTP-MIDI transport's
    // place (SimNetworkTransport::install() first). Messages the hub sends on
    // the other route reach no instrument.
    enum class Route { Cable, Network };
    void attachSim(Route route) { route_.store(route); }
    // Runs `operation` on a worker thread, draining the main queue meanwhile.
    OxaResult run(const std::function<OxaResult()>& operation, double limitSeconds = 60);
    // The start sequence, expected to succeed.
    void startMode();
    // The simulator's request log ("req …" lines, without "req ") and its "bad" lines.
    std::vector<std::string> requests() const;
    std::vector<std::string> bads() const;
    // Request kinds in order ("support", "mode-on" …).
    std::vector<std::string> requestKinds() const;
    // Everything sent to the device, in order.
    std::vector<std::vector<std::uint8_t>> sentToDevice() const;
    std::filesystem::path drive(int n = -1) const;
    // Every request sent to the simulator with the replies that came after it, in order.
    struct Exchange {
        std::vector<std::uint8_t> request;
        std::vector<std::vector<std::uint8_t>> replies;
    };
    std::vector<Exchange> exchanges() const;
    // A song python3-mido writes as `fileName` in the test home: a file of
    // `type` with one track named `track` and `notes` notes; the i-th note's
    // key, velocity, delta time and length are the python expressions in i.
    struct MidoSong {
        int type;
        const char* track;
        const char* key;
        const char* velocity;
        const char* delta;
        const char* length;
    };
    std::vector<std::uint8_t> midoSong(const std::string& fileName, const MidoSong& shape, int notes);

    coremidi::VirtualMidi& midi;
    midi::NoteweaveMidiPort& hub;
    coremidi::MIDIDeviceRef device = 0;
    std::shared_ptr<FixedBasePort> fileSender = std::make_shared<FixedBasePort>();
    std::unique_ptr<nw::testing::TestHome> home;
    std::unique_ptr<nw::testing::InteractiveProcess> sim;

private:
    void toSim(const std::vector<std::uint8_t>& packet);

    OxaPlatformHooks hooks_;  // the bridge's table, put back when the test ends
    std::atomic<Route> route_{Route::Cable};
    std::vector<std::uint8_t> partial_;
    mutable std::mutex exchangeMutex_;
    // Guards `sim` against a send still in flight on another thread while the
    // fixture replaces or ends the simulator.
    std::mutex simMutex_;
    std::vector<Exchange> exchanges_;
};

}  // namespace nw::instrument::oxa::testing
