// The default network session over a scripted transport (no sockets): what it
// asks of the transport, the "Network" device and its notices, sends to the
// connection, input from it, and the refusals.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/coremidi/CoreMidi.h"
#include "platform/coremidi/NetworkSession.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::coremidi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stands in for the network: each request but send() is kept as a line of text in `calls`,
// payloads go to `sent`, and two flags decide the answers. Tests play the remote side by calling
// `events` directly.
struct ScriptedTransport : NetworkSessionDriver {
    bool listen(const std::string& name, std::uint16_t port, NetworkSessionEvents* e, std::string& whyNot) override {
        // Recorded before the outcome is decided, so a refused attempt to listen appears in
        // `calls` as well.
        calls.push_back("listen " + name + " " + std::to_string(port));
        events = e;
        if (portsTaken) whyNot = "Address already in use";
        return !portsTaken;
    }
    void stopListening() override {
        calls.push_back("stop");
        // After a stop there is no one to report to; invite() checks for this before it uses the
        // pointer.
        events = nullptr;
    }
    bool invite(const std::string& address, std::uint16_t port) override {
        calls.push_back("invite " + address + " " + std::to_string(port));
        // The report arrives inside invite(), before it returns, so the session hears of the peer
        // while addConnection() is still running. It must not end up with two entries for one
        // peer.
        if (answers && events != nullptr) events->networkPeerConnected(address, port);  // as the stack reports it
        return answers;
    }
    void end() override { calls.push_back("end"); }
    bool send(const std::uint8_t* b, std::size_t n) override {
        sent.emplace_back(b, b + n);
        return true;
    }
    std::vector<std::string> calls;
    std::vector<Bytes> sent;
    NetworkSessionEvents* events = nullptr;
    bool portsTaken = false;
    bool answers = true;
};

class NetworkSessionOverTransport : public ::testing::Test {
protected:
    void SetUp() override {
        // A virtual system is installed first, so each test starts without the devices and clients
        // of the one before it.
        VirtualMidi::install();
        installNetworkSessionDriver(transport);
        ASSERT_EQ(MIDIClientCreate("t", [this](const MIDINotification& n) {
                      std::lock_guard lock(mutex);
                      notices.push_back(n);
                  }, &client), noErr);
        // Without this policy a peer that invites us might not become a connection, which a later
        // test relies on.
        session.setConnectionPolicy(MIDINetworkConnectionPolicy_Anyone);
    }
    void TearDown() override {
        // The session is one object for the whole process, so it is switched off here or its state
        // would reach the next test. This comes before the driver is taken away, so the scripted
        // transport is still there to be stopped.
        session.setEnabled(false);
        installNetworkSessionDriver(nullptr);
        MIDIClientDispose(client);
    }
    std::vector<MIDINotificationMessageID> noticeIds() {
        // The notice callback fills the vector under the same mutex; the ids are copied out so
        // that callers compare without holding it.
        std::lock_guard lock(mutex);
        std::vector<MIDINotificationMessageID> ids;
        for (const auto& n : notices) ids.push_back(n.messageID);
        return ids;
    }
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    MIDINetworkSession& session = MIDINetworkSession::defaultSession();
    MIDIClientRef client = 0;
    std::mutex mutex;
    std::vector<MIDINotification> notices;
};

std::string stringProperty(MIDIObjectRef o, const char* p) {
    std::string s;
    // A failed query gives a visible text and not an empty string, so a missing property shows up
    // as such in a failed comparison.
    return MIDIObjectGetStringProperty(o, p, &s) == noErr ? s : "(none)";
}

TEST_F(NetworkSessionOverTransport, EnablingListensAndListsTheNetworkDeviceWithNotices) {
    session.setEnabled(true);
    EXPECT_EQ(transport->calls, (std::vector<std::string>{"listen " + session.networkName() + " 5004"}));
    // Listing the device gives one object notice and one setup change, although a device, an
    // entity and two endpoints appear together.
    ASSERT_EQ(noticeIds(), (std::vector{kMIDIMsgObjectAdded, kMIDIMsgSetupChanged}));
    const MIDIEndpointRef src = session.sourceEndpoint(), dst = session.destinationEndpoint();
    ASSERT_NE(src, 0u);
    ASSERT_NE(dst, 0u);
    ASSERT_EQ(MIDIGetNumberOfSources(), 1u);
    EXPECT_EQ(MIDIGetSource(0), src);
    ASSERT_EQ(MIDIGetNumberOfDestinations(), 1u);
    EXPECT_EQ(MIDIGetDestination(0), dst);
    EXPECT_EQ(stringProperty(src, kMIDIPropertyDisplayName), session.networkName());
    EXPECT_EQ(stringProperty(dst, kMIDIPropertyDisplayName), session.networkName());
    MIDIEntityRef entity = 0;
    MIDIDeviceRef device = 0;
    // Walks up from the endpoint to its entity and on to the device, which shows that the
    // endpoints hang on a real device and do not stand alone.
    ASSERT_EQ(MIDIEndpointGetEntity(src, &entity), noErr);
    ASSERT_EQ(MIDIEntityGetDevice(entity, &device), noErr);
    EXPECT_EQ(stringProperty(device, kMIDIPropertyName), "Network");
    EXPECT_EQ(MIDIDeviceGetNumberOfEntities(device), 1u);
    std::int32_t srcId = 0, dstId = 0;
    ASSERT_EQ(MIDIObjectGetIntegerProperty(src, kMIDIPropertyUniqueID, &srcId), noErr);
    ASSERT_EQ(MIDIObjectGetIntegerProperty(dst, kMIDIPropertyUniqueID, &dstId), noErr);
    EXPECT_NE(srcId, dstId);
    // A resync of the system's devices (the sequencer's topology) keeps it.
    VirtualMidi::current()->server().syncDevices({});
    // The sync was given an empty list, which removes devices a former sync had brought in. The
    // network device does not come from such lists and must stay.
    EXPECT_EQ(MIDIGetNumberOfSources(), 1u);

    session.setEnabled(false);
    EXPECT_EQ(transport->calls.back(), "stop");
    // The notices pile up over the test, so the list holds the pair from enabling followed by the
    // pair from disabling.
    EXPECT_EQ(noticeIds(), (std::vector{kMIDIMsgObjectAdded, kMIDIMsgSetupChanged, kMIDIMsgObjectRemoved,
                                        kMIDIMsgSetupChanged}));
    EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
    // The endpoints exist only while the session is listening; 0 stands for none.
    EXPECT_EQ(session.sourceEndpoint(), 0u);
    // Enabled again: the same unique ids.
    session.setEnabled(true);
    std::int32_t again = 0;
    ASSERT_EQ(MIDIObjectGetIntegerProperty(session.sourceEndpoint(), kMIDIPropertyUniqueID, &again), noErr);
    // The id must outlive switching off and on, so that a setting stored by unique id still finds
    // the endpoint.
    EXPECT_EQ(again, srcId);
}

TEST_F(NetworkSessionOverTransport, ConnectionCarriesMidiBothWaysOneAtATime) {
    session.setEnabled(true);
    MIDIPortRef out = 0, in = 0;
    ASSERT_EQ(MIDIOutputPortCreate(client, "out", &out), noErr);
    std::vector<std::pair<Bytes, MIDITimeStamp>> got;
    ASSERT_EQ(MIDIInputPortCreate(client, "in", [&](const MIDIPacketList* l, void* ref) {
                  // The context is the pointer given to MIDIPortConnectSource() below, handed back
                  // unchanged with each packet list.
                  EXPECT_EQ(ref, &got);
                  const MIDITimeStamp at = l->packet[0].timeStamp;  // packed: copied, not bound
                  got.emplace_back(Bytes(l->packet[0].data, l->packet[0].data + l->packet[0].length), at);
              }, &in), noErr);
    ASSERT_EQ(MIDIPortConnectSource(in, session.sourceEndpoint(), &got), noErr);
    std::uint8_t buf[64];
    auto* list = reinterpret_cast<MIDIPacketList*>(buf);
    const Bytes on{0x90, 0x3C, 0x64};
    MIDIPacketListAdd(list, sizeof buf, MIDIPacketListInit(list), 0, on.size(), on.data());
    // Sending with no peer is not an error: the caller gets noErr and the transport gets nothing.
    EXPECT_EQ(MIDISend(out, session.destinationEndpoint(), list), noErr);
    EXPECT_TRUE(transport->sent.empty());  // no connection: dropped

    auto c = std::make_shared<MIDINetworkConnection>(MIDINetworkConnection{{"peer", "127.0.0.1", 6000}});
    ASSERT_TRUE(session.addConnection(c));
    EXPECT_EQ(transport->calls.back(), "invite 127.0.0.1 6000");
    ASSERT_EQ(session.connections().size(), 1u);
    // Compares pointers: the entry is the object passed in, not a second one made from the report
    // the transport sends during invite().
    EXPECT_EQ(session.connections()[0], c);  // the stack's own connect report adds nothing
    auto second = std::make_shared<MIDINetworkConnection>(MIDINetworkConnection{{"other", "127.0.0.1", 6002}});
    // Only one connection is held at a time, so a second is refused while the first stands,
    // although the transport would have answered.
    EXPECT_FALSE(session.addConnection(second));
    EXPECT_EQ(MIDISend(out, session.destinationEndpoint(), list), noErr);
    // Holds just the send made after connecting, so the earlier one was dropped and not queued.
    // The payload is the bare MIDI bytes, without the packet's time and length.
    EXPECT_EQ(transport->sent, (std::vector<Bytes>{on}));

    const Bytes note{0x91, 0x3E, 0x40};
    // Received bytes come without a time, so the session stamps them with the host time of
    // arrival, which cannot be earlier than this reading.
    const MIDITimeStamp before = MIDIGetCurrentHostTime();
    transport->events->networkReceived(note.data(), note.size());
    // Input is passed on within the networkReceived() call, so the packet can be checked at once
    // without waiting.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, note);
    EXPECT_GE(got[0].second, before);

    EXPECT_TRUE(session.removeConnection(c));
    EXPECT_EQ(transport->calls.back(), "end");
    EXPECT_TRUE(session.connections().empty());
    // The connection is already gone, so removing it again reports false.
    EXPECT_FALSE(session.removeConnection(c));
}

TEST_F(NetworkSessionOverTransport, PeersThatInviteUsAndRefusals) {
    session.setEnabled(true);
    // A peer's invitation answered: with the policy "anyone" it becomes the connection.
    transport->events->networkPeerConnected("127.0.0.1", 7000);
    // No addConnection() was called: the transport's report alone created this entry, with the
    // peer's address and port.
    ASSERT_EQ(session.connections().size(), 1u);
    EXPECT_EQ(session.connections()[0]->host.address, "127.0.0.1");
    EXPECT_EQ(session.connections()[0]->host.port, 7000u);
    transport->events->networkPeerDisconnected();  // it said goodbye or fell silent
    // The report of a lost peer clears the entry by itself, so a new peer can take its place.
    EXPECT_TRUE(session.connections().empty());

    transport->answers = false;
    auto c = std::make_shared<MIDINetworkConnection>(MIDINetworkConnection{{"h", "127.0.0.1", 6000}});
    // The transport refuses the invitation, so addConnection() reports false and leaves no entry
    // behind.
    EXPECT_FALSE(session.addConnection(c));
    EXPECT_TRUE(session.connections().empty());

    // Ports taken: no listening, no device, every connection refused, and the log says why.
    session.setEnabled(false);
    // Changed while the session is off, since listen() is asked only when it is enabled.
    transport->portsTaken = true;
    transport->answers = true;
    std::vector<std::string> logged;
    setLogHandler([&](const std::string& m) { logged.push_back(m); });
    session.setEnabled(true);
    setLogHandler(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    // The line must name both the port and the reason that listen() put into `whyNot`.
    EXPECT_NE(logged[0].find("5004"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("Address already in use"), std::string::npos) << logged[0];
    EXPECT_EQ(session.sourceEndpoint(), 0u);
    EXPECT_FALSE(session.addConnection(c));
    EXPECT_EQ(transport->calls.back(), "listen " + session.networkName() + " 5004");

    // The virtual system's accept switch: no transport, no endpoints, no notices.
    session.setEnabled(false);
    // The transport would now accept everything, so the empty call list below is due to the accept
    // switch and not to a refusal.
    transport->portsTaken = false;
    // Cleared after the session was switched off, so that calls made by that step are not mistaken
    // for calls of the next one.
    transport->calls.clear();
    notices.clear();
    VirtualMidi::current()->setNetworkSessionAcceptsConnections(true);
    session.setEnabled(true);
    EXPECT_TRUE(session.addConnection(c));
    EXPECT_TRUE(transport->calls.empty());
    EXPECT_TRUE(noticeIds().empty());
    EXPECT_EQ(session.sourceEndpoint(), 0u);
    EXPECT_TRUE(session.removeConnection(c));
}

}  // namespace
}  // namespace nw::coremidi
