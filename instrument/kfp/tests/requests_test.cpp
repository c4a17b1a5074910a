// The request messages read back by python's struct, and the reply readers fed
// by hand: refused headers, heads split over receives, sizes out of range,
// local files kept or removed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "instrument/kfp/KfpRequestIf.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/KfpTestPeer.h"

namespace nw::instrument::kfp {
namespace {

using testing::Bytes;
using testing::put32;
using testing::replyHead;

// With its NUL the path takes 14 bytes in a message, which fixes the offsets and lengths the tests
// below expect.
const char* kPath13 = "C:\\SONG\\A.mid";  // 13 bytes

// All send blocks of one request, each as it was handed to the socket.
std::vector<Bytes> blocks(KfpRequestIf& r, std::size_t capacity = kKfpBlockSize) {
    std::vector<Bytes> out;
    // Rewinds the request, so the same object can be read out from its first block again.
    r.resetProgress();
    for (int guard = 0; guard < 10000; ++guard) {
        Bytes b(capacity);
        std::size_t n = 0;
        const int res = r.nextSendBlock(b.data(), b.size(), &n);
        // 1 means more blocks follow and 0 that this was the last; a higher value is an error code
        // and fails the test.
        EXPECT_LE(res, 1);
        b.resize(n);
        // Stored before the result is looked at, because the last block comes together with the 0
        // and may carry data.
        out.push_back(b);
        if (res != 1) break;
    }
    return out;
}

Bytes concat(const std::vector<Bytes>& bs) {
    Bytes all;
    for (const auto& b : bs) all.insert(all.end(), b.begin(), b.end());
    return all;
}

TEST(KfpRequests, MessagesAsPythonStructReadsThem) {
    NW_REQUIRE_PYTHON();
    nw::testing::TestHome home;
    const auto src = home.tmp() / "src.bin";
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    nw::testing::writeFile(src, data);

    KfpGetFile get;
    ASSERT_TRUE(get.setDestFilePath(kPath13));
    // For a fetch the "source" is the local file to be written and the "destination" the path on
    // the instrument, so this file need not exist.
    ASSERT_TRUE(get.setSrcFilePath((home.tmp() / "local").c_str()));
    KfpPutFile put;
    ASSERT_TRUE(put.setDestFilePath(kPath13));
    ASSERT_TRUE(put.setSrcFilePath(src.c_str()));
    KfpGetDate gd;
    ASSERT_TRUE(gd.setFilePath(kPath13));
    KfpSetDate sd;
    ASSERT_TRUE(sd.setFilePath(kPath13));
    ASSERT_TRUE(sd.setDate("20261227224310"));

    const Bytes g = concat(blocks(get)), p = concat(blocks(put)), d = concat(blocks(gd)), s = concat(blocks(sd));
    nw::testing::writeFile(home.tmp() / "get", g);
    nw::testing::writeFile(home.tmp() / "put", p);
    nw::testing::writeFile(home.tmp() / "gd", d);
    nw::testing::writeFile(home.tmp() / "sd", s);
    nw::testing::writeFile(home.tmp() / "data", data);
    // Python's struct reads the messages without any of the C++ helpers, so a mistake shared by
    // writer and reader cannot hide. The '>' format means big-endian fields with no padding.
    const auto r = nw::testing::runPython(
        "import struct, sys\n"
        "d = sys.argv[1] + '/'\n"
        "rd = lambda n: open(d + n, 'rb').read()\n"
        "g, p, gd, sd, data = rd('get'), rd('put'), rd('gd'), rd('sd'), rd('data')\n"
        "def head(b): return struct.unpack_from('>BBHii', b, 0)\n"
        "print('get', len(g), *head(g), struct.unpack_from('>i', g, 12)[0], g[16:30])\n"
        "print('put', len(p), *head(p), struct.unpack_from('>i', p, 12)[0], p[16:30],\n"
        "      struct.unpack_from('>i', p, 30)[0], p[34:] == data)\n"
        "print('getdate', len(gd), *head(gd), struct.unpack_from('>H', gd, 12)[0],\n"
        "      struct.unpack_from('>i', gd, 14)[0], gd[18:32])\n"
        "print('setdate', len(sd), *head(sd), struct.unpack_from('>Hi', sd, 12), sd[18:33],\n"
        "      struct.unpack_from('>i', sd, 33)[0], sd[37:51])\n",
        {home.tmp().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The fifth number of each head counts the bytes after the 12-byte head. For the put that is 4
    // + 14 + 4 + 1000 = 1022, and 1034 in all; for the set date 2 + 4 + 15 + 4 + 14 = 39, and 51
    // in all.
    EXPECT_EQ(r.out,
              "get 30 1 0 1 2 18 14 b'C:\\\\SONG\\\\A.mid\\x00'\n"
              "put 1034 1 0 1 1 1022 14 b'C:\\\\SONG\\\\A.mid\\x00' 1000 True\n"
              "getdate 32 1 0 1 7 20 0 14 b'C:\\\\SONG\\\\A.mid\\x00'\n"
              "setdate 51 1 0 1 8 39 (0, 15) b'20261227224310\\x00' 14 b'C:\\\\SONG\\\\A.mid\\x00'\n");
}

TEST(KfpRequests, PutGoesInBlocksOfTheSendBuffer) {
    nw::testing::TestHome home;
    struct Case {
        std::size_t fileSize;
        std::vector<std::size_t> blockSizes;
    };
    const Case cases[] = {
        {1100, {1024, 110}},   // 34 bytes of head and 990 of data, then the rest
        {990, {1024}},         // exactly one block
        {0, {34}},             // head only
        {2014, {1024, 1024}},  // 990 + 1024: two whole blocks, no empty third
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSize);
        Bytes data(c.fileSize, 0x5a);
        nw::testing::writeFile(home.tmp() / "f", data);
        KfpPutFile put;
        put.setDestFilePath(kPath13);
        put.setSrcFilePath((home.tmp() / "f").c_str());
        std::vector<std::size_t> sizes;
        for (const auto& b : blocks(put)) sizes.push_back(b.size());
        // The sizes also check the end of the sending: when the file ends exactly with a block, as
        // with 990 bytes, that block must already return 0, or an empty one would follow.
        EXPECT_EQ(sizes, c.blockSizes);
        // Only file bytes count here; the 34 bytes of head are left out.
        EXPECT_EQ(put.sentFileBytes(), c.fileSize);
    }
}

TEST(KfpRequests, LongPathsAndMissingBuffersAreRefused) {
    const std::string p255(255, 'x'), p256(256, 'x'), p300(300, 'x');
    KfpGetFile get;
    // 255 characters is the longest path accepted; 256 is the first one refused.
    EXPECT_TRUE(get.setDestFilePath(p255.c_str()));
    EXPECT_FALSE(get.setDestFilePath(p300.c_str()));
    EXPECT_FALSE(get.setDestFilePath(p256.c_str()));
    EXPECT_FALSE(get.setDestFilePath(nullptr));
    get.setSrcFilePath("/nonexistent/x");
    std::uint8_t buf[kKfpBlockSize];
    // Starts at 99 so that the 0 checked below must have been written by the refused call.
    std::size_t n = 99;
    // A refused path is never sent, cut or not.
    EXPECT_EQ(get.nextSendBlock(buf, sizeof buf, &n), kKfpNoBuffer);
    EXPECT_EQ(n, 0u);
    // An accepted path lifts the earlier refusal, so the same object can send again.
    get.setDestFilePath("A");
    EXPECT_EQ(get.nextSendBlock(nullptr, 10, &n), kKfpNoBuffer);
    EXPECT_EQ(get.nextSendBlock(buf, 17, &n), kKfpNoBuffer);  // needs n + 17 = 18
    // The whole message is 12 bytes of head, 4 of path length and "A" with its NUL, 18 in all. The
    // 0 also shows that sending a fetch does not touch the local path, which does not exist here.
    EXPECT_EQ(get.nextSendBlock(buf, 18, &n), 0);
    EXPECT_EQ(get.takeReplyBytes(nullptr, 3), kKfpNoBuffer);

    KfpPutFile put;
    put.setDestFilePath("A");
    put.setSrcFilePath("/nonexistent/x");
    // The setter accepted the missing file; it is noticed only when the first block is asked for.
    EXPECT_EQ(put.nextSendBlock(buf, sizeof buf, &n), kKfpLocalFileError);
}

// Feeds a reply in the given pieces; answers the last takeReplyBytes result.
int feed(KfpRequestIf& r, const Bytes& reply, std::size_t piece) {
    int res = 1;
    // Feeding stops at the first result other than 1, so bytes after the end of a reply may stay
    // unread by the request.
    for (std::size_t at = 0; at < reply.size() && res == 1; at += piece) {
        const std::size_t n = std::min(piece, reply.size() - at);
        res = r.takeReplyBytes(reply.data() + at, n);
    }
    return res;
}

Bytes dateReply(std::int32_t command, std::int32_t result, std::int32_t dateSize, const char* date) {
    Bytes b = replyHead(command, result);
    put32(b, dateSize);
    // Copies 15 bytes, so the date must be 14 characters with its NUL. The full reply is 16 + 4 +
    // 15 = 35 bytes.
    b.insert(b.end(), date, date + 15);
    return b;
}

TEST(KfpRequests, ReplyReadersRefuseWhatIsNoReplyToTheirCommand) {
    struct Case {
        const char* name;
        int request;  // 1 put, 7 get date, 8 set date
        Bytes reply;
        std::int64_t result;
    };
    const Case cases[] = {
        {"put ok", 1, replyHead(1, 0), 0},
        {"put error", 1, replyHead(1, 6), 6},
        {"direction 0", 1, replyHead(1, 0, 0), kKfpBadReply},
        {"kind 2", 8, replyHead(8, 0, 1, 2), kKfpBadReply},
        {"put reply to get date", 7, dateReply(1, 0, 15, "20260101000000"), kKfpBadReply},
        {"set date reply to put", 1, replyHead(8, 0), kKfpBadReply},
        {"date size 14", 7, dateReply(7, 0, 14, "20260101000000"), kKfpBadReply},
        {"get date ok", 7, dateReply(7, 0, 15, "20260101000000"), 0},
        {"get date result 5", 7, dateReply(7, 5, 15, "20260102030405"), 5},
        {"set date ok", 8, replyHead(8, 0), 0},
    };
    for (const auto& c : cases) {
        // One byte at a time splits each field over several calls, 1024 brings the reply in one;
        // both must give the same result.
        for (std::size_t piece : {std::size_t{1}, std::size_t{1024}}) {
            SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(piece));
            KfpPutFile put;
            KfpGetDate gd;
            KfpSetDate sd;
            // The casts give the three branches a common type; without them the conditional would
            // not compile.
            KfpRequestIf& r = c.request == 1 ? static_cast<KfpRequestIf&>(put)
                              : c.request == 7 ? static_cast<KfpRequestIf&>(gd)
                                               : static_cast<KfpRequestIf&>(sd);
            r.resetProgress();
            // 0 holds for the refused replies as well: it says that reading is over, and the
            // refusal shows only in result().
            EXPECT_EQ(feed(r, c.reply, piece), 0);
            r.finish(0);
            EXPECT_EQ(r.result(), c.result);
        }
    }
    KfpGetDate gd;
    gd.resetProgress();
    // Pieces of 7 cut the 35 bytes into five, with cuts inside the head and inside the date.
    feed(gd, dateReply(7, 5, 15, "20260102030405"), 7);
    char date[15];
    // 14 bytes would hold the digits but not the NUL, so the copy is refused.
    EXPECT_FALSE(gd.copyDate(14, date));
    ASSERT_TRUE(gd.copyDate(15, date));
    EXPECT_STREQ(date, "20260102030405");
}

TEST(KfpRequests, AReplyThatEndsBeforeItsHeadIsWholeLeavesEight) {
    KfpGetDate gd;
    gd.resetProgress();
    Bytes reply = dateReply(7, 0, 15, "20260101000000");
    reply.pop_back();  // 34 bytes
    // 1 means the reader still waits for the missing byte. Only finish, told that the connection
    // ended without error, turns the incomplete reply into a bad one.
    EXPECT_EQ(feed(gd, reply, 1024), 1);
    gd.finish(0);  // the instrument closed
    EXPECT_EQ(gd.result(), kKfpBadReply);

    KfpPutFile put;
    put.resetProgress();
    Bytes head = replyHead(1, 0);
    EXPECT_EQ(put.takeReplyBytes(head.data(), 15), 1);
    put.finish(0);
    EXPECT_EQ(put.result(), kKfpBadReply);
}

struct GetFileFixture : ::testing::Test {
    nw::testing::TestHome home;
    // Uses home in its initializer, so home must stay declared before it.
    std::filesystem::path local = home.tmp() / "local.mid";
    KfpGetFile get;
    void SetUp() override {
        get.setSrcFilePath(local.c_str());
        get.setDestFilePath(kPath13);
        get.resetProgress();
    }
    Bytes reply(std::int32_t result, std::int32_t size, const Bytes& data) {
        Bytes b = replyHead(2, result);
        // INT32_MIN is this helper's mark for a reply without a size field; other negative sizes
        // are written into the reply as they are.
        if (size != INT32_MIN) put32(b, size);
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

TEST_F(GetFileFixture, HeadAndSizeArrivingAByteAtATimeSucceed) {
    Bytes data(3000);
    // A period of 251 does not divide the 1024-byte piece, so pieces written in the wrong order
    // would not compare equal.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 251);
    // 17 puts the 16-byte head and the first byte of the size into one piece, so the size has to
    // be put together from two calls.
    for (std::size_t piece : {std::size_t{1}, std::size_t{17}, std::size_t{1024}}) {
        SCOPED_TRACE(piece);
        get.resetProgress();
        EXPECT_EQ(feed(get, reply(0, 3000, data), piece), 0);
        get.finish(0);
        EXPECT_EQ(get.result(), 0);
        EXPECT_EQ(nw::testing::readFile(local), data);
    }
}

TEST_F(GetFileFixture, AnExistingLocalFileStaysForAnEmptyOrFailedReply) {
    const Bytes old = nw::testing::textBytes("old contents");
    for (const auto& [result, size] : {std::pair{0, 0}, std::pair{5, INT32_MIN}, std::pair{65, INT32_MIN}}) {
        SCOPED_TRACE(result);
        nw::testing::writeFile(local, old);
        get.resetProgress();
        // With an error result the head alone completes the reply, so 0 comes back although no
        // size follows.
        EXPECT_EQ(feed(get, reply(result, size, {}), 1024), 0);
        get.finish(0);
        EXPECT_EQ(get.result(), result);
        // The local file may be opened only once there is data to write; opening it at the head
        // would already have emptied the old one.
        EXPECT_EQ(nw::testing::readFile(local), old);
    }
}

TEST_F(GetFileFixture, ShortLongAndNegativeSizes) {
    // Fewer bytes than announced, then a close: 8, and no partial file.
    EXPECT_EQ(feed(get, reply(0, 100, Bytes(60, 1)), 1024), 1);
    // Data goes straight to the final path while the fetch runs, so until finish a reader of that
    // path can see a partial file.
    EXPECT_TRUE(std::filesystem::exists(local));
    get.finish(0);
    EXPECT_EQ(get.result(), kKfpBadReply);
    EXPECT_FALSE(std::filesystem::exists(local));

    // More bytes than announced: only the announced ones are the file.
    get.resetProgress();
    EXPECT_EQ(feed(get, reply(0, 10, Bytes(50, 2)), 1024), 0);
    get.finish(0);
    EXPECT_EQ(get.result(), 0);
    EXPECT_EQ(nw::testing::readFile(local), Bytes(10, 2));

    // A negative size is no size.
    std::filesystem::remove(local);
    // Without this reset the finished state of the fetch before would carry over into the next
    // reply.
    get.resetProgress();
    EXPECT_EQ(feed(get, reply(0, -5, Bytes(10, 3)), 1024), 0);
    get.finish(0);
    EXPECT_EQ(get.result(), kKfpBadReply);
    EXPECT_FALSE(std::filesystem::exists(local));
}

TEST_F(GetFileFixture, AFailedExchangeAfterDataBeganRemovesThePartialFile) {
    EXPECT_EQ(feed(get, reply(0, 100, Bytes(60, 1)), 1024), 1);
    // Here the error comes from the exchange and not from a short reply, and finish must remove
    // the 60 bytes already written in this case too.
    get.finish(kKfpSocketError);
    EXPECT_FALSE(std::filesystem::exists(local));
}

TEST_F(GetFileFixture, ALinkAtTheLocalPathIsNotFollowed) {
    const auto target = home.tmp() / "target";
    nw::testing::writeFile(target, nw::testing::textBytes("target"));
    std::filesystem::create_symlink(target, local);
    // Opening the path in the usual way would follow the link and overwrite the target, so the
    // fetch has to take the link away before it writes its 4 bytes.
    feed(get, reply(0, 4, Bytes(4, 9)), 1024);
    get.finish(0);
    // The link itself was replaced by the fetched file; its target is unchanged.
    EXPECT_EQ(nw::testing::readFile(target), nw::testing::textBytes("target"));
    EXPECT_FALSE(std::filesystem::is_symlink(local));
}

}  // namespace
}  // namespace nw::instrument::kfp
