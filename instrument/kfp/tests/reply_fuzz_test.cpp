// 5 000 seeded replies from a peer on 127.0.0.1 against the four requests:
// mutated heads, sizes and results, random splits and early closes. The peer
// closes after its bytes, so every exchange ends without waiting out a limit.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "instrument/kfp/KfpRequest.h"
#include "instrument/kfp/LinkTempFolder.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TestHome.h"
#include "support/KfpTestPeer.h"

namespace nw::instrument::kfp {
namespace {

using testing::Bytes;
using testing::put32;

void set32(Bytes& b, std::size_t at, std::int32_t v) {
    Bytes r;
    put32(r, v);
    std::copy(r.begin(), r.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes validReply(int command, std::mt19937& rng) {
    Bytes b = testing::replyHead(command, 0);
    if (command == kKfpCmdGetFile) {
        const auto n = static_cast<std::int32_t>(rng() % 3000);
        put32(b, n);
        for (std::int32_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(rng()));
    } else if (command == kKfpCmdGetDate) {
        put32(b, 15);
        const char* d = "20261227120000";
        b.insert(b.end(), d, d + 15);
    }
    return b;
}

Bytes mutate(Bytes b, std::mt19937& rng) {
    static const std::int32_t sizes[] = {-1, INT32_MIN, INT32_MAX, 0, 1, 15, 14, 5000, 100000};
    switch (rng() % 6) {
        case 0: b[rng() % 12] = static_cast<std::uint8_t>(rng()); break;  // a head byte
        case 1:
            if (b.size() >= 20) set32(b, 16, sizes[rng() % std::size(sizes)]);  // size or date size
            break;
        case 2: set32(b, 12, static_cast<std::int32_t>(rng() % 130)); break;  // the result
        case 3: b.resize(rng() % (b.size() + 1)); break;                       // an early close
        case 4:
            for (int i = static_cast<int>(rng() % 40); i > 0; --i) b.push_back(static_cast<std::uint8_t>(rng()));
            break;
        default: break;  // as it should be
    }
    return b;
}

TEST(KfpReplyFuzz, SeededRepliesEndWithinTheirBoundAndLeaveNoStrayFile) {
    nw::testing::TestHome home;
    const auto folder = linkTempFolder();
    ASSERT_FALSE(folder.empty());
    nw::testing::writeFile(home.tmp() / "src.mid", Bytes(700, 0x42));
    KfpPutFile put;
    put.setSrcFilePath((home.tmp() / "src.mid").c_str());
    put.setDestFilePath("C:\\SONG\\A.mid");
    KfpGetFile get;
    get.setSrcFilePath((folder / "tmpFile.mid").c_str());
    get.setDestFilePath("C:\\SONG\\A.mid");
    KfpGetDate gd;
    gd.setFilePath("C:\\SONG\\A.mid");
    KfpSetDate sd;
    sd.setFilePath("C:\\SONG\\A.mid");
    sd.setDate("20261227120000");
    KfpRequestIf* requests[] = {&put, &get, &gd, &sd};
    const int commands[] = {kKfpCmdPutFile, kKfpCmdGetFile, kKfpCmdGetDate, kKfpCmdSetDate};

    constexpr int kCases = 5000;
    std::mt19937 rng(20261227);
    std::vector<testing::PeerScript> scripts;
    for (int i = 0; i < kCases; ++i) {
        testing::PeerScript s;
        s.reply = mutate(validReply(commands[i % 4], rng), rng);
        s.replyChunk = 1 + rng() % 64;
        scripts.push_back(std::move(s));
    }
    testing::KfpTestPeer peer;
    peer.script(scripts);
    std::atomic<bool> cancel{false};
    int ok = 0;
    for (int i = 0; i < kCases; ++i) {
        std::filesystem::remove(folder / "tmpFile.mid");  // a failed reply keeps an older file
        const auto begin = std::chrono::steady_clock::now();
        const int r = kfpRunExchange("127.0.0.1", peer.port(), *requests[i % 4], cancel);
        ASSERT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5)) << "case " << i;
        ASSERT_TRUE(r == 0 || r == kKfpSocketError || r == kKfpLocalFileError) << "case " << i << " gave " << r;
        if (r == 0 && requests[i % 4]->result() == 0) ++ok;
        // A fetch that did not end well leaves no local file.
        if (i % 4 == 1 && (r != 0 || get.result() != 0)) {
            ASSERT_FALSE(std::filesystem::exists(folder / "tmpFile.mid")) << "case " << i;
        }
    }
    EXPECT_GT(ok, kCases / 10) << "the mutations left too few good replies to mean much";
    // Nothing but the link's folder and the source appeared in the temporary folder.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home.tmp())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{folder.filename().string(), "src.mid"}));
}

}  // namespace
}  // namespace nw::instrument::kfp
