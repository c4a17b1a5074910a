// The message layer through a scripted receive hook: reply checks, result
// codes, the error number, wait notices and the time-out rule, and requests
// that would not fit the engine's queue.
#include <gtest/gtest.h>

#include <functional>

#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/OxaTransfer.h"
#include "platform/testing/Bytes.h"
#include "instrument/oxa/testing/ScriptedHooks.h"

namespace nw::instrument::oxa {
namespace {

using nw::testing::hexBytes;
using testing::Bytes;
using testing::cat;
using testing::numberField;
using testing::ScriptedHooks;
using testing::statusReply;

// An instrument that needs more time sends this in place of its reply; the tests below rely on it
// extending the wait without ending the command.
const Bytes kWaitNotice = hexBytes("F0 43 50 00 00 05 02 F7");
// The error number a case leaves alone (no status or system error reply read).
constexpr std::int64_t kUntouched = 12345;

TEST(OxaMessages, RepliesMapToResultCodes) {
    struct Case {
        const char* what;
        std::function<OxaResult()> command;
        std::vector<Bytes> replies;
        OxaResult result;
        std::int64_t errorNumber;
    };
    // In the 64-bit case the field has ten groups of seven bits: nine groups of 7F fill bits 0 to
    // 62 and the leading 01 sets bit 63, which reads as -1. A leading 02 would be bit 64, so that
    // reply is refused. When the number or text of a status reply cannot be read, the error number
    // ends as 0, not as the 5 the text case carries.
    const Case cases[] = {
        {"status 0", [] { return oxaCmdMakeDir("0:\\A", 0); }, {statusReply(0)}, 1, 0},
        {"status 1, error 66", [] { return oxaCmdMakeDir("0:\\A", 0); }, {statusReply(1, 66, {'E'})}, 10005, 66},
        {"status 4", [] { return oxaCmdDelFile("0:\\A", 0); }, {statusReply(4, 7)}, 4, 7},
        {"status 6", [] { return oxaCmdMakeDir("0:\\A", 0); }, {statusReply(6, 1)}, 10003, 1},
        {"status 0x90", [] { return oxaCmdMakeDir("0:\\A", 0); }, {hexBytes("F0 43 50 00 05 7F 01 90 01 01 00 00 F7")}, 10003, 1},
        {"error number of 64 bits", [] { return oxaCmdMakeDir("0:\\A", 0); },
         {cat({hexBytes("F0 43 50 00 05 7F 01 01 0A 01 7F 7F 7F 7F 7F 7F 7F 7F 7F 00 00 F7")})}, 10005, -1},
        {"error number past 64 bits", [] { return oxaCmdMakeDir("0:\\A", 0); },
         {cat({hexBytes("F0 43 50 00 05 7F 01 01 0A 02 7F 7F 7F 7F 7F 7F 7F 7F 7F 00 00 F7")})}, 10003, 0},
        {"error text past the reply", [] { return oxaCmdMakeDir("0:\\A", 0); },
         {hexBytes("F0 43 50 00 05 7F 01 01 01 05 00 09 41 F7")}, 10003, 0},
        {"flow 03 06", [] { return oxaCmdDataPacket(nullptr, 0, 0); }, {hexBytes("F0 43 50 00 03 06 F7")}, 10003, kUntouched},
        {"flow 03 00", [] { return oxaCmdDataPacket(nullptr, 0, 0); }, {hexBytes("F0 43 50 00 03 00 F7")}, 6, kUntouched},
        {"flow 03 03 to end of file", [] { return oxaCmdEndOfFile(); }, {hexBytes("F0 43 50 00 03 03 F7")}, 9, kUntouched},
        {"status to a drive letter request", [] { return oxaCmdDriveLetter(0); }, {statusReply(0)}, 10003, kUntouched},
        {"drive letter echo", [] { return oxaCmdDriveLetter(0); }, {hexBytes("F0 43 50 00 05 0E 01 02 00 41 F7")}, 1, kUntouched},
        {"echo of another request", [] { return oxaCmdDriveLetter(1); }, {hexBytes("F0 43 50 00 05 0D 01 02 00 41 F7")}, 10003, kUntouched},
        {"system error 1 to mode on", [] { return oxaCmdModeOn(); },
         {cat({hexBytes("F0 43 50 00 00 7F 03 01"), numberField(9), hexBytes("00 00 F7")})}, 10005, 9},
        {"system error 0 to mode on", [] { return oxaCmdModeOn(); }, {hexBytes("F0 43 50 00 00 7F 03 00 F7")}, 1, 0},
        {"end of file to a packet request", [] { return oxaCmdPacketReq(); }, {hexBytes("F0 43 50 00 03 02 F7")}, 8, kUntouched},
        {"junk to a packet request", [] { return oxaCmdPacketReq(); }, {hexBytes("F0 43 50 00 00 00 00 00 F7")}, 10006, kUntouched},
        {"two notices, then silence", [] { return oxaCmdMakeDir("0:\\A", 0); }, {kWaitNotice, kWaitNotice}, 10002, kUntouched},
        {"a notice, then the reply", [] { return oxaCmdMakeDir("0:\\A", 0); }, {kWaitNotice, statusReply(0)}, 1, 0},
    };
    for (const Case& c : cases) {
        // Fresh hooks for each case keep unread replies from reaching the next one.
        ScriptedHooks hooks;
        // The preset makes an expected 0 meaningful: a command that failed to write the number
        // would show 12345.
        oxaTransaction().errorNumber = kUntouched;
        for (const auto& r : c.replies) hooks.queue(r);
        EXPECT_EQ(c.command(), c.result) << c.what;
        if (c.errorNumber != kUntouched) {
            EXPECT_EQ(oxaTransaction().errorNumber, c.errorNumber) << c.what;
        }
    }
}

// The receive count shows the rule. Two notices followed by two silent receives make 4 in the
// first part.
TEST(OxaMessages, SilenceTakesTwoTimeOutsAndEveryNoticeGrantsTwoMore) {
    {
        ScriptedHooks hooks;
        hooks.queue(kWaitNotice);
        hooks.queue(kWaitNotice);
        EXPECT_EQ(oxaCmdSupportMsg(), kOxaNoReply);
        EXPECT_EQ(hooks.receives, 4);
    }
    // A time-out, then a notice: the notice starts the count again.
    ScriptedHooks hooks;
    // Receive 1 is silent, receive 2 brings the notice, and receives 3 and 4 are silent again.
    // Without the restart the command would give up after receive 3.
    hooks.onReceive = [&] {
        if (hooks.receives == 2) hooks.arrive(kWaitNotice);
    };
    EXPECT_EQ(oxaCmdSupportMsg(), kOxaNoReply);
    EXPECT_EQ(hooks.receives, 4);
}

// A notice on each receive keeps the count of silent receives from reaching two, so only the
// elapsed time can end the command. The manual clock lets the test run without really waiting.
TEST(OxaMessages, WaitNoticesWithoutEndHoldAReplyForAtMost300Seconds) {
    platform::ManualClock clock(10.0);
    platform::ScopedClock scoped(clock);
    ScriptedHooks hooks;
    hooks.onReceive = [&] {
        // Half a second for each receive makes about 600 receives up to the limit, and the upper
        // bound of 301 leaves room for the step that crosses it.
        clock.advance(0.5);
        hooks.arrive(kWaitNotice);
    };
    EXPECT_EQ(oxaCmdSupportMsg(), kOxaNoReply);
    EXPECT_GE(clock.now() - 10.0, 300.0);
    EXPECT_LE(clock.now() - 10.0, 301.0);
}

TEST(OxaMessages, CancelFromTheReceiveSideEndsTheWait) {
    ScriptedHooks hooks;
    OxaPlatformHooks& h = oxaHooks();
    // Set after ScriptedHooks is constructed, so that this function is the one in use. It returns
    // no message, only a status, and the command must hand that status on unchanged and not report
    // it as a missing reply.
    h.receiveMessage = [](std::uint32_t, std::int32_t* status, std::uint32_t* length) -> const std::uint8_t* {
        *status = static_cast<std::int32_t>(kOxaCancelled);
        *length = 0;
        return nullptr;
    };
    EXPECT_EQ(oxaCmdModeQuery(), kOxaCancelled);
}

// No reply is queued, so the commands fail and their results are ignored; only the bytes sent
// count here.
TEST(OxaMessages, RequestsAreFramedAsTheInstrumentExpects) {
    ScriptedHooks hooks;
    oxaCmdDataPacket(nullptr, 0, 0);
    oxaCmdSupportMsg();
    oxaCmdMediaType(2);
    oxaCmdPathInfoFirst("0:\\*.*");
    const std::uint8_t payload[] = {0x10, 0x20, 0x7F};
    oxaCmdDataPacket(payload, 3, 130);
    ASSERT_EQ(hooks.sent.size(), 5u);
    // The checksum covers the three bytes after the length 03: 02 + 02 + 00 is 4, and 7C is 124,
    // together 128.
    EXPECT_EQ(hooks.sent[0], hexBytes("F0 43 50 01 00 03 02 02 00 7C F7"));
    EXPECT_EQ(hooks.sent[1], hexBytes("F0 43 50 00 00 00 01 F7"));
    EXPECT_EQ(hooks.sent[2], hexBytes("F0 43 50 00 05 0B 00 02 F7"));
    // "0:\*.*" and its zero: 7 bytes pack to 8.
    EXPECT_EQ(hooks.sent[3], hexBytes("F0 43 50 00 05 04 00 3F 00 08 00 30 3A 5C 2A 2E 2A 00 F7"));
    // Counter 130 goes out as 2; the checksum makes the L bytes sum to 0 mod 128.
    EXPECT_EQ(hooks.sent[4], hexBytes("F0 43 50 01 00 06 02 02 02 10 20 7F 4B F7"));
}

TEST(OxaMessages, ARequestPastTheEngineQueueIsRefusedBeforeAnythingIsSent) {
    ScriptedHooks hooks;
    // Whatever is sent gets a success reply, so the refusal of the long path below can only come
    // from a check made before sending.
    hooks.setResponder([](const Bytes&) { return std::vector<Bytes>{statusReply(0)}; });
    // 10 bytes of framing + the packed path with its zero: 211 path bytes
    // pack to 212 + 31 = 243 → 253 bytes; 205 give 206 + 30 = 236 → 246.
    const std::string tooLong(211, 'A'), fits(205, 'A');
    EXPECT_EQ(oxaCmdMakeDir(tooLong.c_str(), 0), kOxaBadReply);
    EXPECT_TRUE(hooks.sent.empty());
    EXPECT_EQ(oxaCmdMakeDir(fits.c_str(), 0), kOxaOk);
    ASSERT_EQ(hooks.sent.size(), 1u);
    // The message that fits has 246 bytes, just under the limit of 250.
    EXPECT_LE(hooks.sent[0].size(), 250u);
}

// The flag selects whether the command waits. With true it sends one message and returns, without
// reading a reply or clearing older input.
TEST(OxaMessages, ModeOffWithoutWaitingNeedsNoInstrument) {
    ScriptedHooks hooks;  // nothing answers
    EXPECT_EQ(oxaExeModeOff(true), kOxaOk);
    EXPECT_EQ(hooks.receives, 0);
    EXPECT_EQ(hooks.clears, 0);
    ASSERT_EQ(hooks.sent.size(), 1u);
    EXPECT_EQ(hooks.sent[0], hexBytes("F0 43 50 00 00 01 00 00 F7"));
    // Waiting, the same silence is no reply: a failed query does not stop
    // mode off, whose command then goes unanswered too.
    EXPECT_EQ(oxaExeModeOff(false), kOxaNoReply);
    // The count includes the message from the first call; the waiting call adds the query and the
    // mode-off command.
    EXPECT_EQ(hooks.sent.size(), 3u);
}

TEST(OxaMessages, SupportExInfoIsSupportInfo) {
    OxaModuleBridge::instance();  // created first: it installs its own hooks
    // Both entry points get the same reply and must send the same request and store the same
    // values.
    for (int ex = 0; ex < 2; ++ex) {
        ScriptedHooks hooks;
        oxaModuleStateReset();
        // Here P is 5, so 43 bytes is the shortest reply accepted. The capabilities start at index
        // 5, and the message length has its low byte at index 5 + 33 + 3 = 41.
        Bytes payload(43, 0);
        payload[5] = 0x21;
        payload[5 + 33 + 3] = 100;  // message length 100
        hooks.queue(cat({hexBytes("F0 43 50 00 00 02 02"), {static_cast<std::uint8_t>(payload.size())}, payload, {0xF7}}));
        OxaModuleBridge& bridge = OxaModuleBridge::instance();
        EXPECT_EQ(ex ? bridge.exeSupportExInfo() : bridge.exeSupportInfo(), kOxaOk);
        EXPECT_EQ(hooks.sent.at(0), hexBytes("F0 43 50 00 00 02 01 F7"));
        EXPECT_EQ(oxaModuleState().capabilities[0], 0x21);
        EXPECT_EQ(oxaModuleState().maxMessageLength, 100u);
        EXPECT_EQ(oxaModuleState().maxFileSize, 0u);  // exactly P + 38 bytes, m = 0
        // One byte short of P + 38: refused.
        payload.pop_back();
        // The length byte is computed again from the shortened payload, so the message is
        // consistent in itself and is refused only for having 42 bytes.
        hooks.queue(cat({hexBytes("F0 43 50 00 00 02 02"), {static_cast<std::uint8_t>(payload.size())}, payload, {0xF7}}));
        EXPECT_EQ(bridge.exeSupportInfo(), kOxaBadReply);
    }
}

TEST(OxaMessages, TenAndMoreMediaGetWiderDriveTexts) {
    ScriptedHooks hooks;
    oxaModuleStateReset();
    oxaModuleState().mediaCount = 12;
    // Echoes the drive number from byte 7 of the request, so each medium gets a reply that matches
    // its own question.
    hooks.setResponder([](const Bytes& req) -> std::vector<Bytes> {
        return {cat({hexBytes("F0 43 50 00 05 0B 01"), {req[7], 0x00}, testing::packedField({'U', 'S', 'B', 0}), {0xF7}})};
    });
    ASSERT_EQ(oxaExeGetMediaType(), kOxaOk);
    ASSERT_EQ(oxaGetMediaTypeNum(), 12);
    // Drives are numbered from 0, so twelve media end at 11. The last check turns the wider text
    // back into its number.
    EXPECT_EQ(oxaGetMediaTypeInfo(9)->drive, "9:");
    EXPECT_EQ(oxaGetMediaTypeInfo(11)->drive, "11:");
    EXPECT_EQ(oxaGetMediaTypeInfo(11)->mediaType, 11);
    EXPECT_EQ(oxaGetMediaTypeInfo(11)->name, "USB");
    EXPECT_EQ(oxaDriveNumber(oxaGetMediaTypeInfo(11)->drive.c_str()), 11);
}

// A packet without data brings the transfer no closer to the 10 bytes announced, so a loop that
// only counts bytes would not finish.
TEST(OxaMessages, AReceiveOfEmptyPacketsEndsInsteadOfRunningForEver) {
    ScriptedHooks hooks;
    int packetRequests = 0;
    hooks.setResponder([&](const Bytes& req) -> std::vector<Bytes> {
        if (req.size() > 6 && req[4] == 0x06 && req[5] == 0x00) {  // file dump request: a header of 10 bytes
            return {cat({hexBytes("F0 43 50 00 06 01 00 05 00 00 00 00 0A 05 00 00 00 00 00"),
                         testing::packedField({'0', ':', '\\', 'A'}), {0xF7}})};
        }
        // The limit of 10000 answers makes a regression end in a failed check and not in a hanging
        // test. The counter sent with each packet wraps at 128.
        if (req == hexBytes("F0 43 50 00 03 00 F7") && packetRequests < 10000) {
            return {testing::packetMessage({}, static_cast<std::uint8_t>(packetRequests++ & 0x7F))};
        }
        return {};
    });
    char path[32];
    std::uint32_t size = 0, date = 0;
    std::uint8_t* buffer = nullptr;
    EXPECT_EQ(oxaExeReceiveFile("0:\\A", path, sizeof path, &size, &buffer, &date), kOxaBadReply);
    // A failed receive hands over no buffer, so the caller has nothing to free.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(packetRequests, 1);
    // The last message sent is the 03 05 flow message, so the instrument is told that the transfer
    // has ended.
    EXPECT_EQ(hooks.sent.back(), hexBytes("F0 43 50 00 03 05 F7"));
}

}  // namespace
}  // namespace nw::instrument::oxa
