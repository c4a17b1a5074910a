// The start sequence, mode off, drives and identity against the simulated
// instrument: requests in order, what the module keeps, and the failures.
#include <gtest/gtest.h>

#include "instrument/oxa/MIDISysExIO.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/testing/EngineDrain.h"
#include "instrument/oxa/testing/SimInstrument.h"

namespace nw::instrument::oxa {
namespace {

// The tests give the simulated instrument its properties on the command line, run the start
// sequence or a single request against it, and compare the kinds of request it logged with what
// the module now holds. That state (capabilities, limits, extensions, drives, reply time-out)
// lives in process-wide objects reached through oxaModuleState() and oxaTransaction(), and some
// tests write to it directly to force a case. The simulator must be running before startMode(),
// and its request log covers the whole run, so counts include the start sequence.
class SimModeTest : public testing::SimInstrumentTest {};

TEST_F(SimModeTest, StartSequenceAsksInOrderAndKeepsWhatTheInstrumentSays) {
    NW_START_SIM({"--capabilities", "0x21,0x18,0x1F,0x3F,0,0,0,0", "--media", "2", "--max-message", "120",
                  "--timeout", "1500", "--max-path", "200", "--max-name", "40", "--max-file-size", "3000000",
                  "--free-space", "123456789012", "--capacity", "987654321098"});
    startMode();
    // The order matters, because later requests depend on earlier answers: ext-list is asked
    // because the first capability byte 0x21 contains 0x20, and media is asked once for each of
    // the two announced drives.
    EXPECT_EQ(requestKinds(), (std::vector<std::string>{"support", "support-info", "ext-list", "mode-query",
                                                        "mode-on", "media", "media"}));
    EXPECT_TRUE(bads().empty()) << bads().front();
    const OxaModuleState& s = oxaModuleState();
    EXPECT_EQ(s.protocolKind, 1);
    EXPECT_EQ(s.mediaCount, 2);
    EXPECT_EQ(std::vector<int>(s.capabilities, s.capabilities + 8), (std::vector<int>{0x21, 0x18, 0x1F, 0x3F, 0, 0, 0, 0}));
    EXPECT_EQ(s.maxPathLength, 200u);
    EXPECT_EQ(s.maxNameLength, 40u);
    EXPECT_EQ(s.maxMessageLength, 120u);
    EXPECT_EQ(s.maxFileSize, 3000000u);
    EXPECT_EQ(oxaTransaction().replyTimeout, 1500u);
    EXPECT_EQ(s.extensions, (std::vector<std::string>{".MID", ".STY"}));
    // Fatal on purpose: the lines below dereference the entries for drives 0 and 1.
    ASSERT_EQ(oxaGetMediaTypeNum(), 2);
    EXPECT_EQ(oxaGetMediaTypeInfo(0)->drive, "0:");
    EXPECT_EQ(oxaGetMediaTypeInfo(1)->drive, "1:");
    EXPECT_EQ(oxaGetMediaTypeInfo(1)->mediaType, 2);
    EXPECT_EQ(oxaGetMediaTypeInfo(1)->mediaAttribute, 3);
    EXPECT_EQ(oxaGetMediaTypeInfo(1)->name, "Drive 1");
    // With two drives the valid indexes are 0 and 1; one past the end gives null instead of an
    // entry.
    EXPECT_EQ(oxaGetMediaTypeInfo(2), nullptr);
    OxaModuleBridge& bridge = OxaModuleBridge::instance();
    EXPECT_TRUE(bridge.isSupInfoValid());
    EXPECT_TRUE(bridge.isCanUploadNonSec());
    EXPECT_TRUE(bridge.isCanFolderMake());
    EXPECT_TRUE(bridge.isCanFolderRename());
    std::uint64_t free = 0, capacity = 0;
    EXPECT_EQ(run([&] { return oxaExeMemInfEx(1, &free); }), kOxaOk);
    EXPECT_EQ(run([&] { return oxaExeGetDriveCapacity(1, &capacity); }), kOxaOk);
    // Both sizes are above 4294967295, so a step that squeezed them through 32 bits would show
    // here.
    EXPECT_EQ(free, 123456789012u);
    EXPECT_EQ(capacity, 987654321098u);
    char letter[8] = {};
    EXPECT_EQ(run([&] { return oxaExeGetDriveLetter(1, letter, sizeof letter); }), kOxaOk);
    // The letter is a separate answer of the instrument: drive index 1 is "B:" here, while the
    // module's own paths call it "1:".
    EXPECT_STREQ(letter, "B:");
    char name[64];
    EXPECT_EQ(run([&] { return oxaExeModelNameRequest(name, sizeof name); }), kOxaOk);
    EXPECT_STREQ(name, "SIM-1");
    // Already in the mode: a second start does not send mode on again.
    startMode();
    const auto kinds = requestKinds();
    // The log holds both starts, so a count of 1 means that the second one found the mode on and
    // left it so.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "mode-on"), 1);
}

TEST_F(SimModeTest, ExtensionListOnlyWithItsCapabilityAndEmptyItemsSkipped) {
    NW_START_SIM({"--capabilities", "0x01,0,0,0,0,0,0,0", "--extensions", "MID;;STY;"});
    startMode();
    auto kinds = requestKinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "ext-list"), 0);
    EXPECT_TRUE(oxaIsValidExt("WAV"));  // no list kept: every extension is valid
    // Only the module's kept copy is changed; the simulator still announces 0x01. The request then
    // goes through, so the decision rests on the kept byte.
    oxaModuleState().capabilities[0] = 0x20;
    EXPECT_EQ(run([] { return oxaExeExtList(); }), kOxaOk);
    // "MID;;STY;" splits into MID, an empty item, STY and an empty item after the last semicolon.
    // The two empty ones are left out, and no dot is added to the others.
    EXPECT_EQ(oxaModuleState().extensions, (std::vector<std::string>{"MID", "STY"}));
}

TEST_F(SimModeTest, StartFailures) {
    struct Case {
        std::vector<std::string> options;
        OxaResult result;
        std::vector<std::string> kinds;
    };
    // Each row's list of kinds ends with the request that failed, which shows that the sequence
    // stops there. In the media row the first drive is answered well and the second is not, and
    // the whole start still fails.
    const Case cases[] = {
        {{"--fault", "support:protocol-kind=2"}, kOxaBadProtocolKind, {"support"}},
        {{"--fault", "mode-on:mode-state=0"}, kOxaModeUnchanged, {"support", "support-info", "ext-list", "mode-query", "mode-on"}},
        {{"--fault", "media:status=1,5@2"}, kOxaBadReply,
         {"support", "support-info", "ext-list", "mode-query", "mode-on", "media", "media"}},
        {{"--fault", "support-info:drop"}, kOxaNoReply, {"support", "support-info"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = {"--timeout", "200"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        // The announced time-out of 200 arrives with support-info, so it cannot help while that
        // very reply is missing. Setting the kept value beforehand makes the row with the dropped
        // reply wait 200 ms too.
        oxaTransaction().replyTimeout = 200;
        NW_START_SIM(options);
        EXPECT_EQ(run([] { return oxaExeStartOxaMode(); }), c.result) << c.options.back();
        EXPECT_EQ(requestKinds(), c.kinds) << c.options.back();
        // Ends this simulator before the next row starts its own with another fault.
        sim.reset();
    }
}

TEST_F(SimModeTest, ModeOffLeavesTheModeAndTheNoWaitFormAwaitsNothing) {
    NW_START_SIM();
    startMode();
    EXPECT_EQ(run([] { return oxaExeModeOff(false); }), kOxaOk);
    auto kinds = requestKinds();
    // With a wait, the module first asks for the current mode and then switches it off, which
    // makes two requests.
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 2, kinds.end()), (std::vector<std::string>{"mode-query", "mode-off"}));
    const std::uint64_t before = testing::testEngine().fileTransferAccepted();
    oxaHooks().receiveMessage = nullptr;  // anything awaited would now fail
    // Called directly instead of through run(), since this form has no reply to wait for.
    EXPECT_EQ(oxaExeModeOff(true), kOxaOk);
    // One message more, and no mode query: the question would need an answer, which this form does
    // not wait for.
    EXPECT_EQ(testing::testEngine().fileTransferAccepted(), before + 1);
}

TEST_F(SimModeTest, IdentityReplyReachesItsBlockOnceWithTheSourcePort) {
    NW_START_SIM({"--family", "0x1A5", "--member", "0x33"});
    NoteweaveMIDISysExIO io(hub);
    std::atomic<int> calls{0};
    // The port starts at 0xFF so that the 0 expected at the end must have been written by the
    // block.
    std::uint8_t manufacturer = 0, port = 0xFF;
    std::uint16_t family = 0, member = 0;
    io.setOnIdentifyReplyReceived([&](std::uint8_t m, std::uint16_t f, std::uint16_t me, std::uint8_t p) {
        manufacturer = m;
        family = f;
        member = me;
        port = p;
        ++calls;
    });
    io.sendIdentityRequestToLocalPort();
    io.sendIdentityRequestToLocalPort();  // a second reply finds no block
    ASSERT_TRUE(sim->waitForErrorLine([](const std::string& l) { return l == "req identity"; }, 10));
    // The block is reached by running the main queue, so the test runs it here until the first
    // call or for 10 s at most.
    dispatch::runMainQueueUntil([&] { return calls.load() > 0; }, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(manufacturer, 0x43);
    // 0x1A5 does not fit in one 7-bit byte. It travels as 25 and 03, and 0x25 + 3 * 128 = 0x1A5
    // shows that both bytes are used.
    EXPECT_EQ(family, 0x1A5);
    EXPECT_EQ(member, 0x33);
    EXPECT_EQ(port, 0);
}

}  // namespace
}  // namespace nw::instrument::oxa
