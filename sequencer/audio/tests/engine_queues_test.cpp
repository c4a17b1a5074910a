// The output queues' drain: delivery by option bits, the voice bank, hosted
// slots, recording, external sends through the output thread, the
// file-transfer queue, the 1024-byte budget and corrupt queues.
#include <gtest/gtest.h>

#include <random>

#include "platform/testing/TestHome.h"
#include "support/OfflineEngine.h"
#include "support/TestCore.h"

namespace nw::sequencer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::audio::OfflineDriver;
using test::TestCore;

// The vectors have no lock: tests read them only after cycle() has stopped the output thread that
// fills them.
struct PortDouble : MidiOutputPort {
    std::vector<Bytes> sent;
    std::vector<std::pair<Bytes, std::int32_t>> oxa;
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n) override { sent.emplace_back(b, b + n); }
    void sendMidiForOxaWithMessage(const std::uint8_t* b, std::uint16_t n, std::int32_t port) override {
        oxa.emplace_back(Bytes(b, b + n), port);
    }
};

// Keeps complete messages only and accepts everything, so `got` shows what a slot would play.
struct HostedDouble : ExternalInstrumentManager {
    std::vector<Bytes> got;  // status, data1, data2, slot
    bool setMIDIMessageFromRenderThread(std::uint8_t s, std::uint8_t d1, std::uint8_t d2, int slot,
                                        bool complete) override {
        if (complete) got.push_back({s, d1, d2, static_cast<std::uint8_t>(slot)});
        return true;
    }
};

struct RecordDouble : AudioUnitDelegate {
    int calls = 0;
    std::vector<Bytes> recorded;
    void recMessage(MidiByteRing& ring) override {
        ++calls;
        std::uint8_t len = 0;
        while (MidiByteRingGet(&ring, &len)) {
            // The length byte counts itself: a 3-byte message is preceded by 4.
            Bytes m(len - 1u);
            MidiByteRingRead(&ring, m.data(), len - 1u, false);
            recorded.push_back(m);
        }
    }
};

struct Engine : test::OfflineEngine {
    PortDouble port;
    std::shared_ptr<HostedDouble> hosted = std::make_shared<HostedDouble>();
    RecordDouble recorder;

    explicit Engine(const char* machine = "x86_64") {
        auto deps = dependencies(machine);
        deps.outputPort = &port;
        deps.externalInstrumentManager = hosted;
        play(std::move(deps), &recorder);
        // Drops the start-up messages, so a test's tone generator log begins with its own.
        cores.last->clearMidi();
    }
    ~Engine() { engine.reset(); }  // before the doubles it calls
    void out(const Bytes& m, std::uint8_t options, int queue = 0) {
        engine->outMidiMessage(m.data(), static_cast<std::uint16_t>(m.size()), options, queue);
    }
    // Stopping the output thread flushes it, which makes the port double's contents complete and
    // readable; it is started again for the next call.
    void cycle(int n = 1) {
        ASSERT_TRUE(driver->renderCycles(static_cast<std::uint32_t>(n)));
        engine->midiOutputThread().stop();  // hands everything sent to the port double
        engine->midiOutputThread().start();
    }
    std::vector<Bytes> toneGenerator() const { return cores.last->midiLog(); }
};

TEST(EngineQueues, ProgramChangeAfterTheDrumBankSendsThePartModeAndTheBank) {
    struct Case {
        const char* machine;
        Bytes bankMsb;
    };
    // The machine name picks the bank number: 127 goes out unchanged on the first and as 0x78 on
    // the second.
    for (const Case& c : {Case{"x86_64", {0xB9, 0x00, 0x7F}}, Case{"iPhone2,1", {0xB9, 0x00, 0x78}}}) {
        Engine e(c.machine);
        e.out({0xB9, 0x00, 127}, 1);
        e.out({0xB9, 0x20, 0}, 1);
        e.out({0xC9, 0x05}, 1);
        e.cycle();
        // Three messages go in and four come out: the bank selects are held until the program
        // change, which sends the SysEx, both bank bytes and then itself.
        const std::vector<Bytes> expected = {
            {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x09, 0x07, 0x01, 0xF7}, c.bankMsb, {0xB9, 0x20, 0x00}, {0xC9, 0x05}};
        EXPECT_EQ(e.toneGenerator(), expected) << c.machine;
    }
}

TEST(EngineQueues, BankSelectIsCachedPerChannelAndOtherBanksShiftOnSlowDevices) {
    Engine e("iPad1,1");  // 22 050 Hz: LSB + 1
    e.out({0xBC, 0x00, 5}, 1);
    e.out({0xBC, 0x20, 7}, 1);
    e.out({0xCC, 0x01}, 1);
    // Channel 3 never had a bank select, so its program change sends bank 0/0, whose LSB goes out
    // as 1. Channel 12's bank 5/7 must not leak into it.
    e.out({0xC3, 0x02}, 1);
    e.cycle();
    const std::vector<Bytes> expected = {{0xBC, 0x00, 5}, {0xBC, 0x20, 8}, {0xCC, 0x01},
                                         {0xB3, 0x00, 0}, {0xB3, 0x20, 1}, {0xC3, 0x02}};
    EXPECT_EQ(e.toneGenerator(), expected);
}

// Channels count from 0, so status 0x92 is channel 2. The slot outputs are written only when the
// answer is true.
bool slotForChannel2(void*, int channel, int* slot, int* slotChannel) {
    if (channel != 2) return false;
    *slot = 4;
    *slotChannel = 0;
    return true;
}

TEST(EngineQueues, HostedChannelsGoToTheirSlotUnlessOptionEightSaysOtherwise) {
    Engine e;
    e.engine->setIsInstAppSlot({&slotForChannel2, nullptr});
    e.out({0x92, 60, 100}, 3);     // hosted + external
    e.out({0x92, 61, 90}, 9);      // never hosted: the tone generator
    e.out({0xD2, 40}, 1);          // 2-byte message: data2 0
    e.out({0x93, 62, 80}, 1);      // another channel: the tone generator
    e.out({0xC2, 7}, 1);           // program changes never go to a slot
    e.cycle();
    // The slot gets the status with its own channel, 0x90 for 0x92, while the external port gets
    // the message as it was sent.
    EXPECT_EQ(e.hosted->got, (std::vector<Bytes>{{0x90, 60, 100, 4}, {0xD0, 40, 0, 4}}));
    EXPECT_EQ(e.port.sent, (std::vector<Bytes>{{0x92, 60, 100}}));
    const std::vector<Bytes> tg = e.toneGenerator();
    // Two notes and the program change make five messages, because the bank MSB and LSB go out
    // ahead of the program change, at indexes 2 and 3.
    ASSERT_EQ(tg.size(), 5u);
    EXPECT_EQ(tg[0], (Bytes{0x92, 61, 90}));
    EXPECT_EQ(tg[1], (Bytes{0x93, 62, 80}));
    EXPECT_EQ(tg[4], (Bytes{0xC2, 7}));
}

TEST(EngineQueues, QueuesDrainInOrderAndRecordingGetsItsCopy) {
    Engine e;
    // Filled from queue 4 down to queue 0, so the expected order can only come from the drain.
    // Option bit 1 sends to the tone generator, 2 to the external port and 4 to the recorder; 7
    // reaches all three.
    e.out({0x90, 1, 1}, 7, 4);
    e.out({0x90, 2, 2}, 1, 3);
    e.out({0x90, 3, 3}, 5, 2);
    e.out({0x90, 4, 4}, 2, 1);
    e.out({0x90, 5, 5}, 1, 0);
    e.out({0x90, 6, 6}, 1, 5);  // no such queue
    e.cycle();
    EXPECT_EQ(e.toneGenerator(), (std::vector<Bytes>{{0x90, 5, 5}, {0x90, 3, 3}, {0x90, 2, 2}, {0x90, 1, 1}}));
    EXPECT_EQ(e.port.sent, (std::vector<Bytes>{{0x90, 4, 4}, {0x90, 1, 1}}));
    EXPECT_EQ(e.recorder.recorded, (std::vector<Bytes>{{0x90, 3, 3}, {0x90, 1, 1}}));
    // Queues 0, 1 and 3 held nothing to record, yet their drains call the delegate as well.
    EXPECT_EQ(e.recorder.calls, 5);  // one per drain that held records
    e.cycle();
    EXPECT_EQ(e.recorder.calls, 5);
}

TEST(EngineQueues, MoreThan1024BytesAreHandledOverTwoCyclesWithoutLoss) {
    Engine e;
    // 100 records of 11 bytes: 1100 bytes; 93 whole records fit in 1024.
    for (std::uint8_t i = 0; i < 100; ++i) e.out({0xF0, 0x7D, i, 1, 2, 3, 4, 5, 0xF7}, 1);
    e.cycle();
    // 93 * 11 = 1023, so one byte of the budget is left and the 94th record has to wait whole for
    // the next cycle.
    EXPECT_EQ(e.toneGenerator().size(), 93u);
    e.cycle();
    const auto tg = e.toneGenerator();
    ASSERT_EQ(tg.size(), 100u);
    // Byte 2 carries the record's number, so this proves the order as well as the count.
    for (std::uint8_t i = 0; i < 100; ++i) EXPECT_EQ(tg[i][2], i);
}

TEST(EngineQueues, RefusesMessagesTheLengthByteCannotHold) {
    Engine e;
    // The length byte covers the whole record. An output record adds 2 bytes to its message, so
    // 253 makes 255 and just fits, while 254 is refused. A file-transfer record adds 5, itself and
    // a 4-byte port, so its limit is 250.
    Bytes big(254, 0x01);
    big[0] = 0xF0;
    e.out({}, 1);
    e.out(big, 1);
    big.resize(253);
    e.out(big, 1);
    const Bytes oxaTooBig(251, 0xF0), oxaMax(250, 0xF0);
    e.engine->outMidiForOxaWithMessage(oxaTooBig.data(), 251, 3);
    e.engine->outMidiForOxaWithMessage(oxaMax.data(), 0, 3);
    e.engine->outMidiForOxaWithMessage(oxaMax.data(), 250, kOxaBasePort);
    e.cycle();
    ASSERT_EQ(e.toneGenerator().size(), 1u);
    EXPECT_EQ(e.toneGenerator()[0].size(), 253u);
    ASSERT_EQ(e.port.oxa.size(), 1u);
    EXPECT_EQ(e.port.oxa[0].first.size(), 250u);
    EXPECT_EQ(e.port.oxa[0].second, kOxaBasePort);
}

TEST(EngineQueues, FileTransferMessagesLeaveThroughTheOutputThreadWithTheirPort) {
    Engine e;
    const Bytes a = {0xF0, 0x43, 0x01, 0xF7}, b = {0xF0, 0x43, 0x02, 0xF7};
    // Four different port bytes, so a mix-up in their order on the way through the queue would
    // show.
    e.engine->outMidiForOxaWithMessage(a.data(), 4, 0x01020304);
    e.engine->outMidiForOxaWithMessage(b.data(), 4, 0x1FFFFFFFFLL);  // the low 32 bits
    e.cycle();
    ASSERT_EQ(e.port.oxa.size(), 2u);
    EXPECT_EQ(e.port.oxa[0], std::make_pair(a, std::int32_t{0x01020304}));
    // 0x1FFFFFFFF keeps 0xFFFFFFFF, which reads as -1 in a signed 32-bit port.
    EXPECT_EQ(e.port.oxa[1], std::make_pair(b, std::int32_t{-1}));
    EXPECT_TRUE(e.toneGenerator().empty());
}

TEST(EngineQueues, ACorruptRecordDropsWhatWasPeekedAndTheQueueGoesOn) {
    Engine e;
    struct Case {
        MidiByteRing* ring;
        Bytes junk;  // length bytes too small for any record
    };
    // The smallest output record is 3 bytes and the smallest file-transfer record 6, so lengths 2
    // and 0, and 0 and 5, cannot be real. A length of 0 would also never move the drain forward.
    for (const Case& c : {Case{&e.engine->outputQueueForTesting(3), {0x02, 0x90, 0x40, 0x40}},
                          Case{&e.engine->outputQueueForTesting(1), {0x00, 0x90, 0x40, 0x40}},
                          Case{&e.engine->fileTransferQueueForTesting(), {0x00, 0xF0, 0xF7, 0, 0, 0, 1}},
                          Case{&e.engine->fileTransferQueueForTesting(), {0x05, 0xF0, 0, 0, 0, 1}}}) {
        MidiByteRing* ring = c.ring;
        MidiByteRingWrite(ring, c.junk.data(), static_cast<std::uint32_t>(c.junk.size()), true);
        e.cycle();
        // kQueueBytes - 1 is the free count of an empty ring, so nothing of the junk may remain.
        EXPECT_EQ(MidiByteRingFreeCount(ring), MultiChannelAUPlayer::kQueueBytes - 1);
    }
    // Both queues must still deliver a good record after the corrupt ones.
    e.out({0x90, 0x41, 0x41}, 1, 3);
    const Bytes sx = {0xF0, 0x01, 0xF7};
    e.engine->outMidiForOxaWithMessage(sx.data(), 3, 9);
    e.cycle();
    EXPECT_EQ(e.toneGenerator(), (std::vector<Bytes>{{0x90, 0x41, 0x41}}));
    ASSERT_EQ(e.port.oxa.size(), 1u);
}

TEST(EngineQueues, AFuzzedQueueNeverLoopsNorReadsOutsideWhatWasPeeked) {
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 rng(7);
    Engine e;
    MidiByteRing* rings[] = {&e.engine->outputQueueForTesting(3), &e.engine->fileTransferQueueForTesting()};
    for (int round = 0; round < 300; ++round) {
        // 1 to 1500 bytes, so a round can stay under the 1024-byte budget or go past it and leave
        // bytes for the next cycle.
        Bytes junk(1 + rng() % 1500);
        for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
        for (MidiByteRing* ring : rings) MidiByteRingWrite(ring, junk.data(), static_cast<std::uint32_t>(junk.size()), false);
        e.cycle();  // returns: the drain never loops (ASan sees any read past the scratch area)
    }
    // With nothing more coming, each cycle consumes whole records until at
    // most one incomplete record (under 256 bytes) is left waiting.
    e.cycle(40);
    for (MidiByteRing* ring : rings) {
        // The subtraction gives the bytes still queued. A length byte is at most 255, so a record
        // still missing bytes can hold back no more than 254.
        EXPECT_LT(MultiChannelAUPlayer::kQueueBytes - 1 - MidiByteRingFreeCount(ring), 256u);
    }
}

}  // namespace
}  // namespace nw::sequencer
