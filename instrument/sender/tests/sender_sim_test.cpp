// The song file sender end to end on the virtual MIDI backend with the
// simulated instrument: discovery, the cable route's steps in the
// instrument's log, the failures of each step, and a connection change
// during a send.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "instrument/LinkConsole.h"
#include "instrument/oxa/testing/SimInstrument.h"
#include "instrument/sender/OXAFileSender.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"

namespace nw::instrument {
namespace {

namespace fs = std::filesystem;
using nw::testing::Bytes;
using nw::testing::readFile;

struct LinesConsole : LinkConsole {
    std::vector<std::string> lines;
    void write(const std::string& text) override { lines.push_back(text); }
};

class SenderSimTest : public oxa::testing::SimInstrumentTest {
protected:
    SenderSimTest() { LinkConsole::setShared(&console); }
    ~SenderSimTest() override { LinkConsole::setShared(nullptr); }

    // "A.mid" written by mido with `notes` notes.
    Bytes song(int notes) {
        const auto path = home->tmp() / "A.mid";
        const auto r = nw::testing::runPython(
            "import mido, sys\n"
            "f = mido.MidiFile(type=1, ticks_per_beat=480)\n"
            "t = mido.MidiTrack(); f.tracks.append(t)\n"
            "t.append(mido.MetaMessage('track_name', name='A'))\n"
            "for i in range(int(sys.argv[2])):\n"
            "    t.append(mido.Message('note_on', note=40 + i % 40, velocity=64, time=i % 90))\n"
            "    t.append(mido.Message('note_off', note=40 + i % 40, velocity=0, time=120))\n"
            "f.save(sys.argv[1])\n",
            {path.string(), std::to_string(notes)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readFile(path);
    }
    // Discovery on the cable route until the instrument answered.
    bool discover() {
        sender.connectedDeviceWithRoute(OXAFileSender::kRouteCable);
        return dispatch::runMainQueueUntil([&] { return (sender.connectType() & OXAFileSender::kConnectCable) != 0; }, 10);
    }
    // Sends and waits for the completion and the closing mode off.
    std::vector<std::int32_t> send(const Bytes& data, const std::string& name = "A.mid", bool* started = nullptr) {
        auto codes = std::make_shared<std::vector<std::int32_t>>();
        auto mutex = std::make_shared<std::mutex>();
        const bool ok = sender.sendSmfData(data, name, [codes, mutex](std::int32_t c) {
            std::lock_guard lock(*mutex);
            codes->push_back(c);
        });
        if (started) *started = ok;
        dispatch::runMainQueueUntil(
            [&] {
                std::lock_guard lock(*mutex);
                return !codes->empty();
            },
            60);
        // The closing mode off is not awaited by the sender; a second completion would come now too.
        dispatch::runMainQueueUntil([] { return false; }, 1.5);
        std::lock_guard lock(*mutex);
        return *codes;
    }
    std::size_t count(const char* kind) const {
        const auto k = requestKinds();
        return static_cast<std::size_t>(std::count(k.begin(), k.end(), kind));
    }
    bool consoleHas(const std::string& line) const {
        return std::find(console.lines.begin(), console.lines.end(), line) != console.lines.end();
    }

    LinesConsole console;
    OXAFileSender& sender = OXAFileSender::instance();
};

// The start sequence of the file mode; once the mode is on, the query finds it on.
std::vector<std::string> withStart(bool first, std::vector<std::string> tail) {
    std::vector<std::string> out{"support", "support-info", "ext-list", "mode-query"};
    if (first) out.push_back("mode-on");
    out.insert(out.end(), {"media", "media"});
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Drops the repeats of `kind` that follow its first occurrence.
std::vector<std::string> squeeze(std::vector<std::string> kinds, const std::string& kind) {
    for (std::size_t i = 1; i < kinds.size();) {
        if (kinds[i] == kind && kinds[i - 1] == kind) {
            kinds.erase(kinds.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return kinds;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SenderSimTest, OverTheCableTheSongLandsInTheUserDrivesSongFolder) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3", "--max-message", "100"});
    fs::create_directories(drive(0) / "SONG");
    const Bytes data = song(60);
    ASSERT_TRUE(discover());
    const std::size_t before = requestKinds().size();
    const std::int32_t routes = sender.connectType();
    bool started = false;
    EXPECT_EQ(send(data, "A.mid", &started), std::vector<std::int32_t>{0});
    EXPECT_TRUE(started);
    EXPECT_EQ(readFile(drive(0) / "SONG" / "A.mid"), data);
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
