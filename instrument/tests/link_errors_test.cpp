// Both maps as one table, written from the code numbering rather than from
// the implementation's switch.
#include <gtest/gtest.h>

#include "instrument/LinkErrorCodes.h"

namespace nw::instrument {
namespace {

// Each row feeds a and b to the map it names and compares the whole 32-bit code. The pair means
// something different per map: for kOxa, a is the result and b an error number that counts with
// 10005, while for kKfp, b counts when a is 16. So {16, 5} gives 0x03000027, but {99, 5} gives
// 0x03000003.
TEST(LinkErrorCodes, BothMaps) {
    enum Map { kOxa, kKfp };
    struct Case {
        Map map;
        // Signed 64 bits hold the values for both maps, which take a as std::int32_t and
        // std::uint64_t, so the call below casts per map.
        std::int64_t a;
        std::uint64_t b;
        std::uint32_t code;
    };
    // Boundary rows sit on both sides of each run. With 10005, 0x7F is still added to 0x12000000,
    // while 0x80 gives 0x02000003, the same code as the unlisted 10010. In the kKfp rows 32 to 37
    // map to 0x2D to 0x32 in the low byte, and 38 and 47, in the gap before 48, fall back to
    // 0x03000003.
    const Case cases[] = {
        // System Exclusive: an instrument error number, kept when it fits 7 bits.
        {kOxa, 10005, 0x45, 0x12000045}, {kOxa, 10005, 0x00, 0x12000000}, {kOxa, 10005, 0x7F, 0x1200007F},
        {kOxa, 10005, 0x80, 0x02000003}, {kOxa, 12, 0x45, 0x01000004},
        {kOxa, 10001, 0, 0x02000001}, {kOxa, 10002, 0, 0x02000002}, {kOxa, 10003, 0, 0x02000003},
        {kOxa, 10004, 0, 0x02000016}, {kOxa, 10006, 0, 0x02000018}, {kOxa, 10007, 0, 0x02000019},
        {kOxa, 10008, 0, 0x0200001A}, {kOxa, 10009, 0, 0x0200001B}, {kOxa, 0, 0, 0x02000003},
        {kOxa, 10010, 0, 0x02000003},
        // TCP, the instrument's result (client result 16).
        {kKfp, 16, 1, 0x03000001}, {kKfp, 16, 4, 0x03000002}, {kKfp, 16, 5, 0x03000027},
        {kKfp, 16, 6, 0x03000028}, {kKfp, 16, 8, 0x0300002A}, {kKfp, 16, 17, 0x0300002B},
        {kKfp, 16, 18, 0x0300002C}, {kKfp, 16, 32, 0x0300002D}, {kKfp, 16, 37, 0x03000032},
        {kKfp, 16, 48, 0x03000033}, {kKfp, 16, 65, 0x03000044}, {kKfp, 16, 66, 0x03000003},
        {kKfp, 16, 67, 0x03000045}, {kKfp, 16, 76, 0x0300004E}, {kKfp, 16, 77, 0x03000003},
        {kKfp, 16, 80, 0x0300004F}, {kKfp, 16, 112, 0x03000050}, {kKfp, 16, 0, 0x03000003},
        {kKfp, 16, 38, 0x03000003}, {kKfp, 16, 47, 0x03000003},
        // TCP, the client's own results.
        {kKfp, 2, 0, 0x03000001}, {kKfp, 10, 0, 0x03000024}, {kKfp, 11, 0, 0x03000002},
        {kKfp, 12, 0, 0x03000025}, {kKfp, 13, 0, 0x03000026}, {kKfp, 14, 0, 0x03000003},
        {kKfp, 15, 0, 0x03000002}, {kKfp, 17, 0, 0x03000003}, {kKfp, 99, 5, 0x03000003},
    };
    for (const auto& c : cases) {
        // The trace prints the map as a number and b in decimal, so the first row reads "0 10005
        // 69".
        SCOPED_TRACE(::testing::Message() << c.map << " " << c.a << " " << c.b);
        const std::uint32_t got = c.map == kOxa ? oxaResultToLinkError(static_cast<std::int32_t>(c.a), c.b)
                                                : kfpResultToLinkError(static_cast<std::uint64_t>(c.a), c.b);
        EXPECT_EQ(got, c.code);
    }
}

}  // namespace
}  // namespace nw::instrument
