// Losses between two stacks (two nw-rtpmidi processes, a vendor session)
// through a relay that drops chosen or seeded data packets: what the receiving
// stack rebuilds from the journals, and what tshark reads in the relay's capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "midi/rtpmidi/PlatformSessionDriver.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "platform/coremidi/NetworkSession.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/Hex.h"
#include "support/LossRelay.h"
#include "support/TsharkQuirks.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi {
namespace {

using namespace std::chrono_literals;
using nw::testing::ChildProcess;
using testing::LossRelay;
using testing::RelayedDatagram;
using Bytes = std::vector<std::uint8_t>;

// nw-rtpmidi on a free port pair with `options`; tried again on another pair
// when the one picked was taken before the child bound it. `listening` tells
// whether it opened its session.
std::unique_ptr<ChildProcess> startStack(const std::vector<std::string>& options, std::uint16_t& port,
                                         bool& listening) {
    std::unique_ptr<ChildProcess> child;
    listening = false;
    port = testing::onFreeUdpPortPair([&](std::uint16_t p) {
        std::vector<std::string> argv{NW_RTPMIDI_BIN, "--port", std::to_string(p)};
        argv.insert(argv.end(), options.begin(), options.end());
        child = std::make_unique<ChildProcess>(argv, 90000ms);
        return listening = child->waitForLine("listening", 10000ms).has_value();
    }, 5);
    return child;
}

// The platform's transport, listening on a free pair instead of the session's
// own fixed one (which other checkouts' tests may hold).
class TransportOnFreePorts : public coremidi::NetworkSessionDriver {
public:
    explicit TransportOnFreePorts(std::shared_ptr<coremidi::NetworkSessionDriver> inner) : inner_(std::move(inner)) {}
    bool listen(const std::string& name, std::uint16_t, coremidi::NetworkSessionEvents* events,
                std::string& whyNot) override {
        bool ok = false;
        testing::onFreeUdpPortPair([&](std::uint16_t port) { return ok = inner_->listen(name, port, events, whyNot); }, 5);
        return ok;
    }
    void stopListening() override { inner_->stopListening(); }
    bool invite(const std::string& address, std::uint16_t controlPort) override {
        return inner_->invite(address, controlPort);
    }
    void end() override { inner_->end(); }
    bool send(const std::uint8_t* bytes, std::size_t length) override { return inner_->send(bytes, length); }

private:
    std::shared_ptr<coremidi::NetworkSessionDriver> inner_;
};

// The platform's network session of this process as the inviting side: it
// invites by "IN" (an AppleMIDI session) and sends through the CoreMIDI layer
// to its "Network" destination.
struct PlatformInviter {
    explicit PlatformInviter(std::uint16_t port) {
        installLoopbackPeersInterfaces();
        coremidi::VirtualMidi::install();
        coremidi::installNetworkSessionDriver(std::make_shared<TransportOnFreePorts>(platformSessionDriver()));
        session.setConnectionPolicy(coremidi::MIDINetworkConnectionPolicy_Anyone);
        session.setEnabled(true);
        if (coremidi::MIDIClientCreate("loss", [](const coremidi::MIDINotification&) {}, &client) != coremidi::noErr ||
            coremidi::MIDIOutputPortCreate(client, "out", &out) != coremidi::noErr)
            return;
        connection = std::make_shared<coremidi::MIDINetworkConnection>(
            coremidi::MIDINetworkConnection{{"invited", "127.0.0.1", port}});
        connected = session.addConnection(connection);
    }
    ~PlatformInviter() {
        session.setEnabled(false);
        coremidi::installNetworkSessionDriver(nullptr);
        coremidi::MIDIClientDispose(client);
        stackSetInterfaceSource(nullptr);
    }
    bool send(const Bytes& b) {
        alignas(8) std::uint8_t buf[512];
        auto* list = reinterpret_cast<coremidi::MIDIPacketList*>(buf);
        if (coremidi::MIDIPacketListAdd(list, sizeof buf, coremidi::MIDIPacketListInit(list), 0, b.size(), b.data()) ==
            nullptr)
            return false;
        return coremidi::MIDISend(out, session.destinationEndpoint(), list) == coremidi::noErr;
    }
    coremidi::MIDINetworkSession& session = coremidi::MIDINetworkSession::defaultSession();
    coremidi::MIDIClientRef client = 0;
    coremidi::MIDIPortRef out = 0;
    std::shared_ptr<coremidi::MIDINetworkConnection> connection;
    bool connected = false;
};

enum class Inviter { VendorStack, AppleMidiStack, PlatformSession };

// The invited stack, the relay in front of it, and the inviting side.
struct TwoStacks {
    // An inviting stack invites by "KI" (a vendor session) or "IN" (an AppleMIDI
    // session); the platform session invites by "IN".
    explicit TwoStacks(LossRelay::DropRule drop, Inviter how = Inviter::VendorStack) {
        bool listening = false;
        invited = startStack({"--loopback-peers"}, invitedPort, listening);
        relay = std::make_unique<LossRelay>(invitedPort, std::move(drop));
        if (!listening || !relay->bound()) return;
        if (how == Inviter::PlatformSession) {
            platform = std::make_unique<PlatformInviter>(relay->front());
            ready = platform->connected && invited->waitForLine("connected", 8000ms).has_value();
            return;
        }
        std::vector<std::string> options{"--invite", "127.0.0.1:" + std::to_string(relay->front()), "--loopback-peers"};
        if (how == Inviter::AppleMidiStack) options.push_back("--applemidi");
        std::uint16_t inviterPort = 0;
        inviter = startStack(options, inviterPort, listening);
        ready = listening && inviter->waitForLine("connected", 8000ms).has_value() &&
                invited->waitForLine("connected", 8000ms).has_value();
    }
    // One message from the inviting side.
    bool send(const Bytes& m) { return platform ? platform->send(m) : inviter->writeLine(testing::hexBytes(m, true)); }
    // The inviting side ends the session; true when it ended cleanly.
    bool end() {
        if (platform) return platform->session.removeConnection(platform->connection);
        inviter->closeInput();
        return inviter->wait(5000ms) == 0;
    }
    ~TwoStacks() {
        platform.reset();
        if (inviter) {
            inviter->closeInput();
            inviter->wait(5000ms);
        }
        invited->closeInput();
        invited->wait(5000ms);
    }
    std::string why() {
        return (inviter ? inviter->standardError() : std::string("relay, platform session or invited stack: ")) +
               invited->standardError();
    }
    std::uint16_t invitedPort = 0;
    std::unique_ptr<ChildProcess> invited;
    std::unique_ptr<LossRelay> relay;
    std::unique_ptr<ChildProcess> inviter;
    std::unique_ptr<PlatformInviter> platform;
    bool ready = false;
};

std::string hexLine(const Bytes& b) { return testing::hexBytes(b, true); }

Bytes parseLine(const std::string& line) {
    Bytes b;
    std::istringstream in(line);
    for (std::string h; in >> h;) b.push_back(static_cast<std::uint8_t>(std::stoul(h, nullptr, 16)));
    return b;
}

bool isEvent(const std::string& line, int code) { return line == "event " + std::to_string(code); }

// A line of MIDI bytes as nw-rtpmidi prints what it received (two hex digits each).
bool isMidiLine(const std::string& line) {
    if (line.empty() || (line.size() + 1) % 3 != 0) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool gap = i % 3 == 2;
        if (gap ? line[i] != ' ' : !std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    }
    return true;
}

// One chosen packet is lost: the next packet that leaves the inviter with commands.
TEST(LossRelay, ALostPacketsStateIsRebuiltByTheNextPacket) {
    std::atomic<bool> armed{false};
    TwoStacks s([&](const RelayedDatagram& d) {
        if (!d.toInvited || !testing::isMidiPacket(d) || (d.bytes[12] & 0x0F) == 0) return false;
        return armed.exchange(false);
    });
    ASSERT_TRUE(s.ready) << s.why();
    struct Case {
        const char* name;
        std::vector<std::string> before;  // delivered normally
        std::string lost;                 // one line, sent in one packet that the relay drops
        std::vector<std::string> rebuilt;
    };
    const std::vector<Case> cases = {
        {"note-off", {"90 3C 64"}, "80 3C 40", {"80 3C 00"}},
        {"program with bank", {}, "B2 00 01 B2 20 02 C2 05", {"B2 00 01", "B2 20 02", "C2 05"}},
        // its program change follows in a later packet, and takes the bank only if it was rebuilt first
        {"bank select alone", {}, "B4 00 03 B4 20 04", {"B4 00 03", "B4 20 04"}},
        {"controller", {"B1 07 64"}, "B1 07 5A", {"B1 07 5A"}},
        {"pitch bend", {}, "E3 00 40", {"E3 00 40"}},
        {"System Exclusive", {}, "F0 7D 01 02 F7", {"F0 7D 01 02 F7"}},
    };
    for (const Case& c : cases) {
        for (const std::string& line : c.before) {
            s.inviter->writeLine(line);
            ASSERT_TRUE(s.invited->waitForLine(line, 3000ms)) << c.name;
        }
        const std::size_t mark = s.invited->lines().size();
        std::this_thread::sleep_for(20ms);  // the lost line leaves in a packet of its own
        armed.store(true);
        s.inviter->writeLine(c.lost);
        // The next packet (a keep-alive at the latest) carries the journal.
        for (const std::string& want : c.rebuilt) EXPECT_TRUE(s.invited->waitForLine(want, 3000ms)) << c.name << ": " << want;
        EXPECT_FALSE(armed.load()) << c.name << ": nothing was dropped";
        // The repair was announced before it was delivered, and the lost form itself never came.
        const auto& lines = s.invited->lines();
        const auto from = lines.begin() + static_cast<std::ptrdiff_t>(mark);
        EXPECT_EQ(std::count(from, lines.end(), "event 12"), 1) << c.name;
        EXPECT_EQ(std::count(from, lines.end(), c.lost), std::count(c.rebuilt.begin(), c.rebuilt.end(), c.lost))
            << c.name << ": delivered once";
        std::this_thread::sleep_for(250ms);
    }
}

// What a stream leaves set, per channel, and the transport; fed by what was
// sent on one side and by what was delivered on the other.
struct StreamModel {
    struct Channel {
        int notes[128];
        int controllers[128];
        int program = -1, bankMsb = -1, bankLsb = -1, pendingMsb = -1, pendingLsb = -1;
        int bend = -1;
        Channel() {
            std::fill(std::begin(notes), std::end(notes), 0);
            std::fill(std::begin(controllers), std::end(controllers), -1);
        }
    };
    Channel channels[16];
    bool running = false;
    std::vector<Bytes> sysex;  // whole messages
    Bytes open;                // a System Exclusive message being put together from delivered pieces

    void apply(const Bytes& m) {
        if (m.empty()) return;
        // A message, or the rest of one (an empty last segment arrives as F7 alone).
        if (m[0] == 0xF0 || (!open.empty() && (m[0] < 0x80 || m == Bytes{0xF7}))) {
            if (m[0] == 0xF0) open.clear();
            open.insert(open.end(), m.begin(), m.end());
            if (open.back() == 0xF7) {
                sysex.push_back(open);
                open.clear();
            }
            return;
        }
        if (m[0] == 0xFA || m[0] == 0xFB) running = true;
        if (m[0] == 0xFC) running = false;
        if (m[0] >= 0xF0) return;
        Channel& c = channels[m[0] & 15];
        const int kind = m[0] & 0xF0;
        if (kind == 0x90 && m[2] != 0) c.notes[m[1]] = m[2];
        if (kind == 0x80 || (kind == 0x90 && m[2] == 0)) c.notes[m[1]] = 0;
        if (kind == 0xE0) c.bend = m[1] | m[2] << 7;
        if (kind == 0xC0) {
            c.program = m[1];
            c.bankMsb = c.pendingMsb;
            c.bankLsb = c.pendingMsb < 0 ? -1 : c.pendingLsb;
            c.pendingMsb = c.pendingLsb = -1;
        }
        if (kind != 0xB0) return;
        const int n = m[1];
        if (n == 0) c.pendingMsb = m[2], c.pendingLsb = 0;
        if (n == 32 && c.pendingMsb >= 0) c.pendingLsb = m[2];
        if (n == 120 || n >= 123) std::fill(std::begin(c.notes), std::end(c.notes), 0);
        if (n == 121) c.bend = -1;
        if (n != 0 && n != 6 && n != 32 && n != 38 && (n < 96 || n > 101)) c.controllers[n] = m[2];
    }
};

// A seeded stream of what a musician's rig sends on four channels, with the
// transport and System Exclusive messages of up to 200 bytes, each message
// once on a line; mode controllers at most once per channel.
std::vector<Bytes> seededStream(std::uint32_t seed, int count, bool sysex = true) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Bytes> out;
    bool modeUsed[16][6] = {};
    bool running = false;
    int serial = 0;
    while (static_cast<int>(out.size()) < count) {
        const auto ch = static_cast<std::uint8_t>(pick(4) * 5);
        const auto v = static_cast<std::uint8_t>(pick(128)), w = static_cast<std::uint8_t>(pick(128));
        switch (pick(16)) {
            case 0: case 1: case 2: case 3:
                out.push_back({static_cast<std::uint8_t>(0x90 | ch), v, static_cast<std::uint8_t>(1 + pick(127))});
                break;
            case 4: case 5: out.push_back({static_cast<std::uint8_t>(0x80 | ch), v, w}); break;
            case 6: out.push_back({static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(1 + pick(5) * 7), w}); break;
            case 7:
                out.push_back({static_cast<std::uint8_t>(0xB0 | ch), 0, w});
                out.push_back({static_cast<std::uint8_t>(0xB0 | ch), 32, v});
                out.push_back({static_cast<std::uint8_t>(0xC0 | ch), v});
                break;
            case 8: out.push_back({static_cast<std::uint8_t>(0xE0 | ch), v, w}); break;
            case 9: out.push_back({static_cast<std::uint8_t>(pick(2) != 0 ? 0xD0 | ch : 0xA0 | ch), v, w}); out.back().resize((out.back()[0] & 0xF0) == 0xD0 ? 2 : 3); break;
            case 10:
                out.push_back({static_cast<std::uint8_t>(0xB0 | ch), 101, 0});
                out.push_back({static_cast<std::uint8_t>(0xB0 | ch), 100, static_cast<std::uint8_t>(pick(8))});
                out.push_back({static_cast<std::uint8_t>(0xB0 | ch), 6, v});
                out.push_back({static_cast<std::uint8_t>(0xB0 | ch), 38, w});
                break;
            case 11: {
                static const std::uint8_t numbers[] = {120, 121, 123, 124, 125, 127};
                const int mode = pick(6);
                if (modeUsed[ch][mode]) break;
                modeUsed[ch][mode] = true;
                out.push_back({static_cast<std::uint8_t>(0xB0 | ch), numbers[mode], 0});
                break;
            }
            case 12: case 13:
                for (int k = pick(4); k >= 0; --k) out.push_back({0xF8});
                break;
            case 14: {
                const int t = pick(4);
                if (t == 0) out.push_back({static_cast<std::uint8_t>(running ? 0xFC : 0xFA)});
                if (t == 1) out.push_back({static_cast<std::uint8_t>(running ? 0xFC : 0xFB)});
                if (t == 2) out.push_back({0xF2, v, static_cast<std::uint8_t>(pick(8))});
                if (t <= 1) running = !running;
                break;
            }
            default: {
                if (pick(3) != 0 || !sysex) break;
                Bytes sx{0xF0, 0x7D, static_cast<std::uint8_t>(serial >> 7 & 0x7F), static_cast<std::uint8_t>(serial & 0x7F)};
                ++serial;
                for (int k = pick(197); k > 0; --k) sx.push_back(static_cast<std::uint8_t>(pick(128)));
                sx.push_back(0xF7);
                out.push_back(sx);
            }
        }
    }
    out.resize(static_cast<std::size_t>(count));
    return out;
}

// A seeded tenth of the inviter's data packets is lost on the way; the
// journals rebuild every channel's state, and in vendor sessions the
// transport and each System Exclusive message once (AppleMIDI sessions
// journal neither). tshark finds nothing malformed in what went through.
void tenthLost(Inviter how) {
    const bool appleMidi = how != Inviter::VendorStack;
    std::mt19937 dropRng(4242);
    std::atomic<bool> dropping{false};
    TwoStacks s(
        [&](const RelayedDatagram& d) {
            if (!d.toInvited || !testing::isMidiPacket(d) || !dropping.load()) return false;
            return dropRng() % 10 == 0;
        },
        how);
    ASSERT_TRUE(s.ready) << s.why();
    const std::vector<Bytes> stream = seededStream(1227, 3000);
    StreamModel sent;
    dropping.store(true);
    for (std::size_t i = 0; i < stream.size(); ++i) {
        sent.apply(stream[i]);
        ASSERT_TRUE(s.send(stream[i]));
        if (i % 4 == 3) std::this_thread::sleep_for(6ms);  // a packet every few messages
    }
    // The keep-alives that follow carry the journal for the last losses; then no more drops.
    std::this_thread::sleep_for(600ms);
    dropping.store(false);
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(s.end());
    ASSERT_TRUE(s.invited->waitForLine("ended", 5000ms)) << s.why();
    EXPECT_GE(s.relay->dropped(), 30u);

    StreamModel got;
    int repaired = 0;
    for (const std::string& line : s.invited->lines()) {
        if (isEvent(line, 12)) ++repaired;
        if (isMidiLine(line)) got.apply(parseLine(line));
    }
    EXPECT_GT(repaired, 0);
    for (int ch = 0; ch < 16; ch += 5) {
        const auto& want = sent.channels[ch];
        const auto& have = got.channels[ch];
        for (int n = 0; n < 128; ++n) {
            EXPECT_EQ(have.notes[n], want.notes[n]) << "channel " << ch << " note " << n;
            EXPECT_EQ(have.controllers[n], want.controllers[n]) << "channel " << ch << " controller " << n;
        }
        EXPECT_EQ(have.program, want.program) << "channel " << ch;
        EXPECT_EQ(have.bankMsb, want.bankMsb) << "channel " << ch;
        EXPECT_EQ(have.bankLsb, want.bankLsb) << "channel " << ch;
        EXPECT_EQ(have.bend, want.bend) << "channel " << ch;
    }
    // The profile is the one asked for: "RS" feedback comes in AppleMIDI sessions alone.
    const auto all = s.relay->forwarded();
    const bool rs = std::any_of(all.begin(), all.end(), [](const testing::CapturedDatagram& d) {
        return d.bytes.size() >= 4 && d.bytes[0] == 0xFF && d.bytes[2] == 'R' && d.bytes[3] == 'S';
    });
    EXPECT_EQ(rs, appleMidi);
    if (!appleMidi) {
        EXPECT_EQ(got.running, sent.running);
        std::map<Bytes, int> arrived;
        for (const Bytes& m : got.sysex) ++arrived[m];
        for (const Bytes& m : sent.sysex) EXPECT_EQ(arrived[m], 1) << hexLine(m);
        EXPECT_EQ(got.sysex.size(), sent.sysex.size());
    }

    NW_REQUIRE_PROGRAM("tshark", "tshark");
    nw::testing::TestHome home;
    const std::string pcap = (home.root() / "relay.pcap").string();
    ASSERT_TRUE(testing::writePcap(pcap, s.relay->forwarded()));  // the relay has stopped forwarding by now
    const auto r = nw::testing::runProcess({"tshark", "-r", pcap, "-d", "udp.port==" + std::to_string(s.invitedPort + 1) + ",rtp",
                                            "-d", "udp.port==" + std::to_string(s.relay->front() + 1) + ",rtp", "-d",
                                            "rtp.pt==97,rtpmidi", "-Y", "_ws.malformed", "-T", "fields", "-e",
                                            "frame.number"});
    const auto forwarded = s.relay->forwarded();
    std::istringstream flagged(r.out);
    for (std::string line; std::getline(flagged, line);) {
        const std::size_t frame = std::stoul(line);
        ASSERT_LE(frame, forwarded.size());
        EXPECT_TRUE(testing::tsharkMisreadsJournal(forwarded[frame - 1].bytes)) << "frame " << frame << " is malformed";
    }
}

TEST(LossRelay, ATenthOfThePacketsLostStillLeavesTheReceiverInTheSendersStateVendor) {
    tenthLost(Inviter::VendorStack);
}
TEST(LossRelay, ATenthOfThePacketsLostStillLeavesTheReceiverInTheSendersStateAppleMidi) {
    tenthLost(Inviter::AppleMidiStack);
}
TEST(LossRelay, ATenthOfThePacketsLostFromThePlatformSessionStillLeavesTheReceiverInTheSendersState) {
    tenthLost(Inviter::PlatformSession);
}

// The sender's transport and clock position as chapter Q counts it: MIDI
// clocks since song position 0, the first clock after a start or a song
// position being the downbeat, clocks counted while running (or before any
// transport command).
struct TransportModel {
    bool running = false, seen = false, downbeat = false;
    std::uint32_t clock = 0;
    void apply(const Bytes& m) {
        switch (m[0]) {
            case 0xF2: clock = 6u * (m[1] | m[2] << 7u); downbeat = false; break;
            case 0xF8:
                if (!running && seen) break;
                if (!downbeat) downbeat = true; else ++clock;
                break;
            case 0xFA: if (!running) { clock = 0; downbeat = false; running = true; } seen = true; break;
            case 0xFB: if (!running) { if (!seen) { clock = 0; downbeat = false; } running = true; } seen = true; break;
            case 0xFC: if (!seen) { clock = 0; downbeat = false; } running = false; seen = true; break;
            default: break;
        }
    }
};

// What tshark prints for one journal field: the number in parentheses, a hex
// value, or a decimal one.
int fieldValue(const std::string& line) {
    const std::string v = line.substr(line.rfind(": ") + 2);
    if (!v.empty() && v.back() == ')') return std::stoi(v.substr(v.rfind('(') + 1));
    return std::stoi(v, nullptr, v.rfind("0x", 0) == 0 ? 16 : 10);
}
bool hasField(const std::string& line, const char* name) { return line.find(std::string(name) + ": ") != std::string::npos; }

// No feedback reaches the sender, so its checkpoint moves only when the
// journal outgrows the packet. tshark finds nothing malformed in the stream,
// and the journal after the last MIDI, as tshark decodes it, holds the last
// value of everything it covers. (The stream has no System Exclusive
// messages: tshark 4.0 stops dissecting a journal at a chapter X log with
// FIRST, so it would never reach the channel journals behind it; chapter X is
// checked byte for byte in the journal tests and by the losses above.)
TEST(LossRelay, WithoutFeedbackTheLastJournalHoldsTheStreamsLastState) {
    TwoStacks s([](const RelayedDatagram& d) { return !d.toInvited && testing::isFeedback(d); });
    ASSERT_TRUE(s.ready) << s.why();
    std::vector<Bytes> stream = seededStream(2812, 3000, false);
    stream.push_back({0xF8});  // so that chapter Q changed in the last packet
    StreamModel sent;
    TransportModel transport;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        sent.apply(stream[i]);
        transport.apply(stream[i]);
        ASSERT_TRUE(s.inviter->writeLine(hexLine(stream[i])));
        if (i % 4 == 3) std::this_thread::sleep_for(6ms);
    }
    std::this_thread::sleep_for(500ms);  // a keep-alive or two follow
    s.inviter->closeInput();
    EXPECT_EQ(s.inviter->wait(5000ms), 0);

    NW_REQUIRE_PROGRAM("tshark", "tshark");
    const auto forwarded = s.relay->forwarded();
    // The first packet without commands after the last with some: its journal covers the whole stream's end.
    std::size_t last = 0, keepAlive = 0;
    for (std::size_t i = 0; i < forwarded.size(); ++i) {
        const RelayedDatagram d{forwarded[i].to == s.invitedPort + 1, forwarded[i].to == s.invitedPort + 1, forwarded[i].bytes};
        if (!testing::isMidiPacket(d)) continue;
        if ((d.bytes[12] & 0x0F) != 0) last = i, keepAlive = 0;
        else if (keepAlive == 0 && last != 0) keepAlive = i;
    }
    ASSERT_NE(keepAlive, 0u);
    nw::testing::TestHome home;
    const std::string pcap = (home.root() / "feedbackless.pcap").string();
    ASSERT_TRUE(testing::writePcap(pcap, forwarded));
    const std::vector<std::string> decode{"tshark", "-r", pcap, "-d", "udp.port==" + std::to_string(s.invitedPort + 1) + ",rtp",
                                          "-d", "udp.port==" + std::to_string(s.relay->front() + 1) + ",rtp", "-d", "rtp.pt==97,rtpmidi"};
    auto args = decode;
    args.insert(args.end(), {"-Y", "_ws.malformed", "-T", "fields", "-e", "frame.number"});
    std::istringstream flagged(nw::testing::runProcess(args).out);
    for (std::string line; std::getline(flagged, line);) {
        const std::size_t frame = std::stoul(line);
        ASSERT_LE(frame, forwarded.size());
        EXPECT_TRUE(testing::tsharkMisreadsJournal(forwarded[frame - 1].bytes)) << "frame " << frame << " is malformed";
    }
    args = decode;
    args.insert(args.end(), {"-V", "-Y", "frame.number==" + std::to_string(keepAlive + 1)});
    int channel = -1, controller = -1, note = -1, low = 0, octet = 0, checked = 0;
    int qSeen = 0;
    auto check = [&](int got, int want, const std::string& what) {
        EXPECT_EQ(got, want) << "channel " << channel << " " << what;
        ++checked;
    };
    const std::string decoded = nw::testing::runProcess(args).out;
    std::istringstream text(decoded);
    for (std::string line; std::getline(text, line);) {
        const auto at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, 8, "Channel ") == 0 && line.find('=') == std::string::npos) {
            channel = std::stoi(line.substr(at + 8)) - 1;
            continue;
        }
        if (hasField(line, "Chapter Q Sequencer State N-Flag")) {
            EXPECT_EQ(line.find("N-Flag: Active") != std::string::npos, transport.running) << line;
            ++qSeen;
        }
        if (hasField(line, "Chapter Q Sequencer State Clock")) {
            EXPECT_EQ(static_cast<std::uint32_t>(fieldValue(line)), transport.clock & 0x7FFFF) << line;
            ++qSeen;
        }
        if (channel < 0) continue;
        const auto& want = sent.channels[channel];
        if (hasField(line, "Chapter P Program")) check(fieldValue(line), want.program, "program");
        if (hasField(line, "Chapter P Bank-MSB") && want.bankMsb >= 0) check(fieldValue(line), want.bankMsb, "bank");
        if (hasField(line, "Chapter P Bank-LSB") && want.bankMsb >= 0) check(fieldValue(line), want.bankLsb, "bank LSB");
        if (hasField(line, "Chapter C Number")) controller = fieldValue(line);
        if (hasField(line, "Chapter C Value") && controller >= 0 && controller != 6 && controller != 38 &&
            (controller < 96 || controller > 101))
            check(fieldValue(line),
                  controller == 0 ? want.pendingMsb : controller == 32 ? want.pendingLsb : want.controllers[controller],
                  "controller " + std::to_string(controller));  // 0 and 32: a bank select awaiting its program
        if (hasField(line, "Chapter W First")) check(fieldValue(line), want.bend & 0x7F, "bend LSB");
        if (hasField(line, "Chapter W Second")) check(fieldValue(line), want.bend >> 7, "bend MSB");
        if (hasField(line, "Chapter N Log Note")) note = fieldValue(line);
        if (hasField(line, "Chapter N Log Velocity") && note >= 0)
            check(fieldValue(line), want.notes[note], "note " + std::to_string(note));
        if (hasField(line, "Chapter N Low")) low = fieldValue(line), octet = 0;
        if (hasField(line, "Chapter N Log Octet")) {
            const int bits = fieldValue(line);
            for (int b = 0; b < 8; ++b) {
                const int off = (low + octet) * 8 + b;
                if ((bits & (0x80 >> b)) != 0) check(want.notes[off], 0, "note off " + std::to_string(off));
            }
            ++octet;
        }
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(qSeen, 2);
}

}  // namespace
}  // namespace nw::rtpmidi
