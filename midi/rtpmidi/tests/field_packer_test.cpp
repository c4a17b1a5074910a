// The field packer, the delta-time code (against python3-mido), message kinds
// and lengths, and the byte ring and message ring bounds.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"
#include "midi/rtpmidi/MidiMessage.h"
#include "platform/testing/Process.h"

namespace nw::rtpmidi {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct PackCase {
    const char* format;
    std::vector<std::uint32_t> values;
    std::int32_t result;
    Bytes bytes;
};

TEST(FieldPacker, PacksFieldsOrRefusesInvalidFormats) {
    const std::vector<PackCase> cases = {
        {"b11114", {1, 0, 1, 1, 9}, 1, {0xB9}},
        {"b17b44", {0, 127, 31, 31}, 2, {0x7F, 0xFF}},  // each value masked to its width
        {"b17", {1, 127}, 1, {0xFF}},
        {"b44", {0, 31}, 1, {0x0F}},  // an unmasked value would spill into its neighbour
        {"csl", {0x1AB, 0x12345, 0xDEADBEEF}, 7, {0xAB, 0x23, 0x45, 0xDE, 0xAD, 0xBE, 0xEF}},
        {"b18", {0, 0}, kApiInvalid, {}},     // widths add up to 9
        {"b107", {0, 0, 0}, kApiInvalid, {}}, // digit 0
        {"b9", {0}, kApiInvalid, {}},
        {"b", {}, kApiInvalid, {}},
        {"cx", {0, 0}, kApiInvalid, {}},
        {"b44", {1}, kApiInvalid, {}},        // one value short
    };
    for (const auto& c : cases) {
        std::uint8_t out[8] = {};
        std::int32_t rc = kApiInternal;
        switch (c.values.size()) {
            case 0: rc = packByFormat(out, sizeof out, c.format, {}); break;
            case 1: rc = packByFormat(out, sizeof out, c.format, {c.values[0]}); break;
            case 2: rc = packByFormat(out, sizeof out, c.format, {c.values[0], c.values[1]}); break;
            case 3: rc = packByFormat(out, sizeof out, c.format, {c.values[0], c.values[1], c.values[2]}); break;
            case 4: rc = packByFormat(out, sizeof out, c.format, {c.values[0], c.values[1], c.values[2], c.values[3]}); break;
            default:
                rc = packByFormat(out, sizeof out, c.format,
                                  {c.values[0], c.values[1], c.values[2], c.values[3], c.values[4]});
        }
        EXPECT_EQ(rc, c.result) << c.format;
        if (rc > 0) {
            EXPECT_EQ(Bytes(out, out + rc), c.bytes) << c.format;
        }
    }
}

TEST(FieldPacker, FieldThatDoesNotFitWritesNothingAndUnpackReadsBigEndian) {
    std::uint8_t out[2] = {0x55, 0x55};
    EXPECT_EQ(packByFormat(out, 1, "s", {0x1234}), kApiNoRoom);
    EXPECT_EQ(out[0], 0x55);
    std::uint8_t twenty[20];
    EXPECT_EQ(packByFormat(twenty, sizeof twenty, "sccllll", {1, 2, 3, 4, 5, 6, 7}), 20);

    const std::uint8_t in[] = {0xB9, 0x12, 0x34, 0xCA, 0xFE, 0xBA, 0xBE};
    std::uint8_t b = 0, j = 0, z = 0, p = 0, len = 0;
    std::uint16_t s = 0;
    std::uint32_t l = 0;
    EXPECT_EQ(unpackByFormat(in, sizeof in, "b11114sl", {&b, &j, &z, &p, &len, &s, &l}), 7);
    EXPECT_EQ((Bytes{b, j, z, p, len}), (Bytes{1, 0, 1, 1, 9}));
    EXPECT_EQ(s, 0x1234);
    EXPECT_EQ(l, 0xCAFEBABEu);
    EXPECT_EQ(unpackByFormat(in, 2, "l", {&l}), kApiNoRoom);
}

TEST(DeltaTime, EncodesLikeTheMidiFileCodeAndRefusesLongRuns) {
    const std::vector<std::pair<std::uint32_t, Bytes>> cases = {
        {0, {0x00}}, {127, {0x7F}}, {128, {0x81, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {0x00}},  // only the low 28 bits are kept
    };
    for (const auto& [value, bytes] : cases) {
        std::uint8_t out[4];
        const std::int32_t n = vlqEncode(value, out, sizeof out);
        ASSERT_GT(n, 0);
        EXPECT_EQ(Bytes(out, out + n), bytes) << value;
    }
    std::uint8_t small[1];
    EXPECT_EQ(vlqEncode(128, small, 1), kApiNoRoom);
    std::uint32_t v = 0;
    const std::uint8_t runaway[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(vlqDecode(runaway, sizeof runaway, &v), kApiInvalid);
    const std::uint8_t cut[] = {0x81};
    EXPECT_EQ(vlqDecode(cut, sizeof cut, &v), kApiInvalid);  // never reads past what is available
    const std::uint8_t two[] = {0x81, 0x00, 0x55};
    EXPECT_EQ(vlqDecode(two, sizeof two, &v), 2);
    EXPECT_EQ(v, 128u);
}

TEST(DeltaTime, TenThousandSeededValuesMatchMidoAndDecodeBack) {
    NW_REQUIRE_PYTHON("mido");
    std::mt19937 rng(20261227);
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 10000; ++i) values.push_back(rng() & 0x0FFFFFFFu);
    values[0] = 0;
    values[1] = 0x0FFFFFFF;
    std::ostringstream in;
    for (std::uint32_t v : values) in << v << '\n';
    const auto r = nw::testing::runPython(
        "import sys\nfrom mido.midifiles.midifiles import encode_variable_int\n"
        "for line in sys.stdin:\n    print(bytes(encode_variable_int(int(line))).hex())\n",
        {}, in.str());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    std::string hex;
    for (std::uint32_t v : values) {
        ASSERT_TRUE(std::getline(out, hex));
        std::uint8_t buf[4];
        const std::int32_t n = vlqEncode(v, buf, sizeof buf);
        std::string ours;
        static const char* digits = "0123456789abcdef";
        for (int i = 0; i < n; ++i) {
            ours += digits[buf[i] >> 4];
            ours += digits[buf[i] & 15];
        }
        ASSERT_EQ(ours, hex) << v;
        std::uint32_t back = 0;
        ASSERT_EQ(vlqDecode(buf, static_cast<std::size_t>(n), &back), n);
        ASSERT_EQ(back, v);
    }
}

TEST(MessageKinds, ClassifiedByFirstAndLastByte) {
    struct Case {
        std::uint8_t first, last;
        std::uint32_t kind;
    };
    const Case cases[] = {
        {0x90, 0x64, kKindChannel}, {0x3C, 0x00, kKindChannel}, {0xF8, 0xF8, kKindRealTime},
        {0xF0, 0xF7, kKindSysExComplete}, {0xF0, 0xF5, kKindSysExCompleteDropped}, {0xF0, 0xF0, kKindSysExFirst},
        {0xF7, 0xF0, kKindSysExMiddle}, {0xF7, 0xF7, kKindSysExLast}, {0xF7, 0xF5, kKindSysExLastDropped},
        {0xF7, 0xF4, kKindSysExCancelled}, {0xF0, 0xF4, kKindNone}, {0xF2, 0x00, kKindSystemCommon},
        {0xF5, 0x11, kKindUndefinedCommon}, {0xF4, 0xF7, kKindUndefinedCommon},
    };
    for (const auto& c : cases) EXPECT_EQ(midiKindOf(c.first, c.last), c.kind) << int(c.first) << " " << int(c.last);
    const std::pair<std::uint8_t, std::uint32_t> lengths[] = {{0x80, 3}, {0xBF, 3}, {0xC5, 2}, {0xDF, 2}, {0xE0, 3},
                                                              {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xFE, 1},
                                                              {0xF0, 0}, {0xF4, 0}, {0xF7, 0}};
    for (const auto& [status, length] : lengths) EXPECT_EQ(midiLengthOf(status), length) << int(status);
    EXPECT_TRUE(isSysExFramePair(0xF4, 0xF7));
    EXPECT_FALSE(isSysExFramePair(0xF0, 0xF4));
    const std::uint8_t mtc[] = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0xF7};
    EXPECT_TRUE(isMtcFullFrame(mtc, sizeof mtc));
    EXPECT_FALSE(isMtcFullFrame(mtc, 9));
}

TEST(Rings, HoldOneLessThanTheirSizeAndCopyAcrossTheWrap) {
    std::uint8_t data[8];
    ByteRing ring;
    byteRingInit(&ring, data, sizeof data);
    MidiMessage m;
    midiMsgInit(&m);
    ASSERT_EQ(midiMsgBeginInRing(&m, &ring), 0);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(midiMsgAppend(&m, static_cast<std::uint8_t>(i)), 0);
    EXPECT_EQ(midiMsgAppend(&m, 7), kApiNoRoom);
    midiMsgRelease(&m);  // the bytes go back to the ring
    EXPECT_EQ(byteRingFree(&ring), 7u);
    // A message that starts near the end reads on from the start.
    ASSERT_EQ(midiMsgBeginInRing(&m, &ring), 0);
    for (std::uint8_t b : {0xF0, 0x01, 0x02, 0xF7}) ASSERT_EQ(midiMsgAppend(&m, b), 0);
    std::uint8_t out[4];
    ASSERT_EQ(midiMsgCopyOut(&m, out, sizeof out), 0);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xF0, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(midiMsgCopyOut(&m, out, 3), kApiNoRoom);
    std::uint8_t body[4];
    std::uint64_t size = sizeof body;
    ASSERT_EQ(midiMsgSysExBody(&m, body, &size), 0);
    EXPECT_EQ(Bytes(body, body + size), (Bytes{0x01, 0x02}));

    MidiMessage records[4];
    MidiMessageRing mr;
    msgRingInit(&mr, records, 4);
    MidiMessage note;
    const std::uint8_t on[] = {0x90, 0x3C, 0x64};
    midiMsgSetInline(&note, on, 3);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(msgRingPush(&mr, &note), 0);
    EXPECT_EQ(msgRingPush(&mr, &note), kApiNoRoom);
    EXPECT_EQ(msgRingCount(&mr), 3u);
    EXPECT_EQ(midiMsgAppend(&note, 0x01), kApiNoRoom);  // inline bytes end at three

    SmallValueSet set;
    smallSetInit(&set);
    for (std::uint32_t i = 0; i < 13; ++i) ASSERT_EQ(smallSetAdd(&set, i), 0);
    EXPECT_EQ(smallSetAdd(&set, 5), 0);  // present already
    EXPECT_EQ(smallSetAdd(&set, 99), kApiNoRoom);
    std::uint32_t v = 0;
    EXPECT_EQ(smallSetGet(&set, 13, &v), kApiInvalid);
}

}  // namespace
}  // namespace nw::rtpmidi
