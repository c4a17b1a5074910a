// Sending and receiving whole files against the simulated instrument, with a
// song written by python3-mido: packet sizes, counters, checksums, flow
// control, late and missing replies, the instrument's abort and the app's cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/OxaTransfer.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "instrument/oxa/testing/SimInstrument.h"

namespace nw::instrument::oxa {
namespace {

using nw::testing::Bytes;
using nw::testing::readFile;

// A test sends or fetches a whole file through run() and then looks at it from both ends: the
// messages recorded on their way to the device, and the file in the simulator's drive folder. Data
// packets are picked out by their fourth byte, and the last message sent tells how a transfer
// ended, for instance with a flow error or a flow cancel. The recorded messages include the start
// sequence until clearSent() drops them. The progress hook and the cancel flag are process-wide,
// and the cancel tests use the one to set the other in the middle of a transfer.
class SimTransferTest : public testing::SimInstrumentTest {
protected:
    // A song of `notes` notes written by mido.
    Bytes song(int notes) { return midoSong("song.mid", {0, "Song", "36 + i % 60", "1 + i % 126", "i % 200", "60"}, notes); }
    OxaResult send(const Bytes& data, const char* path = "0:\\SONG.MID") {
        return run([&] { return oxaExeSendFile(path, static_cast<std::uint32_t>(data.size()), 0x5C123456, data.data()); });
    }
    // Returns copies in sending order. The size test keeps m[3] inside short messages.
    std::vector<Bytes> packetsSent() const {
        std::vector<Bytes> out;
        for (const auto& m : sentToDevice()) {
            if (m.size() > 3 && m[3] == 0x01) out.push_back(m);
        }
        return out;
    }
    // Looks at the very last message only, so it fails if anything at all follows the expected
    // one. With nothing sent it is false, and back() is not reached.
    bool sentAfterLastPacket(const Bytes& message) const {
        const auto all = sentToDevice();
        return !all.empty() && all.back() == message;
    }
    // The two flow messages differ in their sixth byte alone: 05 reports an error, 04 a cancel.
    static inline const Bytes kFlowError = {0xF0, 0x43, 0x50, 0x00, 0x03, 0x05, 0xF7};
    static inline const Bytes kFlowCancel = {0xF0, 0x43, 0x50, 0x00, 0x03, 0x04, 0xF7};
};

TEST_F(SimTransferTest, ASongArrivesWholeInPacketsOfTheAnnouncedLength) {
    NW_START_SIM({"--max-message", "100"});
    startMode();
    const Bytes data = song(300);
    ASSERT_GT(data.size(), 1000u);
    EXPECT_EQ(send(data), kOxaOk);
    EXPECT_TRUE(bads().empty()) << bads().front();
    const auto packets = packetsSent();
    ASSERT_GT(packets.size(), 2u);
    // The last packet is left out, since it carries the rest of the file and may be shorter.
    // Writing i + 1 < size avoids size - 1, which would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < packets.size(); ++i) {
        // An announced length of 100 gives 100 - 20 = 80 packed bytes, and 11 bytes of frame
        // around them make 91.
        ASSERT_EQ(packets[i].size(), 91u) << i;
        // The counter is a single SysEx data byte with 7 usable bits, so it goes back to 0 after
        // 127.
        ASSERT_EQ(packets[i][8], i % 128) << i;
    }
    EXPECT_LE(packets.back().size(), 91u);
    EXPECT_EQ(readFile(drive(0) / "SONG.MID"), data);
}

TEST_F(SimTransferTest, PacketSizeFollowsTheMessageLengthWithinBounds) {
    NW_START_SIM();
    startMode();
    const Bytes data = song(120);
    // A payload of 8 packed bytes carries 7 file bytes, so 128 packets hold 896. The 897th byte
    // forces the 129th packet, whose counter is checked below.
    ASSERT_GE(data.size(), 897u);
    struct Case {
        std::uint32_t maxMessage, payload;
    };
    // The payload is the message length less 20, held between 8 and 232: 28 gives 8, 252 gives
    // 232, 1000 is cut to 232, and 27, 20, 10 and 0 are raised to 8. The raised ones matter
    // because the plain subtraction would reach zero or go below it.
    for (Case c : {Case{28, 8}, {27, 8}, {20, 8}, {10, 8}, {252, 232}, {1000, 232}, {0, 8}}) {
        oxaModuleState().maxMessageLength = c.maxMessage;
        // Drops the previous row's messages; otherwise packets[0] would still be a packet of the
        // first row.
        midi.clearSent();
        ASSERT_EQ(send(data), kOxaOk) << c.maxMessage;
        const auto packets = packetsSent();
        ASSERT_GT(packets.size(), 1u);
        EXPECT_EQ(packets[0].size(), c.payload + 11) << c.maxMessage;
        if (c.payload == 8) {
            EXPECT_EQ(packets.at(128)[8], 0) << "the 129th packet's counter wraps";
        }
        EXPECT_EQ(readFile(drive(0) / "SONG.MID"), data) << c.maxMessage;
    }
    EXPECT_TRUE(bads().empty()) << bads().front();
}

TEST_F(SimTransferTest, SendFailuresStopTheTransfer) {
    // At 70 file bytes a packet, 700 bytes are exactly 10 packets, the count expected of the one
    // row that succeeds. 0x90 has its high bit set, so the packing has real work to do.
    const Bytes data(700, 0x90);
    struct Case {
        const char* fault;
        OxaResult result;
        std::size_t packets;  // sent in all
        bool endOfFile;
    };
    // A packet waits for its answer before the next one goes out, so a fault at packet n leaves n
    // packets sent. Status 4 or 2 comes back as the result itself, while status 0 is no valid
    // answer and gives kOxaBadReply. With a time-out of 1000 ms, an answer 1.2 s late is still
    // accepted and one 3 s late is not.
    const Case cases[] = {
        {"dump-header:status=4,1", 4, 0, false},
        {"dump-header:status=0", kOxaBadReply, 0, false},
        {"packet:status=0@2", kOxaBadReply, 2, false},
        {"packet:status=2,1@3", 2, 3, false},
        {"packet:silence@4", kOxaNoReply, 4, false},
        {"packet:abort@4", kOxaCancelled, 4, false},
        {"packet:delay=1.2@2", kOxaOk, 10, true},
        {"packet:delay=3@2", kOxaNoReply, 2, false},
    };
    for (const Case& c : cases) {
        NW_START_SIM({"--max-message", "100", "--timeout", "1000", "--fault", c.fault});
        startMode();
        midi.clearSent();
        // Takes away what an earlier row may have left, so that the file's presence below speaks
        // for this row alone.
        std::filesystem::remove(drive(0) / "SONG.MID");
        EXPECT_EQ(send(data), c.result) << c.fault;
        EXPECT_EQ(packetsSent().size(), c.packets) << c.fault;
        const auto kinds = requestKinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "eof"), c.endOfFile ? 1 : 0) << c.fault;
        EXPECT_EQ(std::filesystem::exists(drive(0) / "SONG.MID"), c.result == kOxaOk) << c.fault;
        // After the instrument's own abort the module must stay silent, so no flow message may
        // follow the packet.
        if (std::string(c.fault).find("abort") != std::string::npos) {
            EXPECT_EQ(sentToDevice().back()[3], 0x01) << "nothing after the aborted packet";
        }
        sim.reset();
    }
}

TEST_F(SimTransferTest, AnEmptyFileIsRefusedAfterTheHeader) {
    NW_START_SIM();
    startMode();
    const Bytes none;
    EXPECT_EQ(run([&] { return oxaExeSendFile("0:\\E.MID", 0, 0, none.data()); }), kOxaBadReply);
    const auto kinds = requestKinds();
    // The header goes out even for a size of 0; the refusal comes after it, before any packet or
    // end-of-file request.
    EXPECT_EQ(kinds.back(), "dump-header");
    EXPECT_TRUE(packetsSent().empty());
}

// Outside the tests because the progress hooks below capture nothing. Both cancel tests use it, so
// each sets it to zero first.
std::atomic<int> gPackets{0};

TEST_F(SimTransferTest, TheModulesCancelFlagStopsASendWithTheFlowCancel) {
    NW_START_SIM({"--max-message", "100"});
    startMode();
    gPackets = 0;
    oxaHooks().progress = [](std::uint32_t) {
        if (++gPackets == 2) oxaSetCancelFlg(true);
    };
    EXPECT_EQ(send(Bytes(2000, 0x41)), kOxaStopped);
    EXPECT_TRUE(sentAfterLastPacket(kFlowCancel));
    // The flag is raised in the second progress call and three packets go out in all, out of the
    // 29 that 2000 bytes would need.
    EXPECT_EQ(packetsSent().size(), 3u);
    // The stopped transfer takes the flag down again; left up, it could stop the next one.
    EXPECT_FALSE(oxaGetCancelFlg());
}

TEST_F(SimTransferTest, A50kBFileIsReceivedIdentical) {
    NW_START_SIM({"--max-message", "252"});
    startMode();
    Bytes data(50000);
    // i * 7 alone repeats every 256 bytes, so swapped blocks could go unnoticed. Adding i / 256
    // makes neighbouring blocks differ.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    nw::testing::writeFile(drive(1) / "BIG.MID", data);
    char headerPath[300] = {};
    std::uint32_t size = 0, date = 0;
    std::uint8_t* buffer = nullptr;
    EXPECT_EQ(run([&] { return oxaExeReceiveFile("1:\\BIG.MID", headerPath, sizeof headerPath, &size, &buffer, &date); }),
              kOxaOk);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Bytes(buffer, buffer + size), data);
    // On success the receive hands over an array made with new[], and the caller must free it this
    // way.
    delete[] buffer;
    EXPECT_STREQ(headerPath, "1:\\BIG.MID");
    EXPECT_EQ(date, 0x5C123456u);
    EXPECT_EQ(requestKinds().back(), "confirm");
    EXPECT_TRUE(bads().empty()) << bads().front();
}

TEST_F(SimTransferTest, BadPacketsAreAnsweredWithTheFlowError) {
    struct Case {
        const char* fault;
        OxaResult result;
    };
    // A repeated packet carries a counter that was already used, so it is reported as
    // kOxaBadCounter just like a damaged one.
    for (Case c : {Case{"dump-req:short", kOxaBadReply}, {"packet-req:corrupt-checksum@3", kOxaBadChecksum},
                   {"packet-req:corrupt-counter@3", kOxaBadCounter}, {"packet-req:duplicate@3", kOxaBadCounter}}) {
        NW_START_SIM({"--max-message", "100", "--fault", c.fault});
        startMode();
        nw::testing::writeFile(drive(0) / "A.MID", Bytes(1000, 0x5A));
        char headerPath[300] = {};
        std::uint32_t size = 0, date = 0;
        std::uint8_t* buffer = nullptr;
        EXPECT_EQ(run([&] { return oxaExeReceiveFile("0:\\A.MID", headerPath, sizeof headerPath, &size, &buffer, &date); }),
                  c.result)
            << c.fault;
        // A failed receive hands out no buffer, so the caller has nothing to free.
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(sentToDevice().back(), kFlowError) << c.fault;
        sim.reset();
    }
}

TEST_F(SimTransferTest, MoreDataThanAnnouncedIsRefusedPastItsPackedBound) {
    NW_START_SIM({"--max-message", "28", "--fault", "dump-req:long=100"});
    startMode();
    nw::testing::writeFile(drive(0) / "A.MID", Bytes(100, 0x11));
    char headerPath[300] = {};
    std::uint32_t size = 0, date = 0;
    std::uint8_t* buffer = nullptr;
    EXPECT_EQ(run([&] { return oxaExeReceiveFile("0:\\A.MID", headerPath, sizeof headerPath, &size, &buffer, &date); }),
              kOxaBadReply);
    const auto kinds = requestKinds();
    // At 7 file bytes a packet, 15 packets cover the announced 100 bytes (15 * 7 = 105). The 16th
    // is the first that cannot belong to the file, and the receive ends there instead of taking
    // all the extra data.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "packet-req"), 16);
    EXPECT_EQ(sentToDevice().back(), kFlowError);
}

TEST_F(SimTransferTest, TheModulesCancelFlagStopsAReceiveWithTheFlowCancel) {
    NW_START_SIM({"--max-message", "100"});
    startMode();
    nw::testing::writeFile(drive(0) / "A.MID", Bytes(3000, 0x5A));
    gPackets = 0;
    oxaHooks().progress = [](std::uint32_t) {
        if (++gPackets == 2) oxaSetCancelFlg(true);
    };
    char headerPath[300] = {};
    std::uint32_t size = 0, date = 0;
    std::uint8_t* buffer = nullptr;
    EXPECT_EQ(run([&] { return oxaExeReceiveFile("0:\\A.MID", headerPath, sizeof headerPath, &size, &buffer, &date); }),
              kOxaStopped);
    // A cancelled receive ends with the same flow message as a cancelled send, not with the flow
    // error.
    EXPECT_EQ(sentToDevice().back(), kFlowCancel);
}

}  // namespace
}  // namespace nw::instrument::oxa
