// The recovery journal on the command thread, for a 16-channel stream with 10
// notes on and 10 controllers set per channel: encoding the journal for the
// next packet, and applying it to a receiver that missed all of it (320
// repairs). A 2 ms timer pass handles up to five packets for each of four
// sessions, so each should stay well below 100 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "midi/rtpmidi/JournalSender.h"
#include "midi/rtpmidi/RtpApiSession.h"

namespace {

using namespace nw::rtpmidi;

// Records the stream as one sent packet (sequence 1) into a started journal.
void recordStream(JournalSenderState* j) {
    journalSenderInit(j, false, false);
    journalSenderStart(j, 1);
    static MidiMessage records[330];
    MidiMessageRing ring;
    msgRingInit(&ring, records, 330);
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        for (std::uint8_t i = 0; i < 10; ++i) {
            const std::uint8_t note[] = {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(60 + i), 100};
            const std::uint8_t cc[] = {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(10 + i), 64};
            for (const std::uint8_t* b : {note, cc}) {
                MidiMessage m;
                midiMsgInit(&m);
                midiMsgSetInline(&m, b, 3);
                msgRingPush(&ring, &m);
            }
        }
    }
    journalRecord(j, 1, &ring, 320);
}

void BM_EncodeSixteenChannelJournal(benchmark::State& state) {
    auto j = std::make_unique<JournalSenderState>();
    recordStream(j.get());
    std::vector<std::uint8_t> out(1200);
    for (auto _ : state) {
        benchmark::DoNotOptimize(journalEncode(j.get(), out.data(), 1200));
    }
}
BENCHMARK(BM_EncodeSixteenChannelJournal);

void BM_ApplySixteenChannelJournalAfterLoss(benchmark::State& state) {
    auto j = std::make_unique<JournalSenderState>();
    recordStream(j.get());
    std::vector<std::uint8_t> packet(12, 0);
    packet[0] = 0x80;
    packet[1] = 97;
    packet.push_back(0x40);  // empty list, journal follows
    std::vector<std::uint8_t> journal(1200);
    const std::int32_t n = journalEncode(j.get(), journal.data(), 1200);
    if (n < 0) {
        state.SkipWithError("journal did not fit");
        return;
    }
    packet.insert(packet.end(), journal.begin(), journal.begin() + n);
    static api_detail::Slot slot;
    auto& r = slot.receiver;
    msgRingInit(&r.delivery, r.deliveryRecords, api_detail::kDeliveryRecords);
    slot.clockRate = 10000;
    const std::vector<std::uint8_t> first{0x80, 97, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    for (auto _ : state) {
        state.PauseTiming();
        journalReceiverInit(&r.journal, false, false);
        msgRingClear(&r.delivery);
        r.state = 1;
        api_detail::receivePacket(slot, first.data(), static_cast<std::uint32_t>(first.size()), 0, 0);
        state.ResumeTiming();
        // Packet 1 was lost; packet 2's journal (checkpoint 1) rebuilds it.
        benchmark::DoNotOptimize(
            api_detail::receivePacket(slot, packet.data(), static_cast<std::uint32_t>(packet.size()), 0, 2));
    }
    if (msgRingCount(&r.delivery) != 320) state.SkipWithError("not every repair was injected");
}
BENCHMARK(BM_ApplySixteenChannelJournalAfterLoss);

}  // namespace

BENCHMARK_MAIN();
