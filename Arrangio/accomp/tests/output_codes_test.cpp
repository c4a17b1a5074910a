// The engine's output codes through the mixer into the bouncer's capture list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arrangio/accomp/frame/Mixer.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "platform/testing/Bytes.h"

using namespace Arrangio::accomp;
using Arrangio::styleconv::sEventRcv;
using nw::testing::hexBytes;
using nw::testing::hexString;

namespace {

// One captured event as text: "status ch post0 post1 post2 post3 gate" for a
// channel event, "F0 ch <data>" for a SysEx.
std::string captured(std::size_t i) {
    // The index is not checked here, so callers must stay below the list's size.
    const auto& e = *sEventRcv[i];
    char line[96];
    if (e.getStatus() == 0xF0) return "F0 " + std::to_string(e.getCh()) + " " + hexString(e.data());
    // The channel is decimal and the rest hexadecimal, the gate without padding, so a gate of zero
    // reads "0".
    std::snprintf(line, sizeof line, "%02X %u %02X %02X %02X %02X %llX", e.getStatus(), e.getCh(), e.post(0),
                  e.post(1), e.post(2), e.post(3), static_cast<unsigned long long>(e.getGateTime()));
    return line;
}

std::vector<std::string> capturedAll() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < sEventRcv.size(); ++i) out.push_back(captured(i));
    return out;
}

}  // namespace

TEST(OutputCodes, EachCodeListGivesWhatTheBouncerCaptures) {
    // The upper three bytes of a parameter code are its address and the lowest its value. Codes
    // 02010005, 02010106 and 02010207 have consecutive addresses, so one message carries the first
    // address, 02 01 00, and then the values 05 06 07.
    const std::string qv = "F0 0 " + hexString(hexBytes("43 10 4C 02 01 00 05 06 07 F7"));
    const std::string qv0 = "F0 0 " + hexString(hexBytes("43 10 4C 02 01 00 05 F7"));
    const std::string qv3 = "F0 0 " + hexString(hexBytes("43 10 4C 02 01 03 06 F7"));
    struct Case {
        const char* what;
        std::vector<std::uint64_t> codes;
        bool asList;
        std::uint64_t destination, source;
        std::vector<std::string> expected;
    };
    // In 9C3C6410 the top digit is the status, C is channel 12, and 3C 64 10 become the first
    // three post bytes.
    const Case cases[] = {
        {"note on", {0x9C3C6410}, false, 4, 16, {"90 12 3C 64 10 00 7FFFFFFF"}},
        {"note on of velocity 0 (a note end)", {0x9C3C0010}, false, 4, 16, {"90 12 3C 00 10 00 7FFFFFFF"}},
        {"control change", {0xBC075000}, false, 4, 16, {"B0 12 07 50 00 00 0"}},
        {"pitch bend", {0xEC004000}, false, 4, 16, {"E0 12 00 40 00 00 0"}},
        {"note off is dropped", {0x8C3C4000}, false, 4, 16, {}},
        {"a parameter-like top 4 alone is dropped", {0x4002007F}, false, 4, 16, {}},
        {"system code is dropped", {0xF0F50078}, false, 4, 16, {}},
        {"consecutive parameters merge", {0x02010005, 0x02010106, 0x02010207}, true, 4, 16, {qv}},
        {"one parameter alone", {0x02010005}, false, 4, 16, {qv0}},
        {"a gap splits the run", {0x02010005, 0x02010306}, true, 4, 16, {qv0, qv3}},
        {"a channel list goes code by code", {0x9C3C6410, 0xBC075000}, true, 4, 16,
         {"90 12 3C 64 10 00 7FFFFFFF", "B0 12 07 50 00 00 0"}},
        {"destination 3", {0x9C3C6410}, false, 3, 16, {}},
        {"source 0", {0x9C3C6410}, false, 4, 0, {}},
        {"destination 3, list", {0x02010005, 0x02010106}, true, 3, 16, {}},
        {"source 0, list", {0x9C3C6410}, true, 4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture list is global, so events left from one row would show up in the next.
        sEventRcv.clear();
        // The single-code call sees only the first code, so a row with several codes must set
        // asList. Dropped codes return 0 as well, which is why the captured events are compared
        // too.
        const std::int64_t r = c.asList
                                   ? mix_LSndPrmMultiCode(c.codes.data(), c.codes.size(), c.destination, c.source)
                                   : mix_LSndPrmInCode(c.codes[0], c.destination, c.source);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(capturedAll(), c.expected);
    }
    // A list of count 0 whose first code is a channel message.
    sEventRcv.clear();
    // The pointer is valid and the code would sound in a list of one, so a capture here would mean
    // the code was read before the count was checked.
    const std::uint64_t note = 0x9C3C6410;
    mix_LSndPrmMultiCode(&note, 0, 4, 16);
    EXPECT_TRUE(sEventRcv.empty());
    sEventRcv.clear();
}

TEST(OutputCodes, StepCheckFindsTheFirstCodeOffTheRun) {
    // Without their value bytes the addresses are 0201FF, 020200, 020201 and 020203. The last
    // should be 020202 to continue the run, so a count of 4 reports index 3. Zero means no break,
    // which is unambiguous because the first code has no predecessor to differ from.
    const std::uint64_t run[] = {0x0201FF00, 0x02020001, 0x02020102, 0x02020303};
    EXPECT_EQ(mix_checkStepAdrs(run, 3), 0u);  // a carry into the middle byte still follows
    EXPECT_EQ(mix_checkStepAdrs(run, 4), 3u);
    EXPECT_EQ(mix_checkStepAdrs(run, 1), 0u);
}
