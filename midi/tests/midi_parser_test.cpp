// The byte-stream parser: the documented cases as one table, a seeded random
// stream checked against the messages it was generated from, and a second
// stream checked against python3-mido's parser.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "midi/MidiMessageCollector.h"
#include "midi/MidiParser.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> parseToHex(const Bytes& in) {
    MidiParser parser;
    MidiMessageCollector c;
    parser.setMidiReceiver(&c);
    parser.setMidiData(in.data(), static_cast<std::uint32_t>(in.size()), 0);
    std::vector<std::string> out;
    for (const auto& m : c.messages) out.push_back(MidiMessageCollector::hex(m));
    return out;
}

Bytes sysEx(std::size_t totalLength) {  // F0, data, F7: totalLength bytes in all
    Bytes b{0xF0};
    for (std::size_t i = 0; i + 2 < totalLength; ++i) b.push_back(static_cast<std::uint8_t>(i % 0x80));
    b.push_back(0xF7);
    return b;
}

struct Case {
    const char* what;
    Bytes in;
    std::vector<std::string> out;
};

Bytes then(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MidiParser, DocumentedCases) {
    const Bytes note{0x90, 0x3C, 0x64};
    const std::vector<Case> cases = {
        {"4095-byte SysEx is delivered", sysEx(4095), {MidiMessageCollector::hex(sysEx(4095))}},
        {"4096-byte SysEx is dropped without delivery", then(sysEx(4096), note), {"90 3C 64"}},
        {"running status", {0x90, 0x3C, 0x64, 0x3E, 0x64}, {"90 3C 64", "90 3E 64"}},
        {"clock inside a note-on comes first", {0x90, 0x3C, 0xF8, 0x64}, {"F8", "90 3C 64"}},
        {"real-time inside SysEx comes first", {0xF0, 0x43, 0x10, 0xF8, 0x4C, 0xF7}, {"F8", "F0 43 10 4C F7"}},
        {"status ends a SysEx, F7 added", {0xF0, 0x43, 0x10, 0x90, 0x3C, 0x64}, {"F0 43 10 F7", "90 3C 64"}},
        {"tune request", {0xF6}, {"F6"}},
        {"song position", {0xF2, 0x01, 0x02}, {"F2 01 02"}},
        {"song select does not run on", {0xF1, 0x01, 0x02}, {"F1 01"}},
        {"note-on velocity 0 stays a note-on", {0x93, 0x40, 0x00}, {"93 40 00"}},
        {"note-off, pressure, bend", {0x85, 0x40, 0x10, 0xD2, 0x33, 0xE1, 0x00, 0x40},
         {"85 40 10", "D2 33", "E1 00 40"}},
        {"program change runs on", {0xC4, 0x05, 0x06}, {"C4 05", "C4 06"}},
        {"poly pressure and control change", {0xA0, 0x3C, 0x11, 0xBF, 0x07, 0x64}, {"A0 3C 11", "BF 07 64"}},
        {"data without status is dropped", {0x3C, 0x64, 0x90, 0x3C, 0x64}, {"90 3C 64"}},
        {"F4, F5 and stray F7 end running status", {0x90, 0x3C, 0x64, 0xF4, 0x3C, 0x64, 0xF5, 0xF7, 0x01},
         {"90 3C 64"}},
        {"undefined real-time bytes are delivered", {0xF9, 0xFD}, {"F9", "FD"}},
        {"partial message is cut by a new status", {0x90, 0x3C, 0xB0, 0x07, 0x10}, {"B0 07 10"}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseToHex(c.in), c.out) << c.what;
}

TEST(MidiParser, SysExOverflowDropsTheDataUpToTheNextStatus) {
    // Overflowing before the F7: data bytes up to the next status are ignored.
    Bytes overflow = sysEx(5000);
    overflow.pop_back();
    overflow.insert(overflow.end(), {0x11, 0x22, 0xF8, 0x80, 0x3C, 0x00});
    EXPECT_EQ(parseToHex(overflow), (std::vector<std::string>{"F8", "80 3C 00"}));
}

struct Claiming : MidiMessageCollector {
    std::vector<int> offered;
    bool receiveMessage(const std::uint8_t*, std::uint8_t length, std::uint8_t) override {
        offered.push_back(length);
        return true;
    }
};

TEST(MidiParser, AClaimedChunkIsNotParsedAndItsLengthIsOfferedModulo256) {
    Claiming r;
    MidiParser parser;
    parser.setMidiReceiver(&r);
    Bytes chunk(256, 0x40);
    chunk[0] = 0x90;
    parser.setMidiData(chunk.data(), 256, 7);
    EXPECT_EQ(r.offered, std::vector<int>{0});
    EXPECT_TRUE(r.messages.empty());
}

struct Stamped : MidiParserDelegate {
    std::vector<std::pair<int, std::uint64_t>> got;  // (port, timestamp)
    bool receiveNoteOnOfChannelTimestamp(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t port,
                                         std::uint64_t ts) override {
        got.emplace_back(port, ts);
        return true;
    }
};

TEST(MidiParser, TimestampFormIsPreferredAndCarriesThePort) {
    Stamped r;
    MidiParser parser;
    parser.setPort(4);
    parser.setMidiReceiver(&r);
    const Bytes b{0x90, 0x3C, 0x64};
    parser.setMidiData(b.data(), 3, 1234);
    EXPECT_EQ(r.got, (std::vector<std::pair<int, std::uint64_t>>{{4, 1234}}));
}

TEST(MidiParser, PartialStateSurvivesChunkBoundariesUntilTheReceiverIsReplaced) {
    MidiParser parser;
    MidiMessageCollector c;
    parser.setMidiReceiver(&c);
    const Bytes a{0x90, 0x3C}, b{0x64, 0x3E};
    parser.setMidiData(a.data(), 2, 0);
    parser.setMidiData(b.data(), 2, 0);
    EXPECT_EQ(c.messages.size(), 1u);  // 3E waits for its velocity
    parser.setMidiReceiver(&c);        // clears the state: 50 alone is dropped
    const Bytes d{0x50};
    parser.setMidiData(d.data(), 1, 0);
    EXPECT_EQ(c.messages.size(), 1u);
}

TEST(ByteRing, SetupRefusesBadArgumentsAndKeepsOneSlotFree) {
    std::uint8_t store[4];
    ByteRing r;
    EXPECT_FALSE(r.setup(nullptr, 4, 1));
    EXPECT_FALSE(r.setup(store, 1, 1));
    EXPECT_FALSE(r.setup(store, 4, 0));
    EXPECT_EQ(r.buf, nullptr);
    ASSERT_TRUE(r.setup(store, 4, 1));
    EXPECT_TRUE(r.push(1) && r.push(2) && r.push(3));
    EXPECT_FALSE(r.push(4));
    EXPECT_EQ(r.count(), 3u);
}

// ---- seeded random streams ----

using Messages = std::vector<Bytes>;

Bytes channelMessage(std::mt19937& rng, std::uint8_t status = 0) {
    static const std::uint8_t kinds[] = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
    if (status == 0) status = kinds[rng() % 7] | static_cast<std::uint8_t>(rng() % 16);
    Bytes m{status};
    const int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    for (int i = 0; i < n; ++i) m.push_back(static_cast<std::uint8_t>(rng() % 128));
    return m;
}

Bytes sysExMessage(std::mt19937& rng, std::size_t maxData) {
    Bytes m{0xF0};
    const std::size_t n = rng() % (maxData + 1);
    for (std::size_t i = 0; i < n; ++i) m.push_back(static_cast<std::uint8_t>(rng() % 128));
    m.push_back(0xF7);
    return m;
}

Bytes sysCommon(std::mt19937& rng) {
    switch (rng() % 4) {
    case 0: return {0xF1, static_cast<std::uint8_t>(rng() % 128)};
    case 1: return {0xF2, static_cast<std::uint8_t>(rng() % 128), static_cast<std::uint8_t>(rng() % 128)};
    case 2: return {0xF3, static_cast<std::uint8_t>(rng() % 128)};
    default: return {0xF6};
    }
}

// Stream 1: running status, real-time bytes anywhere (inside channel messages
// and SysEx too), SysEx and system common. Returns the stream; `expected` gets
// the messages in the order the parser must deliver them.
Bytes runningStatusStream(unsigned seed, Messages& expected) {
    std::mt19937 rng(seed);
    static const std::uint8_t realtime[] = {0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    Bytes stream;
    std::uint8_t running = 0;  // status the parser holds for running status
    auto emit = [&](const Bytes& m, bool wire) {
        // Real-time bytes may fall between any two bytes of a message.
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (wire || i > 0) stream.push_back(m[i]);
            if (i + 1 < m.size() && rng() % 8 == 0) {
                const std::uint8_t rt = realtime[rng() % 8];
                stream.push_back(rt);
                expected.push_back({rt});
            }
        }
        expected.push_back(m);
    };
    for (int k = 0; k < 3000; ++k) {
        const unsigned what = rng() % 20;
        if (what < 14) {
            // Often the same status again, sent under running status.
            const Bytes m = channelMessage(rng, running != 0 && rng() % 2 == 0 ? running : 0);
            const bool wire = m[0] != running || rng() % 4 == 0;
            emit(m, wire);
            running = m[0];
        } else if (what < 16) {
            emit(sysExMessage(rng, 300), true);
            running = 0;
        } else if (what < 18) {
            emit(sysCommon(rng), true);
            running = 0;
        } else {
            const std::uint8_t rt = realtime[rng() % 8];
            stream.push_back(rt);
            expected.push_back({rt});  // between messages: running status stays
        }
    }
    return stream;
}

TEST(MidiParser, RandomStreamWithRunningStatusParsesToTheMessagesItWasMadeFrom) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Messages expected;
        const Bytes stream = runningStatusStream(seed, expected);
        MidiParser parser;
        MidiMessageCollector c;
        parser.setMidiReceiver(&c);
        // Feed in uneven chunks: state must carry across them.
        std::mt19937 cut(seed * 77);
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min<std::size_t>(1 + cut() % 97, stream.size() - at);
            parser.setMidiData(stream.data() + at, static_cast<std::uint32_t>(n), 0);
            at += n;
        }
        ASSERT_EQ(c.messages.size(), expected.size()) << "seed " << seed;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(MidiMessageCollector::hex(c.messages[i]), MidiMessageCollector::hex(expected[i]))
                << "seed " << seed << " message " << i;
        }
    }
}

// Stream 2: what mido's parser also reads correctly: an explicit status on
// every channel message, whole SysEx under 4095 bytes, real-time bytes only
// between messages or inside SysEx, no F4, F5, F9, FD or stray F7.
Bytes explicitStatusStream(unsigned seed) {
    std::mt19937 rng(seed);
    static const std::uint8_t realtime[] = {0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF};
    Bytes stream;
    for (int k = 0; k < 4000; ++k) {
        const unsigned what = rng() % 20;
        if (what < 14) {
            const Bytes m = channelMessage(rng);
            stream.insert(stream.end(), m.begin(), m.end());
        } else if (what < 16) {
            Bytes m = sysExMessage(rng, what == 15 ? 4000 : 40);
            for (std::size_t i = 0; i < m.size(); ++i) {
                stream.push_back(m[i]);
                if (i + 1 < m.size() && rng() % 50 == 0) stream.push_back(realtime[rng() % 6]);
            }
        } else if (what < 18) {
            const Bytes m = sysCommon(rng);
            stream.insert(stream.end(), m.begin(), m.end());
        } else {
            stream.push_back(realtime[rng() % 6]);
        }
    }
    return stream;
}

TEST(MidiParser, ExplicitStatusStreamMatchesMido) {
    NW_REQUIRE_PYTHON("mido");
    const std::string script = R"PY(
import sys, mido
p = mido.Parser()
p.feed(sys.stdin.buffer.read())
for m in p:
    print(' '.join('%02X' % b for b in m.bytes()))
)PY";
    for (unsigned seed : {11u, 12u}) {
        const Bytes stream = explicitStatusStream(seed);
        const auto ours = parseToHex(stream);
        const auto r = testing::runPython(script, {}, std::string(stream.begin(), stream.end()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> theirs;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) theirs.push_back(line);
        ASSERT_GT(ours.size(), 4000u);
        EXPECT_EQ(ours, theirs) << "seed " << seed;
        // The harness reads the stream in pieces of at most 4096 bytes; the
        // parser's state carries across them, so its lines are mido's too.
        ASSERT_GT(stream.size(), 3u * 4096u);
        // From a file: the harness prints while it reads, and a pipe written
        // in one blocking write would wait on its full output pipe.
        nw::testing::TestHome home;
        const auto path = home.root() / "stream.bin";
        nw::testing::writeFile(path, stream);
        const auto tool = testing::runProcess({"/bin/sh", "-c", std::string(NW_MIDIPARSE_BIN) + " < '" + path.string() + "'"});
        ASSERT_EQ(tool.exitCode, 0) << tool.err;
        EXPECT_EQ(tool.out, r.out) << "seed " << seed;
    }
}

// Each message is printed as soon as its bytes have come, while the input is
// still open: the harness streams instead of reading to the end first.
TEST(NwMidiparse, PrintsWhatHasComeBeforeTheInputEnds) {
    testing::ChildProcess parse({NW_MIDIPARSE_BIN}, std::chrono::milliseconds(20000));
    // Each line's newline (0A) is the message's last data byte.
    ASSERT_TRUE(parse.writeLine("\x90\x3C"));
    EXPECT_TRUE(parse.waitForLine("90 3C 0A", std::chrono::milliseconds(3000))) << parse.standardError();
    ASSERT_TRUE(parse.writeLine("\x3E"));  // running status
    EXPECT_TRUE(parse.waitForLine("90 3E 0A", std::chrono::milliseconds(3000))) << parse.standardError();
    parse.closeInput();
    EXPECT_EQ(parse.wait(std::chrono::milliseconds(3000)), 0);
}

TEST(NwMidiparse, PrintsOneMessagePerLineWithStatusRestored) {
    const std::string in{'\x90', '\x3C', '\x64', '\x3E', '\xF8', '\x50', '\xF0', '\x01', '\xF7'};
    const auto r = testing::runProcess({NW_MIDIPARSE_BIN}, in);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "90 3C 64\nF8\n90 3E 50\nF0 01 F7\n");
}

}  // namespace
}  // namespace nw::midi
