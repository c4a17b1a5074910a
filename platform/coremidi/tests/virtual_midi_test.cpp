// The CoreMIDI layer on the virtual system: enumeration, properties, input
// with connection context, output capture, notices, packet lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/coremidi/CoreMidi.h"
#include "platform/coremidi/NetworkSession.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::coremidi {
namespace {

// Builds a device with one entity and numbered endpoints: "Pads" with two sources has "Pads In 0"
// and "Pads In 1". A null manufacturer leaves the field unset, which is different from an empty
// name.
DeviceSpec device(const std::string& name, const char* manufacturer, int sources, int destinations) {
    DeviceSpec d{name, manufacturer ? std::optional<std::string>(manufacturer) : std::nullopt, 0, {}};
    EntitySpec e{name + " Port", {}, {}};
    for (int i = 0; i < sources; ++i) e.sources.push_back({"in", name + " In " + std::to_string(i), false, -1});
    for (int i = 0; i < destinations; ++i) e.destinations.push_back({"out", name + " Out " + std::to_string(i), false, -1});
    d.entities.push_back(e);
    return d;
}

TEST(VirtualMidi, EnumeratesDevicesEndpointsAndProperties) {
    VirtualMidi& v = VirtualMidi::install();
    const auto a = v.addDevice(device("Keys", "Acme", 1, 1));
    const auto b = v.addDevice(device("Pads", nullptr, 2, 0));
    ASSERT_EQ(MIDIGetNumberOfDevices(), 2u);
    EXPECT_EQ(MIDIGetDevice(1), b);
    // Sources are counted over all devices: one from "Keys" and two from "Pads".
    EXPECT_EQ(MIDIGetNumberOfSources(), 3u);
    EXPECT_EQ(MIDIGetNumberOfDestinations(), 1u);
    // The index runs through the devices in the order they were added: 0 is "Keys In 0", 1 is
    // "Pads In 0", 2 is "Pads In 1".
    EXPECT_EQ(MIDIGetSource(1), v.source(b, 0, 0));
    // An index past the end gives 0, the null object, not an error code.
    EXPECT_EQ(MIDIGetSource(9), 0u);

    std::string s;
    ASSERT_EQ(MIDIObjectGetStringProperty(MIDIGetSource(2), kMIDIPropertyDisplayName, &s), noErr);
    EXPECT_EQ(s, "Pads In 1");
    EXPECT_EQ(MIDIObjectGetStringProperty(a, kMIDIPropertyManufacturer, &s), noErr);
    EXPECT_EQ(s, "Acme");
    EXPECT_EQ(MIDIObjectGetStringProperty(b, kMIDIPropertyManufacturer, &s), kMIDIUnknownProperty);

    MIDIEntityRef e = 0;
    MIDIDeviceRef d = 0;
    ASSERT_EQ(MIDIEndpointGetEntity(MIDIGetDestination(0), &e), noErr);
    ASSERT_EQ(MIDIEntityGetDevice(e, &d), noErr);
    EXPECT_EQ(d, a);
    std::int32_t id = 0;
    EXPECT_EQ(MIDIObjectGetIntegerProperty(a, kMIDIPropertyUniqueID, &id), noErr);
    EXPECT_NE(id, 0);
}

TEST(VirtualMidi, InputReachesConnectedPortsWithTheirContextAndRefusedSourcesStayUnconnected) {
    VirtualMidi& v = VirtualMidi::install();
    DeviceSpec spec = device("Keys", "Acme", 2, 0);
    // Set on the spec before the device is added; the second source is then listed like the first
    // but turns connections down.
    spec.entities[0].sources[1].refusesConnection = true;
    const auto dev = v.addDevice(spec);
    MIDIClientRef client = 0;
    ASSERT_EQ(MIDIClientCreate("client", nullptr, &client), noErr);
    std::vector<std::pair<std::intptr_t, std::vector<std::uint8_t>>> got;
    MIDIPortRef in = 0;
    ASSERT_EQ(MIDIInputPortCreate(client, "in", [&](const MIDIPacketList* list, void* refCon) {
        const MIDIPacket* p = &list->packet[0];
        // Packets differ in length, so the next one is found through MIDIPacketNext() and not by
        // indexing the array.
        for (std::uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p))
            got.emplace_back(reinterpret_cast<std::intptr_t>(refCon), std::vector<std::uint8_t>(p->data, p->data + p->length));
    }, &in), noErr);
    // The numbers 7 and 8 are only markers passed as context. Getting 7 back below shows which
    // connection delivered the packet.
    EXPECT_EQ(MIDIPortConnectSource(in, v.source(dev, 0, 0), reinterpret_cast<void*>(7)), noErr);
    EXPECT_EQ(MIDIPortConnectSource(in, v.source(dev, 0, 1), reinterpret_cast<void*>(8)), kMIDINoConnection);
    v.inject(v.source(dev, 0, 0), {0x90, 0x3C, 0x64});
    v.inject(v.source(dev, 0, 1), {0x90, 0x3D, 0x64});
    // Two injections but one delivery: the refused source reaches no port. The check follows
    // directly, as inject() delivers before it returns.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 7);
    EXPECT_EQ(got[0].second, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64}));
}

TEST(VirtualMidi, SendIsCapturedAndOnlyScriptedChangesPostNotices) {
    VirtualMidi& v = VirtualMidi::install();
    const auto dev = v.addDevice(device("Synth", "Acme", 0, 1));
    std::vector<int> notices;
    MIDIClientRef client = 0;
    ASSERT_EQ(MIDIClientCreate("c", [&](const MIDINotification& n) { notices.push_back(n.messageID); }, &client), noErr);
    MIDIPortRef out = 0;
    ASSERT_EQ(MIDIOutputPortCreate(client, "out", &out), noErr);
    std::uint8_t buf[1024];
    auto* list = reinterpret_cast<MIDIPacketList*>(buf);
    MIDIPacket* p = MIDIPacketListInit(list);
    const std::uint8_t note[] = {0x90, 0x3C, 0x64};
    // The returned position is where the next packet goes, so it must be passed to the following
    // call.
    p = MIDIPacketListAdd(list, sizeof buf, p, 0, 3, note);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(MIDIPacketListAdd(list, sizeof buf, p, 0, 3, note), nullptr);
    EXPECT_EQ(MIDISend(out, v.destination(dev), list), noErr);
    // The capture counts packets, not sends: one list with two notes gives two entries.
    EXPECT_EQ(v.sent(v.destination(dev)).size(), 2u);

    const auto other = v.plugDevice(device("New", "Acme", 1, 1));
    EXPECT_EQ(notices, (std::vector<int>{kMIDIMsgObjectAdded, kMIDIMsgSetupChanged}));
    EXPECT_EQ(MIDISetupRemoveDevice(other), noErr);
    EXPECT_EQ(MIDIRestart(), noErr);
    // Still the two notices from plugging in. Removing a device through the API and restarting
    // post none, so a program does not hear of its own request here.
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_FALSE(v.hasDevice(other));
    EXPECT_EQ(v.restartCount(), 1);
    v.unplugDevice(dev);
    // The ids as numbers: 2 is added, 1 is setup changed, 3 is removed. Only plugDevice() and
    // unplugDevice() contributed.
    EXPECT_EQ(notices, (std::vector<int>{2, 1, 3, 1}));
}

TEST(PacketList, RefusesWhatDoesNotFit) {
    std::uint8_t buf[64];
    auto* list = reinterpret_cast<MIDIPacketList*>(buf);
    MIDIPacket* p = MIDIPacketListInit(list);
    // The buffer has 64 bytes, of which the 4-byte packet count and the 8-byte time stamp leave at
    // most 52, too few for 60 bytes of data.
    std::vector<std::uint8_t> big(60, 0x01);
    EXPECT_EQ(MIDIPacketListAdd(list, sizeof buf, p, 0, big.size(), big.data()), nullptr);
    // A refused packet must leave the count alone, so the list is still valid and can be sent or
    // filled further.
    EXPECT_EQ(list->numPackets, 0u);
}

TEST(NetworkSession, HasTheHostNameNoEndpointsAndRefusesUnlessTheVirtualSystemAccepts) {
    VirtualMidi& v = VirtualMidi::install();
    auto& s = MIDINetworkSession::defaultSession();
    EXPECT_FALSE(s.networkName().empty());
    auto c = std::make_shared<MIDINetworkConnection>(MIDINetworkConnection{{"h", "10.0.0.2", 5004}});
    // The same connection is refused here and accepted after the switch is set, so the switch
    // makes the difference.
    EXPECT_FALSE(s.addConnection(c));
    EXPECT_TRUE(s.connections().empty());
    v.setNetworkSessionAcceptsConnections(true);
    EXPECT_TRUE(s.addConnection(c));
    // The session is shared by the whole process, so the connection is removed again and does not
    // stay for later tests.
    EXPECT_TRUE(s.removeConnection(c));
    EXPECT_EQ(s.sourceEndpoint(), 0u);
}

}  // namespace
}  // namespace nw::coremidi
