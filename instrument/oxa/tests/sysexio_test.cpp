// Identity, model and mode-off messages through the app's hub on the virtual
// MIDI system: which replies are claimed, how they are parsed, where requests
// go, and the mode-off watch on the manual clock.
#include <gtest/gtest.h>

#include "instrument/oxa/MIDISysExIO.h"
#include "midi/MidiIO.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "instrument/oxa/testing/EngineDrain.h"
#include "instrument/oxa/testing/OxaHub.h"

namespace nw::instrument::oxa {
namespace {

using nw::testing::Bytes;
using nw::testing::hexBytes;
using testing::makeDevice;

// The hub keeps the transport it made first for the whole run: each session
// on it starts with nothing sent, and ending the sessions takes its port away.
class NetworkSessionIO : public midi::MidiIO {
public:
    // The arguments are ignored and a session always starts. hasSession is set before the delegate
    // is told, so a delegate that asks for the port counts from inside the call already sees 1.
    // The old messages are cleared because the same object serves several tests.
    bool startSession(const std::string&, const std::string&, std::uint64_t) override {
        last = this;
        sent.clear();
        hasSession = true;
        if (delegate()) delegate()->midiIONetworkStatusChanged(this);
        return true;
    }
    // Does nothing without a session, so the delegate hears of each ending once. The flag goes
    // down before the call for the same reason as in startSession: the counts must already be 0.
    void removeAllSession() override {
        if (!hasSession) return;
        hasSession = false;
        if (delegate()) delegate()->midiIONetworkStatusChanged(this);
    }
    // Copies the bytes, since the caller's buffer need not outlive the call.
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n, std::int32_t) override { sent.emplace_back(b, b + n); }
    std::int32_t sources() const override { return hasSession ? 1 : 0; }
    std::int32_t destinations() const override { return hasSession ? 1 : 0; }
    // Not owned: the hub holds the object. It is set by the factory and again by startSession,
    // because a transport that the hub kept from an earlier test does not go through the factory a
    // second time.
    static inline NetworkSessionIO* last = nullptr;
    bool hasSession = false;
    std::vector<Bytes> sent;
};

// Puts a NoteweaveMIDISysExIO on the hub between virtual devices and an optional fake network
// session. Messages enter through in() and leave through the engine's queue, so sentTo() and
// networkSent() let that queue settle before they read. Tests that need devices or a session ask
// for them, since the number and order of ports is part of what they check.
class SysExIOTest : public testing::OxaHubTest {
protected:
    // Keys is added first and so comes before Synth in the hub's ports: 0 and 1. The hub learns of
    // both in resetupMidiPorts().
    void twoDevices() {
        keys = midi.addDevice(makeDevice("Keys", 1, 1));
        synth = midi.addDevice(makeDevice("Synth", 1, 1));
        hub.resetupMidiPorts();
    }
    void withNetworkSession() {
        // The factory has to be in place before the connect call, which is where the hub may make
        // its transport.
        midi::MidiPort::setRtpMidiIOFactory([] {
            auto io = std::make_unique<NetworkSessionIO>();
            NetworkSessionIO::last = io.get();
            return io;
        });
        // A fatal check in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(hub.connectNetworkPortWithAddress("10.0.0.7", 5004, 1));
    }
    // The factory is a process-wide setting; without this, later tests would get the fake
    // transport as well.
    ~SysExIOTest() override { midi::MidiPort::setRtpMidiIOFactory(nullptr); }
    // What reached a device, and the network session, once the engine's queue has sent all it took.
    std::vector<Bytes> sentTo(coremidi::MIDIDeviceRef d) {
        EXPECT_TRUE(testing::engineSettled());
        return midi.sent(midi.destination(d));
    }
    static std::vector<Bytes> networkSent() {
        EXPECT_TRUE(testing::engineSettled());
        return NetworkSessionIO::last->sent;
    }
    void in(const Bytes& b, coremidi::MIDIDeviceRef d) { midi.inject(midi.source(d), b); }

    coremidi::MIDIDeviceRef keys = 0, synth = 0;
};

TEST_F(SysExIOTest, ClaimsOnlyItsRepliesAndOnlyTheModeOffReplyItAwaits) {
    NoteweaveMIDISysExIO io(hub);
    struct Case {
        const char* hex;
        bool claimedWithoutBlock, claimedWithBlock;
    };
    // The identity rows are decided by the first six bytes, so a reply cut off after 43 is still
    // claimed, while one without the 43 is not. The model replies 07 and 08 are claimed with or
    // without a mode-off block. The mode-off reply needs the block and a last data byte of 00;
    // with 01 it is left to others.
    const Case cases[] = {
        {"F0 7E 7F 06 02 43 05 01 7F 00 01 00 00 00 F7", true, true},
        {"F0 7E 10 06 02 43 05 01 7F 00 01 00 00 00 F7", false, false},  // device byte not 7F
        {"F0 7E 7F 06 02 43", true, true},
        {"F0 7E 7F 06 02", false, false},
        {"F0 43 50 00 00 07 02 02 00 41 F7", true, true},
        {"F0 43 50 00 00 08 02 02 00 41 F7", true, true},
        {"F0 43 50 00 00 01 02 00 F7", false, true},  // the mode-off reply
        {"F0 43 50 00 00 01 02 01 F7", false, false},
        {"F0 43 50 00 05 7F 01 00 F7", false, false},
    };
    for (const Case& c : cases) {
        const Bytes b = hexBytes(c.hex);
        // The block is taken away and then set again for every row, so that no row depends on the
        // one before.
        io.setOnModeOffReplyReceived(nullptr);
        EXPECT_EQ(io.respondsToMIDIMessage(b.data(), static_cast<std::uint16_t>(b.size())), c.claimedWithoutBlock) << c.hex;
        io.setOnModeOffReplyReceived([](int) {});
        EXPECT_EQ(io.respondsToMIDIMessage(b.data(), static_cast<std::uint16_t>(b.size())), c.claimedWithBlock) << c.hex;
    }
}

TEST_F(SysExIOTest, IdentityReplyIsParsedOnceAndShortRepliesKeepTheBlock) {
    twoDevices();
    NoteweaveMIDISysExIO io(hub);
    int calls = 0;
    std::uint8_t manufacturer = 0, port = 0xFF;
    std::uint16_t family = 0, member = 0;
    io.setOnIdentifyReplyReceived([&](std::uint8_t m, std::uint16_t f, std::uint16_t mem, std::uint8_t p) {
        ++calls;
        manufacturer = m;
        family = f;
        member = mem;
        port = p;
    });
    for (const char* shortReply : {"F0 7E 7F 06 02 43 05", "F0 7E 7F 06 02 43 05 01 7F"}) {
        in(hexBytes(std::string(shortReply) + " F7"), synth);  // 8 and 10 bytes with F7: one is still short
    }
    // "F0 7E 7F 06 02 43 05 01 7F F7" is 10 bytes and is read: byte 9 is its F7.
    ASSERT_EQ(calls, 1);
    calls = 0;
    // The block is used up by the reply that was read, so it has to be set again for the second
    // half.
    io.setOnIdentifyReplyReceived([&](std::uint8_t m, std::uint16_t f, std::uint16_t mem, std::uint8_t p) {
        ++calls;
        manufacturer = m;
        family = f;
        member = mem;
        port = p;
    });
    // These go straight to the parser without an F7, at 7, 8 and 9 bytes. Together with the
    // 10-byte reply above they fix the limit: 9 bytes are dropped and 10 are read.
    for (const char* dropped : {"F0 7E 7F 06 02 43 05", "F0 7E 7F 06 02 43 05 01", "F0 7E 7F 06 02 43 05 01 7F"}) {
        const Bytes b = hexBytes(dropped);
        io.recvSysExMessage(b.data(), static_cast<std::uint8_t>(b.size()), 0);
    }
    EXPECT_EQ(calls, 0);
    // A short reply must not use up the block, or the whole reply that follows would find nobody.
    EXPECT_TRUE(io.hasOnIdentifyReplyReceived());
    in(hexBytes("F0 7E 7F 06 02 43 05 01 7F 00 01 00 00 00 F7"), synth);
    in(hexBytes("F0 7E 7F 06 02 43 05 01 7F 00 01 00 00 00 F7"), synth);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manufacturer, 0x43);
    // Two 7-bit bytes, the low one first: 05 01 is 5 + 1 * 128 = 0x85, and 7F 00 is 0x7F.
    EXPECT_EQ(family, 0x85);
    EXPECT_EQ(member, 0x7F);
    EXPECT_EQ(port, 1);  // the hub's source port of the second device
}

TEST_F(SysExIOTest, ModelNameReplyOfTheWrongLengthIsIgnored) {
    NoteweaveMIDISysExIO io(hub);
    std::vector<std::string> names;
    io.setOnModelNameReplyReceived([&](const std::string& s) { names.push_back(s); });
    // "PSR" packs to 4 bytes: n = 4, a whole reply is n + 9 = 13 bytes.
    const Bytes good = hexBytes("F0 43 50 00 00 07 02 04 00 50 53 52 F7");
    // Both wrong replies keep the length field at 4. This one loses a data byte and has 12 bytes;
    // the longer one gains a 00 before its F7 and has 14.
    Bytes shorter(good.begin(), good.end() - 2);
    shorter.push_back(0xF7);
    Bytes longer = good;
    longer.insert(longer.end() - 1, 0x00);
    for (const Bytes& b : {shorter, longer}) io.recvSysExMessage(b.data(), static_cast<std::uint8_t>(b.size()), 0);
    EXPECT_TRUE(names.empty());
    // A reply of the wrong length leaves the block waiting; the good one below calls it and uses
    // it up.
    EXPECT_TRUE(io.hasOnModelNameReplyReceived());
    io.recvSysExMessage(good.data(), static_cast<std::uint8_t>(good.size()), 0);
    EXPECT_EQ(names, std::vector<std::string>{"PSR"});
    EXPECT_FALSE(io.hasOnModelNameReplyReceived());
}

TEST_F(SysExIOTest, IdentityRequestGoesToEachLocalDestinationOnly) {
    twoDevices();
    withNetworkSession();
    // Two devices and the session. Without this check an empty network list could simply mean that
    // the session never became a port.
    ASSERT_EQ(hub.numberOfDestinationPorts(), 3);
    NoteweaveMIDISysExIO io(hub);
    io.sendIdentityRequestToLocalPort();
    const std::vector<Bytes> once = {hexBytes("F0 7E 7F 06 01 F7")};
    EXPECT_EQ(sentTo(keys), once);
    EXPECT_EQ(sentTo(synth), once);
    EXPECT_TRUE(networkSent().empty());
    io.sendIdentityRequestToNetworkPort();
    EXPECT_EQ(networkSent(), once);
    // Read again after the network request: still a single message, so that request did not reach
    // the local devices.
    EXPECT_EQ(sentTo(keys), once);
}

TEST_F(SysExIOTest, IdentityRequestWithOnlyANetworkPortSendsNothing) {
    withNetworkSession();
    ASSERT_EQ(hub.numberOfDestinationPorts(), 1);
    NoteweaveMIDISysExIO io(hub);
    const std::uint64_t accepted = testing::testEngine().fileTransferAccepted();
    io.sendIdentityRequestToLocalPort();
    EXPECT_TRUE(networkSent().empty());
    EXPECT_EQ(testing::testEngine().fileTransferAccepted(), accepted);  // nothing even queued
}

TEST_F(SysExIOTest, ModeOffSendsTheCancelThenModeOffInPortOrder) {
    twoDevices();
    withNetworkSession();
    // The cancel goes to the file sender's port alone, and port 1 is Synth. Keys therefore gets
    // the mode-off by itself.
    fileSender->setBasePortNo(1);
    NoteweaveMIDISysExIO io(hub);
    io.sendModeOffWithTimeout(true, true);
    EXPECT_EQ(sentTo(keys), std::vector<Bytes>{hexBytes("F0 43 50 00 00 01 00 00 F7")});
    // The order counts as well: the flow cancel has to arrive before the mode-off on the port
    // where a transfer may be running.
    EXPECT_EQ(sentTo(synth), (std::vector<Bytes>{hexBytes("F0 43 50 00 03 04 F7"), hexBytes("F0 43 50 00 00 01 00 00 F7")}));
    EXPECT_TRUE(networkSent().empty());
}

TEST_F(SysExIOTest, ModeOffWatchReportsOnceEitherWay) {
    twoDevices();
    NoteweaveMIDISysExIO io(hub);
    std::vector<int> results;
    // No reply: 1 once the clock passes 1.0 s, not before.
    io.setOnModeOffReplyReceived([&](int r) { results.push_back(r); });
    io.sendModeOffWithTimeout(true);
    advance(0.95);
    // At 0.95 s the watch is still open; the next step takes the clock to 1.05 s, past its limit.
    EXPECT_TRUE(results.empty());
    advance(0.1);
    EXPECT_EQ(results, std::vector<int>{1});
    // A reply at 0.5 s: 0, and nothing later.
    results.clear();
    // Set again because the time-out above has used up the first block.
    io.setOnModeOffReplyReceived([&](int r) { results.push_back(r); });
    io.sendModeOffWithTimeout(true);
    advance(0.5);
    in(hexBytes("F0 43 50 00 00 01 02 00 F7"), keys);
    // Runs well past the 1.0 s limit, so a watch that outlived the reply would add a 1 to the
    // results.
    advance(2.0);
    EXPECT_EQ(results, std::vector<int>{0});
    // The reply also gives up the timer, and none is left behind.
    EXPECT_EQ(io.theTimer_modeOffReply(), nullptr);
}

TEST_F(SysExIOTest, ASecondWatchReplacesTheFirst) {
    // No device is connected here: the watch runs on the clock whether or not the message has
    // anywhere to go.
    NoteweaveMIDISysExIO io(hub);
    std::vector<double> at;
    io.setOnModeOffReplyReceived([&](int) { at.push_back(clock.now()); });
    const double start = clock.now();
    io.sendModeOffWithTimeout(true);
    advance(0.6);
    io.sendModeOffWithTimeout(true);
    advance(3.0);
    ASSERT_EQ(at.size(), 1u);
    // The second watch starts at 0.6 s and ends 1.0 s later, at 1.6 s. Had the first one survived,
    // a call would have come at 1.0 s. The small margin allows for rounding in the clock's added
    // steps.
    EXPECT_GE(at[0] - start, 1.6 - 1e-6);
}

TEST_F(SysExIOTest, AModeOffReplyWithoutABlockGoesToTheFileReceiver) {
    twoDevices();
    // Stands in for the file receiver and copies what it is given, so the list stays valid after
    // the call.
    struct Receiver : midi::MidiRcvOxaDataDelegate {
        std::vector<Bytes> got;
        void notificationMidiRcvOxaDt(const std::uint8_t* b, std::uint16_t n) override { got.emplace_back(b, b + n); }
    } receiver;
    hub.setMRcvOxaDtDelegate(&receiver);
    NoteweaveMIDISysExIO io(hub);
    in(hexBytes("F0 43 50 00 00 01 02 00 F7"), keys);
    in(hexBytes("F0 7E 7F 06 02 43 05 01 7F 00 01 00 00 00 F7"), keys);  // claimed, no block: dropped
    // The receiver is a local object, so the hub must let go of it before the test ends.
    hub.setMRcvOxaDtDelegate(nullptr);
    EXPECT_EQ(receiver.got, std::vector<Bytes>{hexBytes("F0 43 50 00 00 01 02 00 F7")});
}

}  // namespace
}  // namespace nw::instrument::oxa
