// The blocking facade on the manual clock: the 10 s supervising timer on the
// main queue (this test's thread), the 300 s limit, the cancelled exchange
// the next call waits for, and the calls' outcomes and last errors.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "instrument/kfp/KfpModuleIf.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TestHome.h"
#include "support/KfpTestPeer.h"

namespace nw::instrument::kfp {
namespace {

using testing::Bytes;
using testing::KfpTestPeer;
using testing::PeerScript;
using testing::put32;
using testing::replyHead;
using namespace std::chrono_literals;

struct FacadeTest : ::testing::Test {
    nw::testing::TestHome home;
    nw::platform::ManualClock clock;
    // Installed before the peer, the controller and the facade are built and removed after they
    // are destroyed, so none of them outlives the manual clock.
    nw::platform::ScopedClock scoped{clock};
    KfpTestPeer peer;
    KfpModuleCtrl ctrl;
    KfpModuleIf facade{ctrl};

    void SetUp() override {
        // The test's thread becomes the owner of the main queue: the facade's timer can be set up
        // and fire only while a test drains that queue.
        nw::dispatch::markMainThread();
        facade.setIpAdr("127.0.0.1");
        facade.setPortNo(std::to_string(peer.port()));
    }
    void TearDown() override { peer.release(); }

    template <class F>
    std::future<int> call(F f) {
        // The facade call blocks until the main queue has done its part, so it needs a thread of
        // its own; a deferred future would run it inside get() on the thread that should be
        // draining.
        return std::async(std::launch::async, f);
    }
    bool drainUntilReady(std::future<int>& f, double seconds) {
        // The limit here is real time, not the manual clock: a drain can run out without a single
        // timer tick falling due.
        return nw::dispatch::runMainQueueUntil([&] { return f.wait_for(0ms) == std::future_status::ready; },
                                               seconds);
    }
    // Drains the main queue and moves the clock on by the timer's ticks until the call is over.
    int finish(std::future<int>& f) {
        // 40 ticks of 10 s make 400 s on the manual clock, more than the 300 s limit, so a call
        // that has to time out also ends within the loop.
        for (int tick = 0; tick < 40; ++tick) {
            if (drainUntilReady(f, 0.2)) return f.get();
            clock.advance(10.0);
        }
        ADD_FAILURE() << "the call did not end";
        return 0;
    }
    // Ends a call a failed assertion left waiting, so the test cannot hang.
    struct WindDown {
        FacadeTest& t;
        std::future<int>& f;
        ~WindDown() {
            // get() leaves the future invalid, so the guard does nothing after a normal end. It
            // must be declared after its future: it is then destroyed first and can drive the call
            // to its end before the future's destructor blocks on it.
            if (f.valid()) t.finish(f);
        }
    };
    std::pair<std::uint64_t, std::uint64_t> lastErr() const {
        std::uint64_t c = 0, k = 0;
        // First the facade's own code, then the result the instrument gave, for example
        // kKfpResultNotZero with 5.
        facade.getLastErr(c, k);
        return {c, k};
    }
};

TEST_F(FacadeTest, AReportBeforeTheTimerExistsIsPickedUpAtTheFirstTick) {
    peer.script(PeerScript{replyHead(1, 0)});
    auto f = call([&] { return facade.sendFilDt(Bytes(2000, 7), "C:\\SONG\\A.mid"); });
    WindDown wdf{*this, f};
    ASSERT_TRUE(peer.waitForRequests(1, 10));
    std::this_thread::sleep_for(300ms);  // the main queue is held: the exchange reports first
    // This drain lets the timer come into being, but the report is already past, so the call stays
    // open until the first tick at 10 s.
    EXPECT_FALSE(drainUntilReady(f, 0.3));
    clock.advance(9.9);
    EXPECT_FALSE(drainUntilReady(f, 0.3));
    clock.advance(0.1);
    ASSERT_TRUE(drainUntilReady(f, 5));
    EXPECT_EQ(f.get(), 1);
    EXPECT_EQ(lastErr(), std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
    EXPECT_FALSE(std::filesystem::exists(facade.getTempFlPath())) << "a sent temporary file is removed";
    EXPECT_EQ(peer.requests().at(0).size(), 34u + 2000u);
}

TEST_F(FacadeTest, AReportAfterTheTimerExistsReturnsAtOnce) {
    PeerScript s{replyHead(8, 0)};
    s.byteGapSeconds = 0.02;  // about a third of a second for the reply
    peer.script(s);
    auto f = call([&] { return facade.setFilDate("C:\\SONG\\A.mid", std::string("20261227120000")); });
    WindDown wdf{*this, f};
    // The reply is 16 bytes with 20 ms between them, about 0.32 s, which gives this drain time to
    // set up the timer before the exchange reports.
    ASSERT_TRUE(drainUntilReady(f, 10));
    EXPECT_EQ(f.get(), 1);
    // The clock was never advanced, so the report and not a tick ended the call.
    EXPECT_EQ(clock.now(), 0.0);
}

TEST_F(FacadeTest, ASilentInstrumentGivesFifteenAtTheThirtiethTickAndTheNextCallSucceeds) {
    // An instrument that stops reading: the put stalls in its send, which has no limit of its own.
    PeerScript stall;
    stall.readWholeRequest = false;
    stall.replyAfterBytes = 1;
    stall.silent = true;
    peer.script({stall, PeerScript{replyHead(1, 0)}});
    // 8 MiB is meant to exceed what the socket buffers take in, so the send blocks once the peer
    // stops reading after its first byte.
    auto f = call([&] { return facade.sendFilDt(Bytes(8 << 20, 1), "C:\\SONG\\A.mid"); });
    WindDown wdf{*this, f};
    ASSERT_TRUE(peer.waitForRequests(1, 10));
    EXPECT_FALSE(drainUntilReady(f, 0.2));
    // 29 ticks reach 290 s and must leave the call open; the one after the loop makes it 300 s.
    // The short drain in each round lets the tick be handled before the clock moves again.
    for (int tick = 1; tick < 30; ++tick) {
        clock.advance(10.0);
        ASSERT_FALSE(drainUntilReady(f, 0.02)) << "ended at tick " << tick;
    }
    clock.advance(10.0);
    ASSERT_TRUE(drainUntilReady(f, 5));
    EXPECT_EQ(f.get(), -1);
    EXPECT_EQ(lastErr().first, static_cast<std::uint64_t>(kKfpClientTimeout));
    // The timed-out exchange was cancelled: the next call waits for it and then goes through.
    const auto before = std::chrono::steady_clock::now();
    auto next = call([&] { return facade.sendFilDt(Bytes(100, 2), "C:\\SONG\\B.mid"); });
    WindDown wdnext{*this, next};
    EXPECT_EQ(finish(next), 1);
    // Real time, including the wait for the cancelled exchange to wind down. That exchange was
    // stuck in a send, so a cancel that did not reach the send would show here or hang the call.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(lastErr().first, 0u);
    peer.release();
}

TEST_F(FacadeTest, AGetDateAnsweredWithAnErrorKeepsTheZeroDate) {
    Bytes reply = replyHead(7, 5);
    put32(reply, 15);
    const char* date = "20260102030405";
    reply.insert(reply.end(), date, date + 15);
    Bytes ok = replyHead(7, 0);
    put32(ok, 15);
    ok.insert(ok.end(), date, date + 15);
    peer.script({PeerScript{reply}, PeerScript{ok}});
    std::string text = "unchanged";
    auto f = call([&] { return facade.getFilDate("C:\\SONG\\A.mid", text); });
    WindDown wdf{*this, f};
    EXPECT_EQ(finish(f), -1);
    EXPECT_EQ(lastErr(), std::make_pair(std::uint64_t{kKfpResultNotZero}, std::uint64_t{5}));
    char zero[15];
    ctrl.getDate(zero);
    // KfpGetDate itself keeps the date that came with an error; the controller must not take it
    // over, and the caller's string stays as it was.
    EXPECT_STREQ(zero, "00000000000000");
    EXPECT_EQ(text, "unchanged");
    auto g = call([&] { return facade.getFilDate("C:\\SONG\\A.mid", text); });
    WindDown wdg{*this, g};
    EXPECT_EQ(finish(g), 1);
    EXPECT_EQ(text, date);
}

TEST_F(FacadeTest, ASetDateGoesToTheAddressSetLast) {
    KfpTestPeer other;
    peer.script(PeerScript{replyHead(1, 0)});
    other.script(PeerScript{replyHead(8, 0)});
    auto f = call([&] { return facade.sendFilDt(Bytes(10, 1), "C:\\A.mid"); });
    WindDown wdf{*this, f};
    EXPECT_EQ(finish(f), 1);
    facade.setPortNo(std::to_string(other.port()));
    auto g = call([&] {
        return facade.setFilDate("C:\\A.mid", std::chrono::system_clock::time_point(std::chrono::seconds(0)));
    });
    WindDown wdg{*this, g};
    EXPECT_EQ(finish(g), 1);
    // Still one connection: the second call went to the new port only, so the address is read for
    // each call and not kept from the first.
    EXPECT_EQ(peer.connections(), 1);
    ASSERT_EQ(other.requests().size(), 1u);
    const Bytes req = other.requests()[0];
    EXPECT_EQ(testing::get32(req, 4), kKfpCmdSetDate);
    // The date text starts after the 12-byte head, a 2-byte field and the 4-byte date size, at
    // offset 18, and its 14 digits end before 32.
    EXPECT_EQ(std::string(req.begin() + 18, req.begin() + 32),
              KfpModuleIf::convFilDateNSDateToKfpStr(std::chrono::system_clock::time_point(std::chrono::seconds(0))));
}

TEST_F(FacadeTest, FetchesHandBackTheFileOrNothingAndRefuseLongPaths) {
    const Bytes data = {1, 2, 3, 4, 5, 6, 7};
    Bytes reply = replyHead(2, 0);
    put32(reply, static_cast<std::int32_t>(data.size()));
    reply.insert(reply.end(), data.begin(), data.end());
    Bytes empty = replyHead(2, 0);
    put32(empty, 0);
    peer.script({PeerScript{reply}, PeerScript{replyHead(2, 32)}, PeerScript{empty}});
    std::optional<Bytes> got;
    auto f = call([&] { return facade.rcvFilDt("C:\\SONG\\A.mid", got); });
    WindDown wdf{*this, f};
    EXPECT_EQ(finish(f), 1);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, data);
    EXPECT_FALSE(std::filesystem::exists(facade.getTempFlPath()));

    auto g = call([&] { return facade.rcvFilDt("C:\\SONG\\B.mid", got); });
    WindDown wdg{*this, g};
    EXPECT_EQ(finish(g), -1);
    // got still held the first file when this call began, so an empty value shows that a failed
    // fetch clears it.
    EXPECT_FALSE(got.has_value());
    EXPECT_EQ(lastErr(), std::make_pair(std::uint64_t{kKfpResultNotZero}, std::uint64_t{32}));

    auto h = call([&] { return facade.rcvFilDt("C:\\SONG\\C.mid", got); });
    WindDown wdh{*this, h};
    EXPECT_EQ(finish(h), 1);
    // A file of size 0 counts as success, yet got is empty: callers must not take a return of 1 as
    // proof that there are bytes.
    EXPECT_FALSE(got.has_value()) << "no local file came into being";

    const std::string longPath(300, 'x');
    auto i = call([&] { return facade.rcvFilDt(longPath.c_str(), got); });
    WindDown wdi{*this, i};
    EXPECT_EQ(finish(i), -1);
    EXPECT_EQ(lastErr().first, static_cast<std::uint64_t>(kKfpNoBuffer));
    EXPECT_EQ(peer.connections(), 3) << "a refused path makes no exchange";
}

TEST_F(FacadeTest, TheTemporaryFilesLiveInAPrivateFolder) {
    const auto folder = facade.getTempFlPath().parent_path();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(facade.getTempFlPath().filename(), "tmpFile.mid");
    // Owner-only rights, 0700: other users can neither list the folder nor place a link in it.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_NE(folder, home.tmp());
}

TEST_F(FacadeTest, LinksPlantedInTheSharedTemporaryFolderKeepTheirTargets) {
    const auto target = home.root() / "victim.txt";
    const Bytes old = nw::testing::textBytes("precious");
    nw::testing::writeFile(target, old);
    for (const char* name : {"tmpFile.mid", ".cantor9.mid"}) std::filesystem::create_symlink(target, home.tmp() / name);
    const Bytes data = {9, 8, 7};
    Bytes reply = replyHead(2, 0);
    put32(reply, 3);
    reply.insert(reply.end(), data.begin(), data.end());
    // The first answer, result 6, makes the send fail and keep its temporary file; the second
    // makes the fetch write one. Both ways of writing are thus tried before the target is
    // compared.
    peer.script({PeerScript{replyHead(1, 6)}, PeerScript{reply}});
    auto f = call([&] { return facade.sendFilDt(Bytes(64, 1), "C:\\SONG\\A.mid"); });
    WindDown wdf{*this, f};
    EXPECT_EQ(finish(f), -1);  // a failed send keeps its temporary file: in the link's own folder
    std::optional<Bytes> got;
    auto g = call([&] { return facade.rcvFilDt("C:\\SONG\\A.mid", got); });
    WindDown wdg{*this, g};
    EXPECT_EQ(finish(g), 1);
    EXPECT_EQ(got, std::optional<Bytes>(data));
    EXPECT_EQ(nw::testing::readFile(target), old);
    EXPECT_NE(facade.getTempFlPath().parent_path(), home.tmp());
}

TEST(KfpDateText, CalendarFieldsOfTheLocalZone) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2026-12-27 22:43:10 UTC
    const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(1798411390));
    // The conversion uses the process's local zone, so this text matches the UTC time above only
    // because TZ was set and tzset called first.
    EXPECT_EQ(KfpModuleIf::convFilDateNSDateToKfpStr(t), "20261227224310");
}

}  // namespace
}  // namespace nw::instrument::kfp
