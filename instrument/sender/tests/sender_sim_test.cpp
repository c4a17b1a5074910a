// The song file sender end to end on the virtual MIDI backend with the
// simulated instrument: discovery, the cable route's steps in the
// instrument's log, the failures of each step, and a connection change
// during a send.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "instrument/oxa/testing/EngineDrain.h"
#include "instrument/sender/tests/support/SenderSimFixture.h"
#include "platform/clock/Clock.h"

namespace nw::instrument {
namespace {

namespace fs = std::filesystem;
using nw::testing::Bytes;
using nw::testing::readFile;
using sendertest::SenderSimTest;
using sendertest::squeeze;
using sendertest::withStart;
using sendertest::operator+;

TEST_F(SenderSimTest, OverTheCableTheSongLandsInTheUserDrivesSongFolder) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3", "--max-message", "100"});
    fs::create_directories(drive(0) / "SONG");
    const Bytes data = song(60);
    ASSERT_TRUE(discover());
    const std::size_t before = requestKinds().size();
    const std::int32_t routes = sender.connectType();
    const std::uint64_t queuedBefore = oxa::testing::testEngine().fileTransferAccepted();
    const std::size_t sentBefore = sentToDevice().size();
    bool started = false;
    EXPECT_EQ(send(data, "A.mid", &started), std::vector<std::int32_t>{0});
    EXPECT_TRUE(started);
    EXPECT_EQ(readFile(drive(0) / "SONG" / "A.mid"), data);
    // Every message the instrument got went through the audio engine's queue.
    const std::size_t sent = sentToDevice().size() - sentBefore;
    EXPECT_GT(sent, 3u);
    EXPECT_EQ(oxa::testing::testEngine().fileTransferAccepted() - queuedBefore, sent);
    EXPECT_EQ(sender.destinationDrive(), "0:");
    EXPECT_EQ(sender.connectType(), routes);
    EXPECT_FALSE(sender.isTransmitting());

    auto kinds = requestKinds();
    kinds.erase(kinds.begin(), kinds.begin() + static_cast<long>(before));
    EXPECT_GT(std::count(kinds.begin(), kinds.end(), "packet"), 2);
    const std::vector<std::string> expected =
        std::vector<std::string>{"identity"} + withStart(true, {"mem-info", "mem-info"}) +
        withStart(false, {"path-first", "path-next"}) + withStart(false, {"mem-info", "dump-header", "packet"}) +
        std::vector<std::string>{"eof", "mode-query", "mode-off"};
    EXPECT_EQ(squeeze(squeeze(kinds, "packet"), "path-next"), expected);
    EXPECT_TRUE(consoleHas("EndProc : Error=0\n"));
    EXPECT_TRUE(bads().empty()) << bads().front();
}

// A listed file of the same name is deleted first (a fourth start); one that
// differs in letter case is left to the facade's send.
TEST_F(SenderSimTest, AFileOfTheSameNameIsDeletedFirst) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3"});
    const Bytes data = song(10);
    ASSERT_TRUE(discover());
    struct Case {
        const char* listed;
        const char* sent;
        std::size_t starts;  // start sequences in the send
    };
    const Case cases[] = {
        {"A.mid", "A.mid", 4},
        {"a.mid", "A.mid", 3},
        {"Caf\xC3\xA9.mid", "Cafe\xCC\x81.mid", 4},  // precomposed on the drive, decomposed in the request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        fs::remove_all(drive(0) / "SONG");
        fs::create_directories(drive(0) / "SONG");
        nw::testing::writeFile(drive(0) / "SONG" / c.listed, Bytes(500, 1));
        const std::size_t supports = count("support"), deletes = count("del-file");
        EXPECT_EQ(send(data, c.sent), std::vector<std::int32_t>{0});
        EXPECT_EQ(count("support") - supports, c.starts);
        EXPECT_EQ(count("del-file") - deletes, 1u);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(drive(0) / "SONG")) names.push_back(e.path().filename().string());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(readFile(drive(0) / "SONG" / names[0]), data);
    }
}

TEST_F(SenderSimTest, AFailedStepEndsWithMinusTwoItsCodeAndTheModeOff) {
    struct Case {
        std::vector<std::string> options;
        std::uint32_t code;
        bool modeOn;  // the start had turned the mode on
    };
    const Case cases[] = {
        {{"--fault", "support:protocol-kind=2"}, 0x0200001B, false},
        {{"--fault", "support:drop@2"}, 0x0200001C, true},
        {{"--fault", "packet:drop@2"}, 0x02000002, true},
        {{"--fault", "packet:abort@2"}, 0x02000001, true},
        {{"--fault", "dump-header:status=1,0x45"}, 0x12000045, true},
        {{"--fault", "packet:status=0@2"}, 0x02000003, true},
        {{"--free-space", "100"}, 0x01000008, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> options{"--media", "2", "--media-types", "66,3", "--max-message", "100"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        NW_START_SIM(options);
        fs::create_directories(drive(0) / "SONG");
        fs::remove_all(drive(0) / "SONG" / "A.mid");
        ASSERT_TRUE(discover());
        console.lines.clear();
        EXPECT_EQ(send(song(40)), std::vector<std::int32_t>{-2});
        char line[48];
        std::snprintf(line, sizeof line, "error code = %ld\n", static_cast<long>(c.code));
        EXPECT_TRUE(consoleHas(line)) << line;
        const auto kinds = requestKinds();
        ASSERT_GE(kinds.size(), 2u);
        // The end asks the mode and turns it off when it is on.
        EXPECT_EQ(kinds.back(), c.modeOn ? "mode-off" : "mode-query");
        EXPECT_FALSE(fs::exists(drive(0) / "SONG" / "A.mid"));
        sim.reset();
    }
}

TEST_F(SenderSimTest, NoInstrumentGivesMinusOneAndAnUnwritableSongFileMinusTwo) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3"});
    // No route known yet: the call ends at once.
    bool started = true;
    EXPECT_EQ(send(song(4), "A.mid", &started), std::vector<std::int32_t>{-1});
    EXPECT_FALSE(started);
    ASSERT_TRUE(discover());
    // The song file cannot be written: a folder stands in its place.
    fs::remove_all(OXAFileSender::sourceFilePath());
    fs::create_directories(OXAFileSender::sourceFilePath());
    EXPECT_EQ(send(song(4), "A.mid", &started), std::vector<std::int32_t>{-2});
    EXPECT_FALSE(started);
    fs::remove_all(OXAFileSender::sourceFilePath());
    // The instrument goes silent: no reply to the send's identity request.
    sim.reset();
    const double t0 = platform::clock().now();
    EXPECT_EQ(send(song(4)), std::vector<std::int32_t>{-1});
    EXPECT_GE(platform::clock().now() - t0, OXAFileSender::kIdentityTimeout - 0.1);
    EXPECT_FALSE(sender.isTransmitting());
}

TEST_F(SenderSimTest, AnEarlierSendsTimeOutLeavesTheNextSendsWaitAlone) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3"});
    fs::create_directories(drive(0) / "SONG");
    ASSERT_TRUE(discover());
    auto codes = std::make_shared<std::vector<std::int32_t>>();
    auto record = [codes](std::int32_t c) { codes->push_back(c); };  // main thread
    const Bytes a = song(4), b = song(4);
    const double first = platform::clock().now();
    ASSERT_TRUE(sender.sendSmfData(a, "A.mid", record));
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return codes->size() == 1; }, 60));
    ASSERT_EQ((*codes)[0], 0);
    // The second send starts 2 s later: the first send's identity time-out is
    // still pending while the second waits for its own reply, which never comes.
    sim.reset();
    dispatch::runMainQueueUntil([] { return false; }, 2.0);
    ASSERT_LT(platform::clock().now() - first, OXAFileSender::kIdentityTimeout - 1.0) << "the first send was too slow";
    const double second = platform::clock().now();
    ASSERT_TRUE(sender.sendSmfData(b, "B.mid", record));
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return codes->size() == 2; }, 60));
    EXPECT_EQ((*codes)[1], -1);
    EXPECT_GE(platform::clock().now() - second, OXAFileSender::kIdentityTimeout - 0.1);
}

// Whichever of the identity reply and its time-out comes first decides the
// send: a reply after the time-out starts no step, and a time-out after the
// reply leaves a slow send to finish.
TEST_F(SenderSimTest, TheIdentityReplyOrItsTimeOutWhicheverComesFirst) {
    struct Case {
        const char* fault;
        std::int32_t code;
        std::vector<std::string> kinds;  // requested from the send on, without the packets and listing
        bool longerThanTimeOut;
    };
    const Case cases[] = {
        {"identity:delay=6@2"  /* the send's, after discovery's */, -1, {"identity"}, true},
        {"any:delay=0.3", 0,  // every reply late, each within its wait
         std::vector<std::string>{"identity"} + withStart(true, {"mem-info", "mem-info"}) +
             withStart(false, {"path-first", "path-next"}) + withStart(false, {"mem-info", "dump-header", "packet"}) +
             std::vector<std::string>{"eof", "mode-query", "mode-off"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        sim.reset();
        NW_START_SIM({"--media", "2", "--media-types", "66,3", "--fault", c.fault});
        fs::create_directories(drive(0) / "SONG");
        fs::remove_all(drive(0) / "SONG" / "A.mid");
        ASSERT_TRUE(discover());
        const std::size_t before = requestKinds().size();
        const double t0 = platform::clock().now();
        EXPECT_EQ(send(song(4)), std::vector<std::int32_t>{c.code}) << ::testing::PrintToString(console.lines);
        if (c.longerThanTimeOut) {
            EXPECT_GT(platform::clock().now() - t0, OXAFileSender::kIdentityTimeout);
        }
        dispatch::runMainQueueUntil([] { return false; }, 2.0);  // a late reply would have started a step by now
        auto kinds = requestKinds();
        kinds.erase(kinds.begin(), kinds.begin() + static_cast<long>(before));
        EXPECT_EQ(squeeze(squeeze(kinds, "packet"), "path-next"), c.kinds);
        EXPECT_EQ(fs::exists(drive(0) / "SONG" / "A.mid"), c.code == 0);
    }
}

TEST_F(SenderSimTest, AConnectionChangeDuringASendChangesNothing) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3"});
    fs::create_directories(drive(0) / "SONG");
    ASSERT_TRUE(discover());
    const std::int32_t routes = sender.connectType();
    auto done = std::make_shared<std::atomic<int>>(0);
    const std::size_t identities = count("identity");
    auto calls = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(sender.sendSmfData(song(20), "A.mid", [done, calls](std::int32_t c) {
        *done = c == 0 ? 1 : 2;
        ++*calls;
    }));
    sender.connectedDeviceWithRoute(OXAFileSender::kRouteCable);
    sender.connectedDeviceWithRoute(OXAFileSender::kRouteNetwork);
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return done->load() != 0; }, 60));
    EXPECT_EQ(done->load(), 1) << ::testing::PrintToString(console.lines);
    // Past any discovery tick and the identity time-out, which must not end the send again.
    dispatch::runMainQueueUntil([] { return false; }, OXAFileSender::kIdentityTimeout + 0.5);
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(count("identity"), identities + 1) << "only the send's own request: no discovery ran";
    EXPECT_EQ(sender.connectType(), routes);
}

}  // namespace
}  // namespace nw::instrument
