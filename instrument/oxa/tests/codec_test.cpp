// The 7-bit packing: worked examples, group edges, and seeded round trips.
#include <gtest/gtest.h>

#include <random>

#include "instrument/oxa/OxaCodec.h"
#include "platform/testing/Bytes.h"

namespace nw::instrument::oxa {
namespace {

using nw::testing::Bytes;
using nw::testing::hexBytes;

// The 0xAA fill marks bytes the encoder leaves unwritten, and the returned count trims the buffer,
// so a wrong count shows up in the comparison.
Bytes pack(const Bytes& in) {
    Bytes out(oxaEncodeBufferSize(in.size()), 0xAA);
    out.resize(oxaEncode7bit(in.data(), static_cast<std::uint32_t>(in.size()), out.data()));
    return out;
}

Bytes unpack(const Bytes& in) {
    Bytes out(oxaDecodeBufferSize(in.size()), 0xAA);
    out.resize(oxaDecode7bit(in.data(), static_cast<std::uint32_t>(in.size()), out.data()));
    return out;
}

TEST(OxaCodec, PacksAndUnpacksByGroupsOfSeven) {
    // The first byte of a group collects the top bits, first data byte at bit 6: 80 is second
    // (0x20) and FF third (0x10), giving 30.
    EXPECT_EQ(pack(hexBytes("41 80 FF")), hexBytes("30 41 00 7F"));
    EXPECT_EQ(pack(hexBytes("80 01 02 03 04 05 86 87")), hexBytes("41 00 01 02 03 04 05 06 40 07"));
    struct Case {
        std::size_t in, packed;
    };
    // Packed size is n plus one byte for each started group of seven: 15 bytes make three groups,
    // so 15 + 3 = 18.
    for (Case c : {Case{0, 0}, {1, 2}, {7, 8}, {8, 10}, {14, 16}, {15, 18}}) {
        EXPECT_EQ(pack(Bytes(c.in, 0xFF)).size(), c.packed) << c.in;
        EXPECT_EQ(oxaPackedLength(c.in), c.packed) << c.in;
    }
    // Unpacking: 8 packed bytes give 7; a lone ninth byte gives nothing.
    for (Case c : {Case{8, 7}, {9, 7}, {10, 8}, {1, 0}, {0, 0}}) {
        EXPECT_EQ(unpack(Bytes(c.in, 0x7F)).size(), c.packed) << c.in;
    }
}

// The buffer starts as 0xAA, so zeros after the three decoded bytes can only come from the
// decoder.
TEST(OxaCodec, UnpackingZeroFillsSoATextIsTerminated) {
    Bytes out(oxaDecodeBufferSize(4), 0xAA);
    const Bytes packed = pack(nw::testing::textBytes("abc"));
    ASSERT_EQ(oxaDecode7bit(packed.data(), 4, out.data()), 3u);
    for (std::size_t i = 3; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
}

// The fixed seed repeats the same inputs, of 0 to 2000 bytes, on each run.
TEST(OxaCodec, SeededInputsRoundTrip) {
    std::mt19937 rng(20261227);
    for (int i = 0; i < 10000; ++i) {
        Bytes in(rng() % 2001);
        for (auto& b : in) b = static_cast<std::uint8_t>(rng());
        const Bytes packed = pack(in);
        ASSERT_EQ(packed.size(), oxaPackedLength(in.size()));
        for (auto b : packed) ASSERT_LT(b, 0x80);
        ASSERT_EQ(unpack(packed), in) << i;
    }
}

}  // namespace
}  // namespace nw::instrument::oxa
