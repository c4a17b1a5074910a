// Threads meeting in the MIDI path: sends from several threads while the port
// set is rebuilt; input threads feeding active sensing and the app port while
// the main queue runs the time-outs and the target channel changes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "midi/NoteweaveMidiPort.h"
#include "support/HubFixture.h"

namespace nw::midi {
namespace {

using testing::Bytes;
using testing::HubTest;
using testing::makeDevice;

TEST_F(HubTest, SendsFromSeveralThreadsMeetRebuildsSafelyAndBalanceTheNoteLog) {
    const auto synth = midi.addDevice(makeDevice("Synth", 1, 1));
    MidiPort hub;
    std::atomic<bool> go{true};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            const std::uint8_t note = static_cast<std::uint8_t>(0x30 + t);
            for (int i = 0; i < 400; ++i) {
                const Bytes on{0x90, note, 0x64}, off{0x80, note, 0x00};
                hub.sendMidiMessage(on.data(), 3, 0);
                hub.sendMidiMessage(off.data(), 3, 0);
            }
        });
    }
    std::thread plugger([&] {
        for (int i = 0; i < 20 && go.load(); ++i) {
            const auto d = midi.plugDevice(makeDevice("Hot", 1, 1));
            midi.unplugDevice(d);
        }
    });
    for (auto& s : senders) s.join();
    plugger.join();
    go.store(false);
    dispatch::drainMainQueue();
    // Every note-on met its note-off on the same list, so nothing is left to switch off.
    midi.clearSent();
    hub.disconnectAllNetworkPorts();
    EXPECT_TRUE(midi.sent(midi.destination(synth)).empty());
}

TEST_F(HubTest, TwoRebuildsAtOnceLeaveOneConnectionPerSource) {
    // A rebuild the app asks for (main thread) can meet one a device notice
    // starts (the backend's thread); afterwards each source must still be
    // connected once, so its input is not delivered twice.
    const auto keys = midi.addDevice(makeDevice("Keys", 1, 0));
    struct Hub : MidiPort {
        std::atomic<int> notes{0};
        bool receiveNoteOnOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {
            notes.fetch_add(1);
            return true;
        }
    } hub;
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> ready{0};
        auto rebuild = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            hub.resetupMidiPorts();
        };
        std::thread other(rebuild);
        rebuild();
        other.join();
        hub.notes.store(0);
        midi.inject(midi.source(keys), {0x90, 0x3C, 0x64});
        ASSERT_EQ(hub.notes.load(), 1) << "round " << round;
    }
    ASSERT_EQ(hub.numberOfSourcePorts(), 1);
}

struct CountingSequencer : NoteweaveMidiPortDelegate {
    std::atomic<int> external{0}, noteOffs{0}, disconnects{0};
    void receivedMidiMessageFromExternal(const std::uint8_t*, std::uint16_t) override { external.fetch_add(1); }
    void receivedMidiMessageFromMainThreadNoteOff(const std::uint8_t*, std::uint16_t) override { noteOffs.fetch_add(1); }
    void disconnectActiveSensing() override { disconnects.fetch_add(1); }
};

TEST_F(HubTest, InputThreadsAndTheMainQueueShareTheAppPortSafely) {
    const auto a = midi.addDevice(makeDevice("A", 1, 0));
    const auto b = midi.addDevice(makeDevice("B", 1, 0));
    NoteweaveMidiPort port;
    auto seq = std::make_shared<CountingSequencer>();
    port.setDelegate(seq);
    port.setSourceMap({0, 1});
    auto timer = std::make_shared<sequencer::MidiTimer>();
    port.setMidiTimer(timer);
    port.setIsMidiAutoSync(true);

    std::atomic<int> running{2};
    auto feed = [&](coremidi::MIDIEndpointRef src, std::uint8_t note) {
        for (int i = 0; i < 500; ++i) {
            midi.inject(src, {0xFE, 0x90, note, 0x40, 0xF8});
            midi.inject(src, {0x80, note, 0x00});
        }
        running.fetch_sub(1);
    };
    std::thread ta(feed, midi.source(a), std::uint8_t{0x3C});
    std::thread tb(feed, midi.source(b), std::uint8_t{0x40});
    int channel = 0;
    while (running.load() > 0) {
        port.setTargetChannel(static_cast<std::uint8_t>(++channel % 16));
        clock.advance(0.05);
        dispatch::drainMainQueue();
    }
    ta.join();
    tb.join();
    advance(4.0, 0.05);
    EXPECT_EQ(seq->external.load(), 2 * 500 * 2);
    EXPECT_FALSE(port.isRecevingF8());
    EXPECT_FALSE(port.isReceivingActiveSensWithSourcePort(0));
    EXPECT_FALSE(port.isReceivingActiveSensWithSourcePort(1));
}

}  // namespace
}  // namespace nw::midi
