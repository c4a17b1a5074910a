// Two threads sending through RtpMidiIO while the peer (nw-rtpmidi in a child
// process) sends and the session ends and reopens: every message arrives whole
// or not at all, in both directions (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "midi/RtpMidiIO.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "platform/testing/ChildProcess.h"

namespace nw::midi {
namespace {

using namespace std::chrono_literals;
using nw::testing::ChildProcess;

// Deliveries come in while the test is sending, so chunks is guarded by mutex. Each delivery is
// stored as its own entry, so a split or merged message would show up as an entry that differs
// from the three bytes the peer writes.
struct Recorder : MidiIODelegate {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> chunks;
    std::atomic<int> changes{0};
    void midiIORecvMessage(MidiIO*, const std::uint8_t* b, std::uint16_t n, std::uint8_t, std::uint64_t) override {
        std::lock_guard lock(mutex);
        chunks.emplace_back(b, b + n);
    }
    void midiIOStatusChanged(MidiIO*) override {}
    void midiIONetworkStatusChanged(MidiIO*) override { ++changes; }
};

TEST(RtpMidiIOConcurrency, ParallelSendsWhileThePeerSendsAndTheSessionReopens) {
    rtpmidi::installLoopbackPeersInterfaces();
    ChildProcess peer({NW_RTPMIDI_BIN, "--port", "7910", "--loopback-peers"}, 60000ms);
    ASSERT_TRUE(peer.waitForLine("listening", 10000ms)) << peer.standardError();
    // Lives outside the block so that it outlives io, which is given its address as the delegate.
    Recorder recorder;
    {
        RtpMidiIO io(7900);
        io.setDelegate(&recorder);
        ASSERT_TRUE(io.startSession("s", "127.0.0.1", 7910));
        ASSERT_TRUE(peer.waitForLine("connected", 3000ms));

        std::atomic<bool> stop{false};
        auto sender = [&](std::vector<std::uint8_t> message) {
            while (!stop) {
                io.sendMidiMessage(message.data(), static_cast<std::uint16_t>(message.size()), 0);
                std::this_thread::sleep_for(3ms);
            }
        };
        std::thread a(sender, std::vector<std::uint8_t>{0x90, 0x3C, 0x64});
        std::thread b(sender, std::vector<std::uint8_t>{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7});
        std::thread peerSends([&] {
            while (!stop) {
                peer.writeLine("80 40 00");
                std::this_thread::sleep_for(5ms);
            }
        });
        // Each round ends and reopens the session while all three threads keep sending, so sends
        // can fall before, during and after the change.
        for (int round = 0; round < 2; ++round) {
            std::this_thread::sleep_for(400ms);
            io.removeAllSession();
            ASSERT_TRUE(io.startSession("s", "127.0.0.1", 7910));
        }
        std::this_thread::sleep_for(400ms);
        stop = true;
        // The threads use io, stop and peer by reference, so they must finish before the block
        // destroys io.
        a.join();
        b.join();
        peerSends.join();
        io.removeAllSession();
    }
    peer.closeInput();
    while (peer.readLine(3000ms)) {
    }
    EXPECT_EQ(peer.wait(5000ms), 0);
    // Every line of the peer must be one of these or start with "event ". A torn message, say F0
    // 01 02 alone, matches neither and fails the loop below.
    const std::set<std::string> whole{"90 3C 64", "F0 01 02 03 04 05 F7", "listening", "connected", "ended", "event 16"};
    int notes = 0, sysex = 0;
    for (const auto& line : peer.lines()) {
        EXPECT_TRUE(whole.count(line) == 1 || line.rfind("event ", 0) == 0) << line;
        notes += line == "90 3C 64";
        sysex += line == "F0 01 02 03 04 05 F7";
    }
    // Three stretches of 400 ms with a 3 ms pause per send allow up to about 400 messages a
    // thread, so 10 is a low floor that only proves traffic flowed.
    EXPECT_GT(notes, 10);
    EXPECT_GT(sysex, 10);
    std::lock_guard lock(recorder.mutex);
    EXPECT_GT(recorder.chunks.size(), 10u);
    for (const auto& c : recorder.chunks) EXPECT_EQ(c, (std::vector<std::uint8_t>{0x80, 0x40, 0x00}));
    rtpmidi::stackSetInterfaceSource(nullptr);
}

}  // namespace
}  // namespace nw::midi
