// The storage facade against the simulated instrument: the drive list, a
// listing, delete and mode off over System Exclusive, the guards of a send,
// both routes of a send and a receive, and the failed start's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "instrument/KeldraComnLib.h"
#include "instrument/LinkErrorCodes.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/testing/SimInstrument.h"
#include "instrument/storage/ConnectInstrumentIf.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"

namespace nw::instrument {
namespace {

namespace fs = std::filesystem;
using nw::testing::Bytes;
using nw::testing::readFile;
using nw::testing::writeFile;

// Keeps the last result of each kind, as the main thread got it.
struct Recorder : ConnectInstrumentIfDelegate {
    std::vector<std::string> calls;
    ConnectResult last;
    void keep(const char* what, const ConnectResult& r) {
        EXPECT_TRUE(dispatch::isMainThread());
        calls.push_back(what);
        last = r;
    }
    void endGetDrvInfo(const ConnectResult& r) override { keep("drv", r); }
    void endGetPathInfo(const ConnectResult& r) override { keep("path", r); }
    void endGetDrvFreeSpace(const ConnectResult& r) override { keep("free", r); }
    void endCommon(const ConnectResult& r) override { keep("common", r); }
    void endDeleteFile(const ConnectResult& r) override { keep("delete", r); }
    void endSendFile(const ConnectResult& r) override { keep("send", r); }
};

class FacadeSimTest : public oxa::testing::SimInstrumentTest {
protected:
    FacadeSimTest() { facade.setDelegate(recorder); }
    ~FacadeSimTest() override { facade.setDelegate({}); }

    // Starts the simulator with its TCP side on a free port, which the facade then uses.
    bool startWithTcp(std::vector<std::string> options) {
        options.insert(options.end(), {"--kfp-port", "0"});
        if (!startSim(options)) return false;
        std::string port;
        EXPECT_TRUE(sim->waitForErrorLine(
            [&](const std::string& l) {
                if (l.rfind("kfp-port ", 0) != 0) return false;
                port = l.substr(9);
                return true;
            },
            20));
        facade.setKfpSetting("127.0.0.1", port);
        return true;
    }
    // One operation on a worker thread; the result as the delegate got it.
    const ConnectResult& call(void (ConnectInstrumentIf::*op)(const ConnectParams&), const ConnectParams& p) {
        recorder->calls.clear();
        ConnectInstrumentIf* const f = &facade;
        run([f, op, &p] {
            (f->*op)(p);
            return oxa::kOxaOk;
        });
        dispatch::drainMainQueue();
        EXPECT_EQ(recorder->calls.size(), 1u) << "one notification per operation";
        EXPECT_EQ(facade.prcKind(), ConnectInstrumentIf::kIdle);
        return recorder->last;
    }
    std::size_t count(const char* kind) const {
        const auto k = requestKinds();
        return static_cast<std::size_t>(std::count(k.begin(), k.end(), kind));
    }
    ConnectParams latin1(ConnectParams p) {
        p[kKeyEncodingKind] = kEncodingKindLatin1;
        return p;
    }

    ConnectInstrumentIf& facade = ConnectInstrumentIf::instance();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(FacadeSimTest, TheDriveListKeepsADriveWhoseMemoryInformationFailed) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3", "--free-space", "123456", "--fault", "mem-info:status=1,65@2"});
    const ConnectResult& r = call(&ConnectInstrumentIf::exeIfGetDrvInfo, latin1({}));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"drv"});
    ASSERT_EQ(r.resultCode, 0u);
    ASSERT_TRUE(r.drives);
    ASSERT_EQ(r.drives->size(), 2u);
    const DrvInfoMng& a = (*r.drives)[0];
    const DrvInfoMng& b = (*r.drives)[1];
    EXPECT_TRUE(a.isDrvTypeUser());
    EXPECT_FALSE(b.isDrvTypeUser());
    EXPECT_EQ(a.drvName(), "Drive 0");
    EXPECT_EQ(a.drvPath(), "0:");
    EXPECT_EQ(b.drvPath(), "1:");
    EXPECT_EQ(a.drvFreeSpace(), 123456u);
    EXPECT_EQ(b.drvFreeSpace(), 0u);
    EXPECT_EQ(a.drvCapacity(), 0u);
    EXPECT_EQ(count("mem-info"), 2u);
}

TEST_F(FacadeSimTest, ListingsDeletesAndModeOff) {
    NW_START_SIM();
    fs::create_directories(drive(0) / "Café");
    fs::create_directories(drive(0) / "EMPTY");
    writeFile(drive(0) / "Café" / "Ä.MID", Bytes(7, 1));
    fs::create_directories(drive(0) / "Café" / "SUB");

    // Without "EncodingKind" names go in Shift_JIS, which has no "é".
    EXPECT_EQ(call(&ConnectInstrumentIf::exeIfGetPathInfo, {{kKeyTgFilPath, "0:\\Café\\"}}).resultCode,
              kLinkErrNameEncoding);
    const ConnectResult& listed = call(&ConnectInstrumentIf::exeIfGetPathInfo, latin1({{kKeyTgFilPath, "0:\\Café\\"}}));
    ASSERT_EQ(listed.resultCode, 0u);
    ASSERT_TRUE(listed.files);
    ASSERT_EQ(listed.files->size(), 2u);
    EXPECT_EQ((*listed.files)[0].fileName(), "SUB");
    EXPECT_TRUE((*listed.files)[0].isFolder());
    EXPECT_EQ((*listed.files)[1].fileName(), "Ä.MID");
    EXPECT_TRUE((*listed.files)[1].isFile());
    EXPECT_EQ((*listed.files)[1].fileSize(), 7u);

    const ConnectResult& empty = call(&ConnectInstrumentIf::exeIfGetPathInfo, latin1({{kKeyTgFilPath, "0:\\EMPTY\\"}}));
    EXPECT_EQ(empty.resultCode, 0u);
    ASSERT_TRUE(empty.files);
    EXPECT_TRUE(empty.files->empty());

    // A delete without "PathKind" deletes a file.
    EXPECT_EQ(call(&ConnectInstrumentIf::exeIfDeleteFile, latin1({{kKeyTgFilPath, "0:\\Café\\Ä.MID"}})).resultCode, 0u);
    EXPECT_FALSE(fs::exists(drive(0) / "Café" / "Ä.MID"));
    EXPECT_EQ(count("del-file"), 1u);
    EXPECT_EQ(count("del-dir"), 0u);

    // Mode off starts nothing: only the query and the mode off.
    const std::size_t before = requestKinds().size();
    EXPECT_EQ(call(&ConnectInstrumentIf::exeIfModeOff, latin1({})).resultCode, 0u);
    const auto kinds = requestKinds();
    EXPECT_EQ(std::vector<std::string>(kinds.begin() + static_cast<long>(before), kinds.end()),
              (std::vector<std::string>{"mode-query", "mode-off"}));
    EXPECT_TRUE(bads().empty()) << bads().front();
}

TEST_F(FacadeSimTest, ASendOverSystemExclusiveReplacesAListedFileOfAnyCase) {
    NW_START_SIM();
    fs::create_directories(drive(0) / "SONG");
    writeFile(drive(0) / "SONG" / "a.MID", Bytes(300, 2));
    const Bytes song = nw::testing::textBytes("MThd new song");
    writeFile(home->tmp() / "A.mid", song);
    ASSERT_EQ(call(&ConnectInstrumentIf::exeIfGetPathInfo, latin1({{kKeyTgFilPath, "0:\\SONG\\"}})).resultCode, 0u);
    const ConnectResult& r = call(&ConnectInstrumentIf::exeIfSendFile,
                                  latin1({{kKeyProtocol, kProtocolOxa},
                                          {kKeyTgFilPath, (home->tmp() / "A.mid").string()},
                                          {kKeyDestFilPath, "0:\\SONG\\A.mid"}}));
    EXPECT_EQ(r.resultCode, 0u);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"send"});
    EXPECT_FALSE(fs::exists(drive(0) / "SONG" / "a.MID"));
    EXPECT_EQ(readFile(drive(0) / "SONG" / "A.mid"), song);
    const auto kinds = requestKinds();
    const auto del = std::find(kinds.begin(), kinds.end(), "del-file");
    const auto header = std::find(kinds.begin(), kinds.end(), "dump-header");
    EXPECT_TRUE(del < header && header != kinds.end()) << "the old file goes before the new one is sent";
    EXPECT_TRUE(bads().empty()) << bads().front();
}

// Free space, the instrument's name limit and the send's guards, one instrument.
TEST_F(FacadeSimTest, TheGuardsOfASend) {
    NW_START_SIM({"--free-space", "50", "--max-name", "12"});
    fs::create_directories(drive(0) / "SONG");
    struct Case {
        int listed;  // bytes of a listed "OLD.MID", or -1 for none
        int size;    // bytes sent
        const char* dest;
        const char* encoding;
        std::uint32_t code;
    };
    const Case cases[] = {
        {100, 50, "0:\\SONG\\OLD.MID", kEncodingKindLatin1, 0},      // shorter: no space needed
        {100, 150, "0:\\SONG\\OLD.MID", kEncodingKindLatin1, 0},     // longer: 50 more
        {100, 151, "0:\\SONG\\OLD.MID", kEncodingKindLatin1, kLinkErrNoSpace},
        {-1, 51, "0:\\SONG\\NEW.MID", kEncodingKindLatin1, kLinkErrNoSpace},
        {-1, 50, "0:\\SONG\\NEW.MID", kEncodingKindLatin1, 0},
        {-1, 10, "0:\\SONG\\LONGERNAME.MID", kEncodingKindLatin1, kLinkErrSendConditions},
        {-1, 10, "0:\\SONG\\A.txt", kEncodingKindLatin1, kLinkErrNotAllowed},
        {-1, 10, "0:\\SONG\\曲.MID", kEncodingKindLatin1, kLinkErrNotAllowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dest << " " << c.listed << " " << c.size);
        fs::remove_all(drive(0) / "SONG");
        fs::create_directories(drive(0) / "SONG");
        if (c.listed >= 0) writeFile(drive(0) / "SONG" / "OLD.MID", Bytes(static_cast<std::size_t>(c.listed), 1));
        ASSERT_EQ(call(&ConnectInstrumentIf::exeIfGetPathInfo,
                       {{kKeyTgFilPath, "0:\\SONG\\"}, {kKeyEncodingKind, c.encoding}})
                      .resultCode,
                  0u);
        const Bytes data(static_cast<std::size_t>(c.size), 9);
        writeFile(home->tmp() / "src.mid", data);
        const std::size_t headers = count("dump-header");
        const ConnectResult& r = call(&ConnectInstrumentIf::exeIfSendFile,
                                      {{kKeyProtocol, kProtocolOxa}, {kKeyEncodingKind, c.encoding},
                                       {kKeyTgFilPath, (home->tmp() / "src.mid").string()}, {kKeyDestFilPath, c.dest}});
        EXPECT_EQ(r.resultCode, c.code);
        EXPECT_EQ(count("dump-header") - headers, c.code == 0 ? 1u : 0u);
        if (c.listed >= 0) {
            EXPECT_EQ(readFile(drive(0) / "SONG" / "OLD.MID").size(), c.code == 0 ? data.size() : 100u);
        }
    }
}

TEST_F(FacadeSimTest, WithoutAProtocolTheBodyGoesOverTcpToTheDrivesLetter) {
    if (!startWithTcp({"--media", "3"})) {
        if (HasFailure()) return;
        GTEST_SKIP() << "python3-mido is missing";
    }
    fs::create_directories(drive(2) / "SONG");
    const Bytes song(5000, 0x33);
    writeFile(home->tmp() / "A.mid", song);
    const ConnectResult& r = call(&ConnectInstrumentIf::exeIfSendFile,
                                  latin1({{kKeyTgFilPath, (home->tmp() / "A.mid").string()},
                                          {kKeyDestFilPath, "2:\\SONG\\A.mid"}}));
    EXPECT_EQ(r.resultCode, 0u);
    EXPECT_EQ(readFile(drive(2) / "SONG" / "A.mid"), song);
    EXPECT_EQ(count("mem-info"), 1u);
    EXPECT_EQ(count("drive-letter"), 1u);
    EXPECT_EQ(count("dump-header"), 0u);
    EXPECT_TRUE(bads().empty()) << bads().front();
}

// A receive writes DestFilPath whole or not at all, over either route.
TEST_F(FacadeSimTest, AFailedReceiveLeavesTheLocalFileAsItWas) {
    struct Case {
        const char* protocol;
        const char* fault;
        std::uint32_t code;
    };
    const Case cases[] = {
        {kProtocolOxa, "", 0},
        {kProtocolOxa, "dump-req:short", 0x02000003},
        {kProtocolOxa, "packet-req:corrupt-checksum@3", 0x02000019},
        {kProtocolKfp, "", 0},
        {kProtocolKfp, "kfp-get:close-after=40@0", 0x0300002A},
        {kProtocolKfp, "kfp-get:short@0", 0x0300002A},
    };
    const Bytes content(2000, 0x77);
    const Bytes old = nw::testing::textBytes("keep me");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.protocol << " " << c.fault);
        std::vector<std::string> options{"--media", "2"};
        if (*c.fault) options.insert(options.end(), {"--fault", c.fault});
        if (!startWithTcp(options)) {
            if (HasFailure()) return;
            GTEST_SKIP() << "python3-mido is missing";
        }
        writeFile(drive(0) / "A.MID", content);
        const fs::path local = home->tmp() / "got.mid";
        writeFile(local, old);
        const ConnectResult& r =
            call(&ConnectInstrumentIf::exeIfRcvFile, latin1({{kKeyProtocol, c.protocol}, {kKeyTgFilPath, "0:\\A.MID"},
                                                             {kKeyDestFilPath, local.string()}}));
        EXPECT_EQ(r.resultCode, c.code);
        EXPECT_EQ(readFile(local), c.code == 0 ? content : old);
        std::size_t files = 0;
        for (const auto& e : fs::directory_iterator(home->tmp())) files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u) << "no temporary file is left beside it";
        sim.reset();
    }
}

// After a failed start: 12 and 10009 through the System Exclusive map, every other result 0x0200001C.
TEST_F(FacadeSimTest, AFailedStartGivesTheStartCode) {
    struct Case {
        const char* fault;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"support:drop", kLinkErrModeStartFailed},
        {"support:protocol-kind=2", 0x0200001B},
        {"mode-on:status=1,69", kLinkErrModeStartFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        NW_START_SIM({"--fault", c.fault});
        oxa::oxaTransaction().replyTimeout = 300;
        EXPECT_EQ(call(&ConnectInstrumentIf::exeIfGetDrvInfo, latin1({})).resultCode, c.code);
        sim.reset();
    }
    facade.setCancelFlg(true);
    EXPECT_EQ(call(&ConnectInstrumentIf::exeIfGetDrvInfo, latin1({})).resultCode, kLinkErrCancelled);
    EXPECT_FALSE(facade.getCancelFlg()) << "the drive list's notification clears the flag";
}

}  // namespace
}  // namespace nw::instrument
