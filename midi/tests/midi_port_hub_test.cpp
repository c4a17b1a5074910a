// The port hub over the virtual MIDI system: numbering and names, the note-off
// clean-up of removeAllSession, the maker's devices on setup changes, active
// sensing on the test clock, and the network port in the RTP transport's place.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "midi/MidiMessageCollector.h"
#include "midi/MidiPort.h"
#include "support/HubFixture.h"

namespace nw::midi {
namespace {

using testing::Bytes;
using testing::HubTest;
using testing::makeDevice;

// Port numbers count the sources that were connected, not those a device has. Keys offers In 0 and
// In 1, but In 0 refuses, so In 1 becomes port 0 and Pads In 0 becomes port 1. An index past the
// end gives nullopt for a name and -1 for a device id.
TEST_F(HubTest, RefusedSourceIsLeftOutAndNamesAreDisplayNames) {
    auto a = makeDevice("Keys", 2, 1);
    a.entities[0].sources[0].refusesConnection = true;
    midi.addDevice(a);
    const auto b = midi.addDevice(makeDevice("Pads", 1, 1));
    MidiPort hub;
    ASSERT_EQ(hub.numberOfSourcePorts(), 2);
    EXPECT_EQ(hub.nameOfSourcePort(0), "Keys In 1");
    EXPECT_EQ(hub.nameOfSourcePort(1), "Pads In 0");
    EXPECT_EQ(hub.nameOfSourcePort(2), std::nullopt);
    ASSERT_EQ(hub.numberOfDestinationPorts(), 2);
    EXPECT_EQ(hub.nameOfDestinationPort(1), "Pads Out 0");
    // The base port is where a device's destinations begin in the hub's list. Source port 1
    // belongs to Pads, and the one destination of Keys takes number 0, so the answer is 1.
    EXPECT_EQ(hub.basePortOfDestinationFromSourcePort(1), 1);
    EXPECT_EQ(hub.basePortOfSourcePort(0), -1);  // Keys' first source is the refused one
    EXPECT_FALSE(hub.isNetworkSourcePort(0));
    EXPECT_FALSE(hub.isNetworkDestinationPort(0));
    EXPECT_EQ(hub.endpointOfDestinationPort(1), midi.destination(b));
    EXPECT_NE(hub.deviceIdOfSourcePort(1), -1);
    EXPECT_EQ(hub.deviceIdOfSourcePort(5), -1);
}

TEST_F(HubTest, DestinationWithoutReadableDisplayNameHasNoName) {
    auto d = makeDevice("Box", 0, 1);
    // Without its display name the endpoint is still added. The hub passes the gap on as nullopt
    // and does not make up a name.
    d.entities[0].destinations[0].displayName.reset();
    midi.addDevice(d);
    MidiPort hub;
    EXPECT_EQ(hub.nameOfDestinationPort(0), std::nullopt);
}

TEST_F(HubTest, RemoveAllSessionSwitchesHeldNotesOffThenReportsNetworkChange) {
    const auto synth = midi.addDevice(makeDevice("Synth", 0, 1));
    midi.addDevice(makeDevice("Other", 0, 1));
    MidiPort hub;
    // off2 is a note-on status with velocity 0, which MIDI reads as a note-off. The hub has to
    // count it down: taken as a second note-on, it would leave two more notes to switch off and
    // make 9 messages instead of 7.
    const Bytes on{0x90, 0x3C, 0x64}, on2{0x91, 0x40, 0x10}, off2{0x91, 0x40, 0x00}, stray{0x80, 0x3C, 0x00};
    // The stray note-off is still sent, as the first of five messages. If it took the counter to
    // -1, the two note-ons after it would bring it to just 1, and the clean-up would send one
    // note-off too few.
    hub.sendMidiMessage(stray.data(), 3, 0);  // no note held: the counter stays at 0
    hub.sendMidiMessage(on.data(), 3, 0);
    hub.sendMidiMessage(on.data(), 3, 0);
    hub.sendMidiMessage(on2.data(), 3, 0);
    hub.sendMidiMessage(off2.data(), 3, 0);  // matched: nothing left to switch off
    posted.clear();
    std::size_t sentWhenReported = 0;  // the note-offs go out before the report
    const int token = foundation::NotificationCenter::defaultCenter().addObserver(
        kMidiPortStatusChangeNotification,
        [&](const foundation::Notification&) { sentWhenReported = midi.sent(midi.destination(synth)).size(); });
    hub.disconnectAllNetworkPorts();
    // The observer holds references to locals of this test, while the center is shared by the
    // whole process. It is taken off before the first ASSERT, so that an early return cannot leave
    // it behind.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(sentWhenReported, 7u);
    const auto sent = midi.sent(midi.destination(synth));
    // Five messages sent above plus two note-offs from the clean-up. Note 0x3C was switched on
    // twice, so it is switched off twice.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[5], (Bytes{0x80, 0x3C, 0x00}));
    EXPECT_EQ(sent[6], (Bytes{0x80, 0x3C, 0x00}));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, kMidiPortStatusChangeNotification);
    EXPECT_EQ(posted[0].detail, kMidiPortConnectionTypeNetwork);
    // The first call has to empty the note log as well. Otherwise this one would repeat the two
    // note-offs and the count would reach 9.
    hub.disconnectAllNetworkPorts();  // nothing held any more
    EXPECT_EQ(midi.sent(midi.destination(synth)).size(), 7u);
}

TEST_F(HubTest, MakersDevicesLeaveOnRemovedThenSetupChangedAndAgainOnSetupChangedAlone) {
    const auto keep = midi.addDevice(makeDevice("Keys", 1, 1));
    MidiPort hub;
    const int restartsAtStart = midi.restartCount();
    EXPECT_EQ(restartsAtStart, 1);  // start-up removes the maker's devices once
    // Plugged in while the hub is running, the device is listed at once, beside Keys. The notices
    // posted further down are what take it out again.
    const auto zelvar = midi.plugDevice(makeDevice("Zelvar Piano", 1, 1, "Zelvar"));
    EXPECT_EQ(hub.numberOfSourcePorts(), 2);
    // Drops what plugging in has posted, so that the counts below, 1 and then 2, come from the
    // notices alone.
    posted.clear();

    midi.postNotice(coremidi::kMIDIMsgObjectRemoved);
    midi.postNotice(coremidi::kMIDIMsgSetupChanged);
    EXPECT_FALSE(midi.hasDevice(zelvar));
    EXPECT_TRUE(midi.hasDevice(keep));
    EXPECT_EQ(midi.restartCount(), restartsAtStart + 1);
    auto changes = postedNamed(kMidiPortStatusChangeNotification);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].detail, kMidiPortConnectionTypeCable);
    EXPECT_EQ(hub.numberOfSourcePorts(), 1);

    // No device of the maker is left by now, yet this notice alone causes another restart and
    // another status report. Keys has to survive this second pass too.
    midi.postNotice(coremidi::kMIDIMsgSetupChanged);
    EXPECT_EQ(midi.restartCount(), restartsAtStart + 2);
    EXPECT_EQ(postedNamed(kMidiPortStatusChangeNotification).size(), 2u);
    EXPECT_TRUE(midi.hasDevice(keep));
}

// The platform session's own refusal (it invites, so it binds ports) is in
// the network tests; here the transport and the virtual system's switch.
TEST_F(HubTest, RefusingTransportAndTheVirtualSystemsAcceptSwitch) {
    MidiPort hub;
    // A transport that refuses: the real one would send invitations to 10.0.0.9.
    MidiPort::setRtpMidiIOFactory([] { return std::make_unique<MidiIO>(); });
    // The last argument chooses the transport: 1 asks the factory for one, and 0 further down goes
    // through Core MIDI. The plain MidiIO made here turns the session down, and the hub passes
    // that on as false.
    EXPECT_FALSE(hub.connectNetworkPortWithAddress("10.0.0.9", 5004, 1));
    // The factory is static and outlives this hub. Left in place, it would also serve hubs of
    // tests that run later in the process.
    MidiPort::setRtpMidiIOFactory(nullptr);
    EXPECT_EQ(hub.numberOfSourcePorts(), 0);
    midi.setNetworkSessionAcceptsConnections(true);
    EXPECT_TRUE(hub.connectNetworkPortWithAddress("10.0.0.9", 5004, 0));
    EXPECT_EQ(hub.coreMidiIO().sessions(), 1);
    // One report over both attempts: the refused connection posted nothing, the accepted one
    // posted once.
    EXPECT_EQ(postedNamed(kMidiPortStatusChangeNotification).size(), 1u);
    hub.disconnectAllNetworkPorts();
    EXPECT_EQ(hub.coreMidiIO().sessions(), 0);
    EXPECT_EQ(hub.connectedHostIp(), "");
}

TEST_F(HubTest, ActiveSensingBeginsOnceAndTimesOutHalfASecondAfterTheLastByte) {
    const auto keys = midi.addDevice(makeDevice("Keys", 1, 0));
    MidiPort hub;
    const double start = clock.now();
    double last = start;
    // Bytes come 0.3 s apart, inside the 0.5 s limit, so each one renews the supervision before it
    // runs out. The last goes in at about 1.8 s and the loop ends at about 2.1 s, when the port
    // still counts as receiving.
    while (clock.now() - start < 2.0) {
        midi.inject(midi.source(keys), {0xFE});
        last = clock.now();
        advance(0.3);
    }
    EXPECT_TRUE(hub.isReceivingActiveSensWithSourcePort(0));
    EXPECT_TRUE(postedNamed(kMidiPortActiveSensTimedOutNotification).empty());
    advance(1.0);
    const auto begins = postedNamed(kMidiPortActiveSensBeginReceivingNotification);
    const auto ends = postedNamed(kMidiPortActiveSensTimedOutNotification);
    ASSERT_EQ(begins.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    // The detail carries the hub's source port number as text.
    EXPECT_EQ(ends[0].detail, "0");
    EXPECT_NEAR(ends[0].at - last, 0.5, 0.05);
    EXPECT_FALSE(hub.isReceivingActiveSensWithSourcePort(0));
}

TEST_F(HubTest, AnyMessageOfASupervisedPortMovesTheDeadline) {
    const auto keys = midi.addDevice(makeDevice("Keys", 1, 0));
    MidiPort hub;
    midi.inject(midi.source(keys), {0xFE});
    advance(0.4);
    // Sent at 0.4 s, the note moves the deadline from 0.5 s to about 0.9 s. If active sensing
    // bytes alone counted, the time-out would come 0.1 s after the note and miss the tolerance
    // below.
    midi.inject(midi.source(keys), {0x90, 0x3C, 0x64});
    const double last = clock.now();
    advance(1.0);
    const auto ends = postedNamed(kMidiPortActiveSensTimedOutNotification);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0].at - last, 0.5, 0.05);
}

TEST_F(HubTest, PlugChangeTimesOutSupervisedPortsAndLosesSysExInProgress) {
    const auto keys = midi.addDevice(makeDevice("Keys", 1, 0));
    struct Hub : MidiPort {
        MidiMessageCollector got;
        bool receiveSysEx(const std::uint8_t* b, std::uint16_t n, std::uint8_t p) override {
            return got.receiveSysEx(b, n, p);
        }
    } hub;
    // One packet starts active sensing and opens a SysEx without its closing 0xF7, so both the
    // timer and the parser hold state when the ports are rebuilt.
    midi.inject(midi.source(keys), {0xFE, 0xF0, 0x43, 0x10});
    posted.clear();
    midi.plugDevice(makeDevice("New", 1, 0));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, kMidiPortStatusChangeNotification);
    EXPECT_EQ(posted[1].name, kMidiPortActiveSensTimedOutNotification);
    // The rest of the SysEx arrives after the rebuild has dropped its beginning. It must not come
    // out as a message, neither joined to the old bytes nor by itself.
    midi.inject(midi.source(keys), {0x4C, 0xF7});
    EXPECT_TRUE(hub.got.messages.empty());
    // Goes well past the old deadline. The count stays at the one time-out the plug change posted,
    // so the old timer no longer reports.
    advance(1.0);
    EXPECT_EQ(postedNamed(kMidiPortActiveSensTimedOutNotification).size(), 1u);
}

// A firing already on its way to the hub when a plug change times the port
// out and fresh active sensing supervises it again: the stale firing must not
// time the port out a second time nor drop the new timer.
TEST_F(HubTest, AStaleFiringNeitherTimesOutAgainNorDropsTheNewerTimer) {
    const auto keys = midi.addDevice(makeDevice("Keys", 1, 0));
    struct Hub : MidiPort {
        std::function<void()> beforeFiring;
        void activeSensTimerWillFire(std::uint8_t) override {
            // The hook is taken out before it runs, so it works for the first firing alone. If it
            // stayed, the second firing would plug in another device and start active sensing yet
            // again, and the final time-out would not be reached.
            if (auto f = std::exchange(beforeFiring, nullptr)) f();
        }
    } hub;
    midi.inject(midi.source(keys), {0xFE});
    hub.beforeFiring = [&] {
        midi.plugDevice(makeDevice("New", 1, 0));
        midi.inject(midi.source(keys), {0xFE});
    };
    // The first timer is due at 0.5 s. The hook then has the plug change post time-out one and the
    // new 0xFE post begin two, with a fresh deadline at about 1.0 s. The old firing carries on
    // after that and must change nothing.
    advance(0.6);
    EXPECT_EQ(postedNamed(kMidiPortActiveSensTimedOutNotification).size(), 1u);
    EXPECT_EQ(postedNamed(kMidiPortActiveSensBeginReceivingNotification).size(), 2u);
    EXPECT_TRUE(hub.isReceivingActiveSensWithSourcePort(0));
    advance(1.0);
    EXPECT_EQ(postedNamed(kMidiPortActiveSensTimedOutNotification).size(), 2u);
    EXPECT_FALSE(hub.isReceivingActiveSensWithSourcePort(0));
}

TEST_F(HubTest, ResigningActiveEndsSessionsUnlessAutoDisconnectIsOff) {
    midi.setNetworkSessionAcceptsConnections(true);
    MidiPort hub;
    ASSERT_TRUE(hub.connectNetworkPortWithAddress("10.0.0.3", 5004, 0));
    hub.setEnableAutoDisconnectWhenAppResignActive(false);
    // The hub hears this through the default center, with no call from the test. Observers run
    // inside post, so the session count can be checked on the next line.
    foundation::NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification);
    EXPECT_EQ(hub.coreMidiIO().sessions(), 1);
    hub.setEnableAutoDisconnectWhenAppResignActive(true);
    foundation::NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification);
    EXPECT_EQ(hub.coreMidiIO().sessions(), 0);
    EXPECT_EQ(hub.connectedHostIp(), "");
}

TEST_F(HubTest, TheCompletionVariantConnectsOffTheMainThreadAndAnswersOnIt) {
    midi.setNetworkSessionAcceptsConnections(true);
    MidiPort hub;
    // Empty means no answer yet, which a plain bool could not tell from a refusal.
    std::optional<bool> answer;
    bool onMain = false;
    hub.connectNetworkPortWithAddressCompletion("10.0.0.4", 5004, 0, [&](bool ok) {
        answer = ok;
        onMain = dispatch::isMainThread();
    });
    // The answer is delivered through the main queue, and this thread has to run that queue
    // itself. Simply blocking here would keep the completion from ever being called.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return answer.has_value(); }, 10.0));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(hub.connectedHostIp(), "10.0.0.4");
}

TEST_F(HubTest, OwnVirtualEndpointsJoinThePortListsAtTheEnd) {
    midi.addDevice(makeDevice("Keys", 1, 1));
    MidiPort hub;
    hub.createVirtualDestinationEndpointWithName("Noteweave Out");
    hub.createVirtualSourceEndpointWithName("Noteweave In");
    // The own endpoints go behind those of the devices, so Keys keeps port 0 in both lists and the
    // new ones get 1. Disposing of them shrinks each list back to 1.
    ASSERT_EQ(hub.numberOfDestinationPorts(), 2);
    ASSERT_EQ(hub.numberOfSourcePorts(), 2);
    EXPECT_TRUE(hub.isVirtualDestinationPort(1));
    EXPECT_FALSE(hub.isVirtualDestinationPort(0));
    EXPECT_EQ(hub.nameOfDestinationPort(1), "Noteweave Out");
    EXPECT_TRUE(posted.empty());  // rebuilt without a status report
    hub.disposeVirtualDestinationEndpoint();
    hub.disposeVirtualSourceEndpoint();
    EXPECT_EQ(hub.numberOfDestinationPorts(), 1);
    EXPECT_EQ(hub.numberOfSourcePorts(), 1);
}

// A transport holding one session, in the RTP-MIDI transport's place.
class FakeSessionIO : public MidiIO {
public:
    // The hub owns the transport that the factory returns, so the test reaches it through this
    // pointer, which is good for as long as the hub keeps the object.
    static inline FakeSessionIO* last = nullptr;
    static inline int created = 0;
    FakeSessionIO() {
        last = this;
        ++created;
    }
    bool startSession(const std::string&, const std::string& a, std::uint64_t p) override {
        address = a;
        port = p;
        // Set before the delegate is told, because a delegate that asks for sources() or
        // destinations() during that call must already get 1. The other way round it would see a
        // transport without ports.
        hasSession = true;
        if (delegate()) delegate()->midiIONetworkStatusChanged(this);
        return true;
    }
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n, std::int32_t p) override {
        // Copies the bytes, since the pointer belongs to the caller, and keeps the port number as
        // the transport received it.
        sent.emplace_back(p, Bytes(b, b + n));
    }
    std::int32_t sources() const override { return hasSession ? 1 : 0; }
    std::int32_t destinations() const override { return hasSession ? 1 : 0; }
    // Hands bytes to the delegate as if they had come from the network. It needs a delegate, so
    // call it once a hub has taken over the transport.
    void input(const Bytes& b) { delegate()->midiIORecvMessage(this, b.data(), static_cast<std::uint16_t>(b.size()), 0, 0); }

    std::string address;
    std::uint64_t port = 0;
    bool hasSession = false;
    std::vector<std::pair<int, Bytes>> sent;
};

TEST_F(HubTest, NetworkPortComesAfterTheCoreMidiPorts) {
    midi.addDevice(makeDevice("A", 1, 1));
    midi.addDevice(makeDevice("B", 1, 1));
    MidiPort::setRtpMidiIOFactory([] { return std::make_unique<FakeSessionIO>(); });
    struct Hub : MidiPort {
        std::vector<int> notePorts;
        bool receiveNoteOnOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t port) override {
            notePorts.push_back(port);
            return true;
        }
    } hub;
    // Type 2 is turned down before the factory is asked, yet address and port are remembered as
    // the last ones requested.
    EXPECT_FALSE(hub.connectNetworkPortWithAddress("192.168.1.5", 5004, 2));
    EXPECT_EQ(FakeSessionIO::created, 0);
    EXPECT_EQ(hub.connectedHostIp(), "192.168.1.5");
    EXPECT_EQ(hub.connectedHostPort(), 5004u);
    ASSERT_TRUE(hub.connectNetworkPortWithAddress("192.168.1.6", 5006, 1));
    FakeSessionIO& rtp = *FakeSessionIO::last;
    EXPECT_EQ(rtp.address, "192.168.1.6");
    // Two Core MIDI sources take 0 and 1, so the network source is 2. It has no Core MIDI device
    // behind it, hence the device id -1 below.
    ASSERT_EQ(hub.numberOfSourcePorts(), 3);
    EXPECT_EQ(hub.nameOfSourcePort(2), kRtpMidiPortName);
    EXPECT_TRUE(hub.isNetworkSourcePort(2));
    EXPECT_EQ(hub.basePortOfSourcePort(2), 2);
    EXPECT_EQ(hub.basePortOfDestinationFromSourcePort(2), 2);
    EXPECT_EQ(hub.deviceIdOfSourcePort(2), -1);

    // The transport reports its own port 0, and the hub adds the two Core MIDI sources in front of
    // it. Both the note and the active sensing state therefore belong to port 2.
    rtp.input({0xFE, 0x90, 0x3C, 0x64});
    EXPECT_EQ(hub.notePorts, std::vector<int>{2});
    EXPECT_TRUE(hub.isReceivingActiveSensWithSourcePort(2));
    const Bytes cc{0xB0, 0x07, 0x64};
    // Port 1000 lies far beyond the last destination, 2, but the message still goes to the network
    // transport, as its port 0.
    hub.sendMidiMessage(cc.data(), 3, 1000);
    ASSERT_EQ(rtp.sent.size(), 1u);
    EXPECT_EQ(rtp.sent[0].first, 0);
    hub.sendMidiMessage(cc.data(), 3, -1);  // "no port" (a base port that was not found) reaches nobody
    EXPECT_EQ(rtp.sent.size(), 1u);
    MidiPort::setRtpMidiIOFactory(nullptr);
}

}  // namespace
}  // namespace nw::midi
