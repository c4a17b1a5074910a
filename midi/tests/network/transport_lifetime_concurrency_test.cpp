// The two network transports destroyed while a peer's packets arrive (the
// peer is nw-rtpmidi in a child process): RtpMidiIO with an invitation still
// waiting in the global queue, and the platform session driver's events
// object right after stopListening. Run under ThreadSanitizer in CI; under
// AddressSanitizer a delivery into a destroyed object fails too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "midi/RtpMidiIO.h"
#include "midi/rtpmidi/PlatformSessionDriver.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "midi/rtpmidi/tests/support/UdpPeer.h"
#include "midi/rtpmidi/tests/support/UdpPortPair.h"
#include "platform/coremidi/NetworkSessionDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/ChildProcess.h"

namespace nw::midi {
namespace {

using namespace std::chrono_literals;
using nw::testing::ChildProcess;

std::uint16_t freePair() { return rtpmidi::testing::UdpPortPair().release(); }

template <typename F>
bool eventually(F done, std::chrono::milliseconds limit = 5000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Writes a note-on to the peer every millisecond until stopped, so packets
// keep arriving while the transport goes.
class PeerSends {
public:
    explicit PeerSends(ChildProcess& peer)
        : thread_([this, &peer] {
              while (!stop_) {
                  peer.writeLine("90 40 64");
                  std::this_thread::sleep_for(1ms);
              }
          }) {}
    ~PeerSends() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Each delivery lingers a little, so that one is in flight when the owner
// destroys the receiver.
struct SlowReceiver : MidiIODelegate, coremidi::NetworkSessionEvents {
    std::atomic<int> received{0}, connected{0};
    void note() {
        std::this_thread::sleep_for(300us);
        ++received;
    }
    void midiIORecvMessage(MidiIO*, const std::uint8_t*, std::uint16_t, std::uint8_t, std::uint64_t) override { note(); }
    void midiIOStatusChanged(MidiIO*) override {}
    void midiIONetworkStatusChanged(MidiIO*) override {}
    void networkPeerConnected(const std::string&, std::uint16_t) override { ++connected; }
    void networkPeerDisconnected() override {}
    void networkReceived(const std::uint8_t*, std::size_t) override { note(); }
};

class TransportLifetime : public ::testing::Test {
protected:
    void SetUp() override { rtpmidi::installLoopbackPeersInterfaces(); }
    void TearDown() override { rtpmidi::stackSetInterfaceSource(nullptr); }
};

TEST_F(TransportLifetime, RtpMidiIOGoesWhileMidiArrivesAndItsInvitationStillWaitsInTheQueue) {
    const std::uint16_t peerPort = freePair();
    ChildProcess peer({NW_RTPMIDI_BIN, "--port", std::to_string(peerPort), "--loopback-peers"}, 60000ms);
    ASSERT_TRUE(peer.waitForLine("listening", 10000ms)) << peer.standardError();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SlowReceiver receiver;
        auto io = std::make_unique<RtpMidiIO>(freePair());
        io->setDelegate(&receiver);
        ASSERT_TRUE(io->startSession("s", "127.0.0.1", peerPort));
        ASSERT_TRUE(peer.waitForLine("connected", 3000ms));
        PeerSends sends(peer);
        ASSERT_TRUE(eventually([&] { return receiver.received.load() >= 5; }));

        // Every worker of the global queue waits, so the invitation's block
        // can only run once the transport is gone.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        for (int i = 0; i < 8; ++i) dispatch::globalQueue(dispatch::Priority::Default)->async([released] { released.wait(); });
        std::atomic<int> completions{0};
        std::atomic<bool> result{true};
        io->startSessionCompletion("s", "127.0.0.1", peerPort, [&](bool ok) {
            result = ok;
            ++completions;
        });
        io.reset();
        release.set_value();
        ASSERT_TRUE(eventually([&] { return completions.load() == 1; })) << "the waiting invitation never completed";
        EXPECT_FALSE(result.load()) << "an invitation of a destroyed transport reported success";
        ASSERT_TRUE(peer.waitForLine("ended", 5000ms));
    }
    peer.closeInput();
    EXPECT_EQ(peer.wait(5000ms), 0);
}

TEST_F(TransportLifetime, TheSessionDriversEventsMayGoAsSoonAsStopListeningReturns) {
    const std::shared_ptr<coremidi::NetworkSessionDriver> driver = rtpmidi::platformSessionDriver();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto events = std::make_unique<SlowReceiver>();
        const std::uint16_t own = freePair();
        std::string whyNot;
        ASSERT_TRUE(driver->listen("nw-lifetime", own, events.get(), whyNot)) << whyNot;
        ChildProcess peer({NW_RTPMIDI_BIN, "--port", std::to_string(freePair()), "--invite",
                           "127.0.0.1:" + std::to_string(own), "--applemidi", "--loopback-peers"},
                          60000ms);
        ASSERT_TRUE(peer.waitForLine("connected", 10000ms)) << peer.standardError();
        ASSERT_TRUE(eventually([&] { return events->connected.load() == 1; }));
        {
            PeerSends sends(peer);
            ASSERT_TRUE(eventually([&] { return events->received.load() >= 5; }));
            driver->stopListening();
            events.reset();  // a delivery still running would now call into freed memory
        }
        peer.closeInput();
        peer.wait(5000ms);
    }
}

// Stopping while a peer's invitation is being opened: the session that was
// opening ends with the slot instead of running on, and no event follows.
// Another user holds the stack's layers, so nothing else would end it.
TEST_F(TransportLifetime, StoppingWhileAnInvitationOpensLeavesNoSessionRunning) {
    using rtpmidi::testing::Bytes;
    using rtpmidi::testing::UdpPeer;
    ASSERT_EQ(rtpmidi::rtpMidiLayersStart(), 0);
    const std::shared_ptr<coremidi::NetworkSessionDriver> driver = rtpmidi::platformSessionDriver();
    std::mt19937 rng(7);
    int leftRunning = 0, eventsAfterStop = 0;
    for (std::uint32_t round = 0; round < 40; ++round) {
        auto events = std::make_unique<SlowReceiver>();
        UdpPeer control, data;
        const std::uint16_t own = freePair();
        std::string whyNot;
        ASSERT_TRUE(driver->listen("nw-lifetime", own, events.get(), whyNot)) << whyNot;
        control.sendTo(own, rtpmidi::testing::inPacket(round + 1, 0x1000 + round));
        ASSERT_TRUE(control.receiveMatching([](const Bytes& b) { return rtpmidi::testing::isCommand(b, "OK"); }));
        data.sendTo(static_cast<std::uint16_t>(own + 1), rtpmidi::testing::inPacket(round + 1, 0x1000 + round));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
        driver->stopListening();
        const int connectedAtStop = events->connected.load();
        std::this_thread::sleep_for(30ms);
        eventsAfterStop += events->connected.load() - connectedAtStop;
        events.reset();
        data.drain();
        // An open AppleMIDI session keeps sending clock syncs to the peer's data port.
        if (data.receiveMatching([](const Bytes& b) { return rtpmidi::testing::isCommand(b, "CK"); }, 300))
            ++leftRunning;
    }
    EXPECT_EQ(leftRunning, 0) << "sessions still running after stopListening";
    EXPECT_EQ(eventsAfterStop, 0);
    rtpmidi::rtpMidiLayersStop();
}

}  // namespace
}  // namespace nw::midi
