// Discovery on the manual clock: the identity requests of a connection
// change, the routes a reply sets or clears, and a send without a route.
#include <gtest/gtest.h>

#include <algorithm>

#include "instrument/oxa/testing/EngineDrain.h"
#include "instrument/oxa/testing/OxaHub.h"
#include "instrument/sender/OXAFileSender.h"
#include "platform/testing/Bytes.h"

namespace nw::instrument {
namespace {

using nw::testing::Bytes;
using nw::testing::hexBytes;

class DiscoveryTest : public oxa::testing::OxaHubTest {
protected:
    DiscoveryTest() {
        keys = midi.addDevice(oxa::testing::makeDevice("Keys", 1, 1));
        synth = midi.addDevice(oxa::testing::makeDevice("Synth", 1, 1));
        hub.resetupMidiPorts();
    }
    ~DiscoveryTest() override {
        // The sender lives for the run: the next test starts with no instrument known on either route.
        sender.disconnectedDeviceWithRoute(OXAFileSender::kRouteCable);
        sender.disconnectedDeviceWithRoute(OXAFileSender::kRouteNetwork);
    }
    std::size_t identityRequests(coremidi::MIDIDeviceRef d) {
        EXPECT_TRUE(oxa::testing::engineSettled());  // the requests leave through the engine's render cycle
        const auto sent = midi.sent(midi.destination(d));
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), hexBytes("F0 7E 7F 06 01 F7")));
    }
    // An identity reply from `d` with this family and member (7-bit pairs, low first).
    void reply(coremidi::MIDIDeviceRef d, const char* familyMember) {
        midi.inject(midi.source(d), hexBytes(std::string("F0 7E 7F 06 02 43 ") + familyMember + " 00 01 00 00 F7"));
        advance(0.05);
    }

    OXAFileSender& sender = OXAFileSender::instance();
    coremidi::MIDIDeviceRef keys = 0, synth = 0;
};

TEST_F(DiscoveryTest, SixRequestsPerLocalDestinationThenNone) {
    sender.connectedDeviceWithRoute(OXAFileSender::kRouteCable);
    const double start = clock.now();
    struct Step {
        double at;
        std::size_t requests;
    };
    for (const Step s : {Step{0.45, 0}, {0.5, 1}, {1.0, 2}, {1.5, 3}, {2.0, 4}, {2.5, 5}, {3.0, 6}, {3.5, 6}, {6.0, 6}}) {
        advance(start + s.at + 0.02 - clock.now(), 0.05);  // just past each tick
        EXPECT_EQ(identityRequests(keys), s.requests) << s.at;
        EXPECT_EQ(identityRequests(synth), s.requests) << s.at;
    }
    EXPECT_EQ(sender.connectType(), 0);
    EXPECT_EQ(sender.devFamilyCode(), -1);
}

TEST_F(DiscoveryTest, AReplySetsOrClearsTheBitOfItsRoute) {
    sender.connectedDeviceWithRoute(OXAFileSender::kRouteCable);
    advance(0.52);
    ASSERT_EQ(identityRequests(keys), 1u);
    reply(synth, "05 01 7F 00");  // the accepted model
    EXPECT_EQ(sender.connectType(), OXAFileSender::kConnectCable);
    EXPECT_EQ(sender.devFamilyCode(), 0x85);
    EXPECT_EQ(sender.basePortNo(), hub.basePortOfDestinationFromSourcePort(1));
    advance(3.0);
    EXPECT_EQ(identityRequests(keys), 1u) << "the reply ended the discovery";

    // Another model answers the next discovery: the cable route is gone.
    sender.connectedDeviceWithRoute(OXAFileSender::kRouteCable);
    advance(0.52);
    sender.connectedDeviceWithRoute(OXAFileSender::kRouteNetwork);  // clears nothing of the cable
    sender.connectedDeviceWithRoute(OXAFileSender::kRouteCable);
    advance(0.52);
    reply(keys, "06 01 7F 00");
    EXPECT_EQ(sender.connectType(), 0);
    EXPECT_EQ(sender.devFamilyCode(), 0x86);
    std::vector<std::int32_t> codes;
    EXPECT_FALSE(sender.sendSmfData(Bytes(20, 1), "A.mid", [&](std::int32_t c) { codes.push_back(c); }));
    EXPECT_EQ(codes, std::vector<std::int32_t>{-1});
    EXPECT_FALSE(sender.isTransmitting());
}

}  // namespace
}  // namespace nw::instrument
