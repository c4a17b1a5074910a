// The GS translator: its documented cases as one table whose input and
// expected output bytes python3-mido builds (GS messages with their real
// checksums, QV messages as mido writes System Exclusive), the GS reset's
// whole output in order, and the translated messages reaching the main object
// through the parser's re-parse entry.
#include "sources_softsynth/tests/support/PartTaps.h"
#include "sources_softsynth/midiin/GsTranslator.h"
#include "sources_softsynth/midiin/TgMidiParser.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"
#include "platform/testing/Process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const uint8_t* data, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

Bytes FromHex(const std::string& hex) {
    Bytes out;
    std::istringstream in(hex);
    for (std::string byte; in >> byte;) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

// A translator whose output is collected as hex lines.
struct Collector {
    GsTranslator gs;
    std::vector<std::string> out;
    Collector() {
        gs.GsInit(
            [](void* user, const uint8_t* data, int length) {
                static_cast<Collector*>(user)->out.push_back(Hex(data, length));
            },
            this);
    }
    void send(const Bytes& m) { gs.GsReceive(m.data(), static_cast<int>(m.size())); }
};

// The helpers every script below shares: gs() builds a GS data set message
// with its checksum, qv() a QV parameter change, both through mido.
const char* kHelpers = R"PY(
import mido
def hx(b): return ' '.join('%02X' % x for x in b)
def gs(addr, data, dev=0x10, model=0x42):
    body = list(addr) + list(data)
    cs = (128 - sum(body) % 128) % 128
    return mido.Message('sysex', data=[0x41, dev, model, 0x12] + body + [cs]).bytes()
def qv(hh, mm, ll, *data, dev=0):
    return mido.Message('sysex', data=[0x43, 0x10 | dev, 0x4C, hh, mm, ll] + list(data)).bytes()
def cc(ch, c, v): return mido.Message('control_change', channel=ch, control=c, value=v).bytes()
def pc(ch, p): return mido.Message('program_change', channel=ch, program=p).bytes()
def part(p, ll, v, dev=0): return qv(0x08, p, ll, v, dev=dev)
def fx(ll, *v): return qv(0x02, 0x01, ll, *v)
def reset(dev=0x10):
    out = [qv(0x00, 0x00, 0x7E, 0x00, dev=dev & 15)]
    for p in range(16):
        r, b = (6, 0x76) if p == 9 else (2 if p < 9 else 0, 0x77)
        out += [qv(0x08, p, ll, v, dev=dev & 15) for ll, v in ((0, r), (1, b), (2, 0), (3, 0))]
    rev = [(0x02, 0x12), (0x03, 0x0A), (0x04, 0x08), (0x05, 0x12), (0x06, 0x36), (0x0C, 0x40),
           (0x10, 0x00), (0x11, 0x04), (0x12, 0x32), (0x13, 0x08), (0x14, 0x40)]
    out += [qv(0x02, 0x01, 0x00, 0x01, 0x01, dev=dev & 15)] + [qv(0x02, 0x01, a, v, dev=dev & 15) for a, v in rev]
    cho = [(0x22, 0x08), (0x23, 0x19), (0x24, 0x44), (0x25, 0x05), (0x2C, 0x40), (0x30, 0x28)]
    out += [qv(0x02, 0x01, 0x20, 0x41, 0x00, dev=dev & 15)] + [qv(0x02, 0x01, a, v, dev=dev & 15) for a, v in cho]
    return out
def emit(name, ins, outs):
    print('CASE ' + name)
    for m in ins: print('IN ' + hx(m))
    for m in outs: print('OUT ' + hx(m))
)PY";

struct Case {
    std::string name;
    std::vector<Bytes> in;
    std::vector<std::string> out;
};

std::vector<Case> RunCases(const std::string& body) {
    const auto r = nw::testing::runPython(std::string(kHelpers) + body);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<Case> cases;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CASE ", 0) == 0) cases.push_back({line.substr(5), {}, {}});
        else if (!cases.empty() && line.rfind("IN ", 0) == 0) cases.back().in.push_back(FromHex(line.substr(3)));
        else if (!cases.empty() && line.rfind("OUT ", 0) == 0) cases.back().out.push_back(line.substr(4));
    }
    return cases;
}

TEST(GsTranslator, DocumentedCases) {
    NW_REQUIRE_PYTHON("mido");
    const auto cases = RunCases(R"PY(
emit('bank select is captured, the program change carries it', [cc(0, 0, 5), pc(0, 0x10)],
     [part(0, 1, 0x77), part(0, 2, 5), part(0, 3, 0x10)])
emit('bank LSB is dropped, other controllers pass', [cc(0, 32, 3), cc(0, 7, 100), cc(15, 91, 0)],
     [cc(0, 7, 100), cc(15, 91, 0)])
emit('channel 10 reaches the drum block', [pc(9, 5)], [part(9, 1, 0x76), part(9, 2, 0), part(9, 3, 5)])
emit('blocks sharing a channel answer in block order', [gs([0x40, 0x11, 0x02], [3]), pc(3, 7), pc(0, 7)],
     [part(0, 4, 3), part(0, 1, 0x77), part(0, 2, 0), part(0, 3, 7), part(3, 1, 0x77), part(3, 2, 0), part(3, 3, 7)])
emit('receive channel 16 or more is none', [gs([0x40, 0x11, 0x02], [0x10]), pc(0, 1)], [part(0, 4, 127)])
emit('a drum block takes bank 76 and no captured bank',
     [gs([0x40, 0x11, 0x15], [1]), cc(0, 0, 8), pc(0, 0x10)],
     [part(0, 7, 2), part(0, 1, 0x76), part(0, 2, 0), part(0, 3, 0x10)])
emit('drum 2, then back to normal with a bank and program reset',
     [gs([0x40, 0x12, 0x15], [5]), gs([0x40, 0x12, 0x15], [0])],
     [part(1, 7, 3), part(1, 7, 0), part(1, 1, 0x77), part(1, 2, 0), part(1, 3, 0)])
emit('receive program change off', [gs([0x40, 0x11, 0x05], [0]), pc(0, 1)], [part(0, 0x32, 0)])
emit('receive bank select off keeps the old bank', [cc(0, 0, 4), gs([0x40, 0x11, 0x23], [0]), cc(0, 0, 9), pc(0, 1)],
     [part(0, 0x40, 0), part(0, 1, 0x77), part(0, 2, 4), part(0, 3, 1)])
emit('receive control change off stops the capture', [gs([0x40, 0x11, 0x06], [0]), cc(0, 0, 9), pc(0, 1)],
     [part(0, 0x33, 0), part(0, 1, 0x77), part(0, 2, 0), part(0, 3, 1)])
emit('part bank and program in one message', [gs([0x40, 0x12, 0x00], [8, 20])],
     [part(1, 1, 0x77), part(1, 2, 8), part(1, 3, 20)])
emit('two-byte part parameter', [gs([0x40, 0x1A, 0x17], [0x40, 0x41])], [qv(0x08, 10, 0x09, 0x40, 0x41)])
emit('twelve scale-tune bytes, one message each', [gs([0x40, 0x10, 0x40], list(range(52, 64)))],
     [part(9, 0x41 + i, 52 + i) for i in range(12)])
emit('part parameters by table', [gs([0x40, 0x11, a], [v]) for a, v in
     ((0x03, 1), (0x07, 2), (0x12, 3), (0x13, 4), (0x14, 9), (0x14, 0), (0x19, 5), (0x1F, 6), (0x20, 7),
      (0x22, 8), (0x37, 9), (0x18, 1), (0x38, 1))],
     [part(0, ll, v) for ll, v in ((0x30, 1), (0x34, 2), (0x3F, 3), (0x05, 4), (0x06, 1), (0x06, 0), (0x0B, 5),
      (0x59, 6), (0x60, 7), (0x13, 8), (0x17, 9))])
emit('controller blocks', [gs([0x40, 0x23, a], [5]) for a in (0x00, 0x16, 0x20, 0x46, 0x50, 0x56, 0x03, 0x57)],
     [part(2, ll, 5) for ll in (0x1D, 0x28, 0x4D, 0x5F, 0x61, 0x66)])
emit('GS device byte picks the QV device', [gs([0x40, 0x11, 0x13], [1], dev=0x03), gs([0x40, 0x11, 0x13], [1], dev=0x1F)],
     [part(0, 0x05, 1, dev=3), part(0, 0x05, 1, dev=15)])
emit('system block', [gs([0x40, 0x00, 0x00], [0, 4, 0, 0]), gs([0x40, 0x00, 0x04], [100]), gs([0x40, 0x00, 0x05], [70])],
     [qv(0, 0, 0, 0, 4, 0, 0), qv(0, 0, 4, 100), qv(0, 0, 6, 70)])
emit('reverb time under macro 4', [gs([0x40, 0x01, 0x34], [t]) for t in (0x40, 0x50, 0x7F)],
     [fx(0x02, 0x12), fx(0x02, 23), fx(0x02, 57)])
rev0 = [fx(0x00, 2, 0), fx(0x02, 16), fx(0x03, 10), fx(0x04, 12), fx(0x05, 20), fx(0x06, 48), fx(0x0C, 64),
        fx(0x10, 0), fx(0x11, 4), fx(0x12, 40), fx(0x13, 7), fx(0x14, 64)]
emit('reverb macro 0 then its time rule', [gs([0x40, 0x01, 0x30], [0]), gs([0x40, 0x01, 0x34], [0x40])],
     rev0 + [fx(0x02, 13)])
emit('the macro 0 time rule rounds, then follows t - 78', [gs([0x40, 0x01, 0x30], [0])] +
     [gs([0x40, 0x01, 0x34], [t]) for t in (7, 0x7F)], rev0 + [fx(0x02, 1), fx(0x02, 49)])
emit('reverb character keeps the stored settings', [gs([0x40, 0x01, 0x32], [9]), gs([0x40, 0x01, 0x33], [90]),
     gs([0x40, 0x01, 0x31], [6])],
     [fx(0x06, 43), fx(0x0C, 90), fx(0x00, 2, 0), fx(0x02, 18), fx(0x03, 0), fx(0x04, 63), fx(0x05, 0), fx(0x06, 43),
      fx(0x0C, 90), fx(0x10, 16), fx(0x11, 0), fx(0x12, 0), fx(0x13, 10), fx(0x14, 90)])
emit('chorus', [gs([0x40, 0x01, 0x38], [9])] + [gs([0x40, 0x01, a], [v]) for a, v in
     ((0x3A, 1), (0x3B, 0x7F), (0x3C, 3), (0x3D, 0x30), (0x3D, 3), (0x3E, 0x30), (0x3E, 0x7F), (0x3F, 4), (0x39, 1))],
     [fx(0x20, 0x41, 0), fx(0x22, 0), fx(0x23, 127), fx(0x24, 104), fx(0x25, 127), fx(0x2C, 64), fx(0x30, 40),
      fx(0x2C, 1), fx(0x24, 127), fx(0x25, 3), fx(0x22, 127), fx(0x22, 8), fx(0x23, 64), fx(0x23, 127), fx(0x2E, 4)])
emit('drum map', [gs([0x41, 0x12, 0x24], [5]), gs([0x41, 0x07, 0x24], [6]), gs([0x41, 0x09, 0x24], [6])],
     [qv(0x31, 0x24, 0x02, 5), qv(0x30, 0x24, 0x09, 6)])
emit('channel messages by their lengths', [[0x92, 0x3C, 0x64], [0x82, 0x3C, 0x40], [0xA1, 1, 2], [0xE0, 0, 0x40],
     [0xD3, 0x20], [0xD3, 0x20, 0x00], [0x92, 0x3C], [0x92, 0x3C, 0x80], [0xF8], [0xF2, 1, 2]],
     [[0x92, 0x3C, 0x64], [0x82, 0x3C, 0x40], [0xA1, 1, 2], [0xE0, 0, 0x40], [0xD3, 0x20]])
good = gs([0x40, 0x01, 0x33], [0x40])
emit('malformed GS messages are ignored', [
     good[:-2] + [0x80, 0xF7],                # checksum 0x80
     good[:-1] + [0x00],                      # no F7 at the end
     good[:2] + [0x20] + good[3:],            # device byte 0x20
     gs([0x40, 0x01, 0x33], [0x40], model=0x16),
     gs([0x40, 0x01, 0x33], [0x40, 0x00]),    # one byte too many
     good[:4] + [0x11] + good[5:],            # not a data set
     gs([0x40, 0x11, 0x00], [1]),             # bank and program need two bytes
     gs([0x40, 0x00, 0x7F], [1]),             # a reset needs data 0
     gs([0x10, 0x00, 0x00], [0x20] * 32, model=0x45),  # display text changes nothing
     good],
     [fx(0x0C, 0x40)])
emit('a GS reset restores the layout', [gs([0x40, 0x11, 0x02], [5]), gs([0x40, 0x11, 0x15], [1]),
     gs([0x40, 0x01, 0x30], [0]), gs([0x40, 0x00, 0x7F], [0]), pc(0, 3), gs([0x40, 0x01, 0x34], [0x40])],
     [part(0, 4, 5), part(0, 7, 2)] + rev0 + reset() +
     [part(0, 1, 0x77), part(0, 2, 0), part(0, 3, 3), fx(0x02, 0x12)])
)PY");
    ASSERT_GE(cases.size(), 25u);
    for (const Case& c : cases) {
        Collector t;
        for (const Bytes& m : c.in) t.send(m);
        EXPECT_EQ(t.out, c.out) << c.name;
    }
}

TEST(GsTranslator, ResetEmitsItsEightyFourMessagesInOrder) {
    NW_REQUIRE_PYTHON("mido");
    // Device byte 0x13: every message of the reset names QV device 3.
    const auto cases = RunCases(R"PY(
emit('reset', [gs([0x40, 0x00, 0x7F], [0], dev=0x13)], reset(dev=0x13))
)PY");
    ASSERT_EQ(cases.size(), 1u);
    const Case& c = cases[0];
    ASSERT_EQ(c.out.size(), 84u);  // system on, 16 parts x 4, 12 reverb, 7 chorus
    Collector t;
    t.send(c.in.at(0));
    ASSERT_EQ(t.out.size(), c.out.size());
    for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(t.out[i], c.out[i]) << "message " << i;
    EXPECT_EQ(t.out.front(), "F0 43 13 4C 00 00 7E 00 F7");
    EXPECT_EQ(t.out[1 + 9 * 4 + 1], "F0 43 13 4C 08 09 01 76 F7");  // part 9 takes the drum bank
    EXPECT_EQ(t.out.back(), "F0 43 13 4C 02 01 30 28 F7");
}

// Through the parser: translated messages come back through the re-parse
// entry and reach the parts as QV part parameters.
TEST(GsTranslator, TranslatedMessagesReachTheParts) {
    nwtest::TgMainFixture f;
    auto p = std::make_unique<TgMidiParser>();
    p->SetMain(f.main.get());
    auto send = [&](const Bytes& m) { p->Receive(m.data(), static_cast<int>(m.size())); };
    auto bankMsb = [&](int part) { return f.read(0x08, 0x01, 0, static_cast<uint8_t>(part)); };
    send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    ASSERT_EQ(p->mode(), TG_MODE_GS);
    EXPECT_EQ(bankMsb(0), 0x77);
    EXPECT_EQ(bankMsb(9), 0x76);
    // Bank 5, program 0x10 on channel 2 (block 3, part 2).
    send({0xB2, 0x00, 0x05});
    send({0xC2, 0x10});
    auto got = [&](int part, int number, int value) {
        for (const PartMsgCall& c : nwtest::Calls(f.main->parts[static_cast<size_t>(part)]))
            if (c.family == kFamilyQv08 && c.number == number && c.value == value) return true;
        return false;
    };
    EXPECT_TRUE(got(2, 0x02, 5));
    EXPECT_TRUE(got(2, 0x03, 0x10));
    EXPECT_FALSE(got(1, 0x03, 0x10));
    // Block 1 (part 0) made a drum part; its next program takes the drum bank.
    send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x01, 0x19, 0xF7});
    send({0xC0, 0x00});
    EXPECT_EQ(bankMsb(0), 0x76);
    EXPECT_EQ(p->mode(), TG_MODE_GS);
}

}  // namespace
