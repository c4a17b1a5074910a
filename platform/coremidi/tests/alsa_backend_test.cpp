// The ALSA backend's pieces, without /dev/snd: the MIDI event coder both ways,
// announcements as notices, the topology and its stable unique ids, and the
// fall-back to the virtual system.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/coremidi/AlsaAnnounce.h"
#include "platform/coremidi/AlsaEventCoder.h"
#include "platform/coremidi/AlsaTopology.h"
#include "platform/coremidi/Backend.h"
#include "platform/coremidi/CoreMidi.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::coremidi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Splits a byte stream into messages the simple way (statuses explicit or
// running), enough to compare what went in with what came out.
std::vector<Bytes> messages(const Bytes& in) {
    std::vector<Bytes> out;
    std::uint8_t running = 0;
    Bytes cur;
    // Gives the count of data bytes after a status: one for 0xC0 and 0xD0 whatever the channel,
    // two for the other channel messages. For 0x93 the mask leaves 0x90, so the answer is 2.
    auto need = [](std::uint8_t s) {
        const std::uint8_t k = s & 0xF0;
        return k == 0xC0 || k == 0xD0 ? 1u : 2u;
    };
    for (std::uint8_t b : in) {
        // Real-time bytes are taken first and touch neither `cur` nor `running`, because they may
        // sit inside another message. 90 3C F8 64 gives F8 first, then 90 3C 64.
        if (b >= 0xF8) {
            out.push_back({b});
        } else if (b == 0xF0) {
            cur = {b};
            // 0xF0 in `running` marks an open system exclusive, so the data bytes that follow are
            // collected without a length limit until 0xF7.
            running = 0xF0;
        } else if (b == 0xF7) {
            cur.push_back(b);
            out.push_back(cur);
            cur.clear();
            // A system exclusive ends running status: data bytes after it are ignored until the
            // next status byte.
            running = 0;
        } else if (b >= 0x80) {
            running = b;
            cur = {b};
        } else if (running == 0xF0) {
            cur.push_back(b);
        } else if (running != 0) {
            // `cur` is empty here only when the last message was complete, so the status is put
            // back in front. 90 3C 64 3E 64 becomes 90 3C 64 and 90 3E 64.
            if (cur.empty()) cur = {running};
            cur.push_back(b);
            // The added 1 is the status byte itself: a note is complete at three bytes, a program
            // change at two.
            if (cur.size() == need(running) + 1) {
                out.push_back(cur);
                cur.clear();
            }
        }
    }
    return out;
}

TEST(AlsaEventCoder, BytesToEventsToBytesKeepsEveryMessage) {
    // A fixed seed gives the same stream on every run, so a failing message index can be
    // reproduced.
    std::mt19937 rng(7);
    Bytes stream;
    for (int k = 0; k < 2000; ++k) {
        switch (rng() % 6) {
        case 0: stream.push_back(0xF8); break;
        case 1: stream.push_back(0xFE); break;
        case 2: {
            stream.push_back(0xF0);
            // Up to 199 data bytes, so a system exclusive can be longer than one 100-byte slice
            // below and reach the encoder over several calls.
            for (unsigned i = 0, n = rng() % 200; i < n; ++i) stream.push_back(rng() % 128);
            stream.push_back(0xF7);
            break;
        }
        default: {
            static const std::uint8_t kinds[] = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
            const std::uint8_t s = kinds[rng() % 7] | (rng() % 16);
            stream.push_back(s);
            // The status is pushed once and followed by one to three sets of data bytes, so the
            // encoder has to remember it for the later sets.
            const int repeats = 1 + rng() % 3;  // running status
            for (int r = 0; r < repeats; ++r) {
                stream.push_back(rng() % 128);
                if ((s & 0xF0) != 0xC0 && (s & 0xF0) != 0xD0) stream.push_back(rng() % 128);
            }
        }
        }
    }
    AlsaEventCoder encoder, decoder;
    ASSERT_TRUE(encoder.ok() && decoder.ok());
    Bytes back;
    // The slices cut the stream without regard to message borders. A note whose status is the last
    // byte of one slice is finished by the next call, so one encoder must serve the whole stream
    // and keep the partial message between calls.
    for (std::size_t at = 0; at < stream.size(); at += 100) {
        const std::size_t n = std::min<std::size_t>(100, stream.size() - at);
        for (AlsaEvent& e : encoder.encode(stream.data() + at, n)) {
            const Bytes b = decoder.decode(*e.fix());
            back.insert(back.end(), b.begin(), b.end());
        }
    }
    const auto want = messages(stream);
    const auto got = messages(back);
    // The counts are asserted first, since the loop below indexes `got` by the size of `want`.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "message " << i;
    // Each of the 2000 rounds adds at least one message, and running status adds more. The bound
    // keeps the comparison from passing on a nearly empty stream.
    EXPECT_GT(want.size(), 2000u);
    // Byte for byte, what comes back is those messages with every status written out.
    Bytes expanded;
    for (const Bytes& m : want) expanded.insert(expanded.end(), m.begin(), m.end());
    EXPECT_EQ(back, expanded);
}

TEST(AlsaEventCoder, NoteOnVelocityZeroAndClockComeOutAsSent) {
    AlsaEventCoder encoder, decoder;
    // A note on with velocity 0 acts as a note off for receivers, but the bytes must come back as
    // 90 3C 00 and not be rewritten to an 0x80 status.
    const Bytes in{0x90, 0x3C, 0x00, 0xF8};
    const auto events = encoder.encode(in.data(), in.size());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].ev.type, SND_SEQ_EVENT_CLOCK);
    // `events` is const, so a copy gives fix() an event it may change, as in the round trip above.
    auto e0 = events[0];
    EXPECT_EQ(decoder.decode(*e0.fix()), (Bytes{0x90, 0x3C, 0x00}));
}

snd_seq_event_t announce(int type, int client, int port = 0) {
    snd_seq_event_t ev;
    // Clears the whole event first, so the fields not set below are zero and not leftovers from
    // the stack.
    snd_seq_ev_clear(&ev);
    ev.type = static_cast<snd_seq_event_type_t>(type);
    ev.source = {SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE};
    // The address in the data names the client that came or went. The source set above is the
    // system's announce port and is the same for each announcement.
    ev.data.addr.client = static_cast<unsigned char>(client);
    ev.data.addr.port = static_cast<unsigned char>(port);
    return ev;
}

TEST(AlsaAnnounce, StartAndExitGiveAddedOrRemovedThenOneSetupChanged) {
    using N = std::vector<MIDINotificationMessageID>;
    // The driver's own clients. Their start and exit must give no notices, which the rows with 128
    // and 129 check.
    const std::vector<int> own{128, 129};
    // The order counts as well as the content: the object notice comes first, then a single setup
    // change.
    const N added{kMIDIMsgObjectAdded, kMIDIMsgSetupChanged}, removed{kMIDIMsgObjectRemoved, kMIDIMsgSetupChanged};
    struct Case {
        int type, client;
        N want;
    };
    const std::vector<Case> cases = {
        {SND_SEQ_EVENT_CLIENT_START, 24, added},  {SND_SEQ_EVENT_PORT_START, 24, added},
        {SND_SEQ_EVENT_CLIENT_EXIT, 24, removed}, {SND_SEQ_EVENT_PORT_EXIT, 24, removed},
        {SND_SEQ_EVENT_CLIENT_START, 128, {}},    {SND_SEQ_EVENT_PORT_EXIT, 129, {}},
        {SND_SEQ_EVENT_PORT_SUBSCRIBED, 24, {}},  {SND_SEQ_EVENT_PORT_UNSUBSCRIBED, 24, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(alsaAnnounceNotices(announce(c.type, c.client), own), c.want) << c.type;
}

TEST(AlsaTopology, ClientsBecomeDevicesWithStableIdsAndTheUnusableAreLeftOut) {
    // A port counts for a direction only with both the plain capability and the subscription one.
    // A readable port becomes a source, a writable one a destination.
    constexpr unsigned rd = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    constexpr unsigned wr = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    const std::vector<AlsaClientInfo> first = {
        {0, "System", {{0, "Timer", rd}, {1, "Announce", rd}}, true},
        {14, "Through (renamed)", {{0, "Through Port-0", rd | wr}}, true},
        {20, "USB Keys", {{0, "USB Keys MIDI 1", rd | wr}, {1, "USB Keys Ctrl", SND_SEQ_PORT_CAP_READ}}, true,
         "usb-0000:00:14.0-2"},
        {128, "Noteweave", {{0, "Noteweave In", wr}}},
        {130, "Synth", {{0, "Synth In", wr}}},
    };
    const auto devices = alsaDevices(first, {128, 129});
    // Of five clients, 0 and 14 are the system's and 128 is in the list of own clients, so 20 and
    // 130 remain, in that order. Client 14 is dropped although its name was changed.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "USB Keys");
    ASSERT_EQ(devices[0].entities.size(), 1u);  // the port without subscription is left out
    EXPECT_EQ(devices[0].entities[0].sources.size(), 1u);
    EXPECT_EQ(devices[0].entities[0].destinations.size(), 1u);
    EXPECT_EQ(devices[0].entities[0].sources[0].driverAddress, alsaAddress(20, 0));
    // The manufacturer stays unset, not an empty string, so that the property query further down
    // can answer kMIDIUnknownProperty.
    EXPECT_FALSE(devices[0].manufacturer.has_value());
    EXPECT_TRUE(devices[1].entities[0].sources.empty());

    // Re-plugged into the same socket: a new client number, the same names
    // and bus address, the same ids.
    auto second = first;
    // Index 2 is "USB Keys". Only its client number changes, so an id that depended on the number
    // would differ below.
    second[2].client = 24;
    const auto again = alsaDevices(second, {128, 129});
    EXPECT_EQ(again[0].uniqueId, devices[0].uniqueId);
    EXPECT_EQ(again[0].entities[0].sources[0].uniqueId, devices[0].entities[0].sources[0].uniqueId);
    EXPECT_NE(devices[0].uniqueId, devices[1].uniqueId);

    // Through the registry: two enumerations keep the device and its id.
    VirtualMidi& v = VirtualMidi::install();
    v.server().syncDevices(devices);
    const MIDIDeviceRef d = MIDIGetDevice(0);
    std::int32_t id1 = 0, id2 = 0;
    ASSERT_EQ(MIDIObjectGetIntegerProperty(d, kMIDIPropertyUniqueID, &id1), noErr);
    v.server().syncDevices(devices);
    // The same reference, not just an equal device: a second sync with an unchanged list must
    // match the known device and not replace it.
    EXPECT_EQ(MIDIGetDevice(0), d);
    ASSERT_EQ(MIDIObjectGetIntegerProperty(MIDIGetDevice(0), kMIDIPropertyUniqueID, &id2), noErr);
    EXPECT_EQ(id1, id2);
    std::string maker;
    EXPECT_EQ(MIDIObjectGetStringProperty(d, kMIDIPropertyManufacturer, &maker), kMIDIUnknownProperty);
    // The list passed is taken as complete, so leaving out "USB Keys" removes it and only "Synth"
    // is left.
    v.server().syncDevices({devices[1]});
    EXPECT_EQ(MIDIGetNumberOfDevices(), 1u);
}

TEST(AlsaTopology, TwoIdenticalDevicesGetTwoIdsAndOnlyTheSystemsThroughClientIsLeftOut) {
    constexpr unsigned both = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE |
                              SND_SEQ_PORT_CAP_SUBS_WRITE;
    // The two "Keys" differ in client number and bus address. The two "Soft Synth" clients have no
    // bus address, so name and bus alone cannot tell them apart.
    const std::vector<AlsaClientInfo> clients = {
        {20, "Keys", {{0, "Keys MIDI 1", both}}, true, "usb-0000:00:14.0-1"},
        {24, "Keys", {{0, "Keys MIDI 1", both}}, true, "usb-0000:00:14.0-2"},
        {129, "Soft Synth", {{0, "In", both}}},
        {131, "Soft Synth", {{0, "In", both}}},
        {132, "Midi Through", {{0, "a user client that only borrows the name", both}}},
    };
    const auto devices = alsaDevices(clients, {128});
    ASSERT_EQ(devices.size(), 5u);
    std::set<std::int32_t> deviceIds, endpointIds;
    for (const auto& d : devices) {
        deviceIds.insert(d.uniqueId);
        endpointIds.insert(d.entities[0].sources[0].uniqueId);
    }
    // A set drops duplicates, so five entries for five devices means that no two ids are equal.
    EXPECT_EQ(deviceIds.size(), 5u);
    EXPECT_EQ(endpointIds.size(), 5u);
    // Client 132 has the usual name of the system's through client but is a user client, so the
    // name alone must not exclude it.
    EXPECT_EQ(devices[4].name, "Midi Through");
}

TEST(AlsaTopology, BusAddressComesFromTheCardsLongName) {
    // The address is the text after " at ", up to a comma if there is one. Without " at " the
    // result is empty, as for "Virtual MIDI Card 1".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Keys at usb-0000:00:14.0-2, full speed", "usb-0000:00:14.0-2"},
        {"HDA Intel PCH at 0xf7f10000 irq 33", "0xf7f10000 irq 33"},
        {"Virtual MIDI Card 1", ""},
        {"", ""},
    };
    for (const auto& [longName, bus] : cases) EXPECT_EQ(alsaBusAddress(longName), bus) << longName;
}

TEST(Backend, ASequencerDeviceThatDoesNotOpenChoosesTheVirtualSystemAndSaysWhy) {
    std::vector<std::string> logged;
    setLogHandler([&](const std::string& m) { logged.push_back(m); });
    EXPECT_EQ(selectBackend("/nonexistent/snd/seq"), BackendKind::Virtual);
    EXPECT_EQ(currentBackend(), BackendKind::Virtual);
    // The handler refers to the local `logged`, so it is taken out before that vector goes out of
    // scope.
    setLogHandler(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("/nonexistent/snd/seq"), std::string::npos);
    // The system's text for the failed open must be in the line along with the path, so that the
    // log gives the reason and not just the choice.
    EXPECT_NE(logged[0].find("No such file"), std::string::npos);
    EXPECT_NE(VirtualMidi::current(), nullptr);
}

}  // namespace
}  // namespace nw::coremidi
