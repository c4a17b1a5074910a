// One exchange against a scripted instrument on 127.0.0.1: a put that arrives
// whole, refused and closed connections, an early error answer, a close in
// mid-fetch and a silent instrument measured on the manual clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "instrument/kfp/KfpRequest.h"
#include "platform/clock/Clock.h"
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

// Counts what the exchange asks of the request it wraps.
class Recording final : public KfpRequestIf {
public:
    explicit Recording(KfpRequestIf& inner) : inner_(inner) {}
    void resetProgress() override { inner_.resetProgress(); }
    int nextSendBlock(std::uint8_t* b, std::size_t c, std::size_t* n) override {
        // Counted before the call is passed on, so a block the inner request refuses counts too,
        // and zero means the exchange asked for none.
        ++sendBlocks;
        return inner_.nextSendBlock(b, c, n);
    }
    int takeReplyBytes(const std::uint8_t* b, std::size_t n) override { return inner_.takeReplyBytes(b, n); }
    void finish(int r) override {
        finished.push_back(r);
        inner_.finish(r);
    }
    int sendBlocks = 0;
    std::vector<int> finished;

private:
    KfpRequestIf& inner_;
};

Bytes pattern(std::size_t n) {
    Bytes b(n);
    // The bytes start 0, 16, 32, 49 and repeat only after 2048, so a 1024-byte block lost or sent
    // twice moves the rest by half a period and shows up in a comparison.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131) >> 3);
    return b;
}

struct ExchangeTest : ::testing::Test {
    nw::testing::TestHome home;
    KfpTestPeer peer;
    std::atomic<bool> cancel{false};
    KfpPutFile put;

    void preparePut(const Bytes& data) {
        nw::testing::writeFile(home.tmp() / "src.mid", data);
        put.setSrcFilePath((home.tmp() / "src.mid").c_str());
        put.setDestFilePath("C:\\SONG\\A.mid");
    }
    int run(KfpRequestIf& r, std::uint16_t port = 0) {
        return kfpRunExchange("127.0.0.1", port ? port : peer.port(), r, cancel);
    }
};

TEST_F(ExchangeTest, APutArrivesWholeAndItsResultIsStored) {
    const Bytes data = pattern(100000);
    preparePut(data);
    peer.script(PeerScript{replyHead(1, 0)});
    // There are two levels of outcome: run tells how the exchange itself went, put.result() what
    // the instrument answered. The instrument error 65 below therefore still comes with a return
    // of 0.
    EXPECT_EQ(run(put), 0);
    EXPECT_EQ(put.result(), 0);
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const Bytes& got = reqs[0];
    // 34 is 16 bytes before the path, 14 for the 13-character path with its NUL, and 4 for the
    // file size, which sits at offset 30.
    ASSERT_EQ(got.size(), 34 + data.size());
    EXPECT_EQ(testing::get32(got, 30), static_cast<std::int32_t>(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin() + 34));

    // The same objects serve the next exchange; the instrument's error travels up unchanged.
    peer.script({PeerScript{replyHead(1, 0)}, PeerScript{replyHead(1, 65)}});
    // The expected 65 stands in the second entry because this is the peer's second connection; the
    // first entry stands for the exchange already made.
    EXPECT_EQ(run(put), 0);
    EXPECT_EQ(put.result(), 65);
}

TEST_F(ExchangeTest, ARefusedConnectionSendsNothingAndStillFinishes) {
    // A port that was free a moment ago: nothing listens there.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0 here, so the system picks a free port; getsockname then reads it back
    // for the exchange to try.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    preparePut(pattern(10));
    Recording rec(put);
    EXPECT_EQ(run(rec, ntohs(a.sin_port)), kKfpSocketError);
    EXPECT_EQ(rec.sendBlocks, 0);
    // Comparing the whole vector checks the code and also that finish came exactly once.
    EXPECT_EQ(rec.finished, std::vector<int>{kKfpSocketError});
}

TEST_F(ExchangeTest, AddressesThatAreNoDottedIpv4EndWithoutConnecting) {
    preparePut(pattern(10));
    for (const char* address : {"192.168.100.2005", "127.0.0.1.2", "localhost", "", "127.0.0.1 "}) {
        SCOPED_TRACE(address);
        Recording rec(put);
        EXPECT_EQ(kfpRunExchange(address, peer.port(), rec, cancel), kKfpSocketError);
        EXPECT_EQ(rec.sendBlocks, 0);
    }
    KfpRequest request;
    EXPECT_FALSE(request.setIpStr("192.168.100.2005"));
    EXPECT_STREQ(request.ipStr(), "");
    EXPECT_TRUE(request.setIpStr("127.0.0.1"));
    EXPECT_EQ(peer.connections(), 0);
}

TEST_F(ExchangeTest, AnInstrumentThatClosesBeforeAnyByteGivesTen) {
    preparePut(pattern(500));
    PeerScript s;
    s.closeWithoutReply = true;
    peer.script(s);
    // A close before the first reply byte fails the exchange itself, whereas a close inside a
    // reply, as in the mid-fetch test, returns 0 and leaves the error in the result.
    EXPECT_EQ(run(put), kKfpSocketError);
}

TEST_F(ExchangeTest, AnErrorAnswerDuringALongPutStopsTheSending) {
    const Bytes data = pattern(1 << 20);
    preparePut(data);
    PeerScript s;
    s.readWholeRequest = false;
    s.replyAfterBytes = 8192;
    s.reply = replyHead(1, 48);
    peer.script(s);
    EXPECT_EQ(run(put), 0);
    EXPECT_EQ(put.result(), 48);
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The peer answers after 8192 bytes, but more may already sit in socket buffers; half of the 1
    // MiB, 524288 bytes, leaves room for those.
    EXPECT_LT(reqs[0].size(), data.size() / 2) << "the sending went on after the answer";
    EXPECT_LT(put.sentFileBytes(), data.size());
}

TEST_F(ExchangeTest, ACloseInMidFetchGivesEightAndLeavesNoLocalFile) {
    const auto local = home.tmp() / "local.mid";
    nw::testing::writeFile(local, nw::testing::textBytes("older"));
    KfpGetFile get;
    get.setSrcFilePath(local.c_str());
    get.setDestFilePath("C:\\SONG\\A.mid");
    Bytes reply = replyHead(2, 0);
    // The reply announces 5000 bytes and carries 3000. The older file is there beforehand so that
    // its absence at the end proves a removal.
    put32(reply, 5000);
    const Bytes part = pattern(3000);
    reply.insert(reply.end(), part.begin(), part.end());
    peer.script(PeerScript{reply});
    EXPECT_EQ(run(get), 0);
    EXPECT_EQ(get.result(), kKfpBadReply);
    EXPECT_FALSE(std::filesystem::exists(local));
}

TEST_F(ExchangeTest, RepliesSplitAByteAtATimeAreRead) {
    KfpGetDate gd;
    gd.setFilePath("C:\\SONG\\A.mid");
    Bytes reply = replyHead(7, 0);
    put32(reply, 15);
    const char* date = "20261224183000";
    reply.insert(reply.end(), date, date + 15);
    PeerScript s{reply};
    s.byteGapSeconds = 0.02;
    peer.script(s);
    EXPECT_EQ(run(gd), 0);
    EXPECT_EQ(gd.result(), 0);
    char out[15];
    gd.copyDate(15, out);
    EXPECT_STREQ(out, date);
}

TEST_F(ExchangeTest, ASilentInstrumentEndsWithFourOnceTheClockPasses61Seconds) {
    nw::platform::ManualClock clock;
    nw::platform::ScopedClock scoped(clock);
    preparePut(pattern(100));
    PeerScript s;
    s.silent = true;
    peer.script(s);
    // The exchange blocks, so it runs on its own thread while this one moves the manual clock:
    // 60.5 s must not end it, 61.5 s in total must.
    auto done = std::async(std::launch::async, [&] { return run(put); });
    ASSERT_TRUE(peer.waitForRequests(1, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the exchange waits for the reply
    clock.advance(60.5);
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    clock.advance(1.0);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(done.get(), 0);
    EXPECT_EQ(put.result(), kKfpReplyStopped);
    peer.release();
}

TEST_F(ExchangeTest, TheCancelFlagStopsAWait) {
    preparePut(pattern(100));
    PeerScript s;
    s.silent = true;
    peer.script(s);
    auto done = std::async(std::launch::async, [&] { return run(put); });
    ASSERT_TRUE(peer.waitForRequests(1, 10));
    cancel.store(true);
    // Two real seconds are far below the 61 s reply limit, so only the flag can explain the end.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(done.get(), kKfpCancelled);
    peer.release();
}

}  // namespace
}  // namespace nw::instrument::kfp
