// The RTP-MIDI stack's per-packet work on the command thread: building and
// sending one full packet (1200 bytes of payload, to a loopback peer), and
// parsing a full received packet into the delivery queue. A 2 ms timer pass
// handles up to five packets for each of four sessions, so each should stay
// well below 100 us.
#include <benchmark/benchmark.h>

#include <vector>

#include "midi/rtpmidi/RtpApiSession.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "midi/rtpmidi/UdpSocket.h"

namespace {

using namespace nw::rtpmidi;

api_detail::Slot gSlot;

void initRings(api_detail::Slot& s) {
    auto& b = s.sender;
    msgRingInit(&b.queue, b.queueRecords, api_detail::kSendQueueRecords);
    byteRingInit(&b.sysex, b.sysexData, api_detail::kSysExRingBytes);
    byteRingInit(&b.mtc, b.mtcData, api_detail::kSmallRingBytes);
    auto& r = s.receiver;
    msgRingInit(&r.delivery, r.deliveryRecords, api_detail::kDeliveryRecords);
    byteRingInit(&r.sysex, r.sysexData, api_detail::kSysExRingBytes);
    byteRingInit(&r.mtc, r.mtcData, api_detail::kSmallRingBytes);
    byteRingInit(&r.f4f5, r.f4f5Data, api_detail::kSmallRingBytes);
}

void BM_BuildAndSendFullPacket(benchmark::State& state) {
    installLoopbackPeersInterfaces();
    StackQueue* queue = nullptr;
    if (udpLayerInit() != 0 || rtpCoreInit() != 0 || stackQueueCreate(&queue) != 0) {
        state.SkipWithError("stack did not start");
        return;
    }
    RtpSessionParams p;
    p.eventQueue = queue;
    p.endpoint.dataPort = 7801;
    p.endpoint.controlPort = 7800;
    p.ssrc = 5;
    const std::int32_t session = rtpSessionOpen(&p, nullptr);
    RtpPeer peer;
    peer.address = ipv4Address(127, 0, 0, 1, 0);
    peer.dataPort = 7803;
    peer.controlPort = 7802;
    if (session < 0 || rtpAddPeer(session, &peer, 0) < 0) {
        state.SkipWithError("session did not open");
        return;
    }
    initRings(gSlot);
    gSlot.handle = session;
    gSlot.sender.state.store(2);  // journaling: the journal follows the list
    MidiMessage note;
    const std::uint8_t on[] = {0x90, 0x3C, 0x64};
    midiMsgSetInline(&note, on, 3);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 298; ++i) msgRingPush(&gSlot.sender.queue, &note);  // 1192 bytes of list
        state.ResumeTiming();
        benchmark::DoNotOptimize(api_detail::buildAndSend(gSlot));
    }
    rtpSessionClose(session);
    rtpCoreShutdown(0);
    udpLayerShutdown();
    stackQueueDestroy(queue);
}
BENCHMARK(BM_BuildAndSendFullPacket);

void BM_ParseFullPacketIntoDeliveryQueue(benchmark::State& state) {
    initRings(gSlot);
    std::vector<std::uint8_t> packet(12, 0);
    packet[0] = 0x80;
    packet[1] = 97;
    const std::uint32_t listLength = 1196;  // 299 notes, delta and running status mixed
    packet.push_back(static_cast<std::uint8_t>(0xA0 | (listLength >> 8)));
    packet.push_back(static_cast<std::uint8_t>(listLength & 0xFF));
    for (int i = 0; i < 299; ++i) packet.insert(packet.end(), {0x00, 0x90, static_cast<std::uint8_t>(i & 0x7F), 0x64});
    for (auto _ : state) {
        gSlot.receiver.state = 1;
        benchmark::DoNotOptimize(api_detail::receivePacket(gSlot, packet.data(),
                                                                   static_cast<std::uint32_t>(packet.size()), 0, 1));
        state.PauseTiming();
        msgRingClear(&gSlot.receiver.delivery);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseFullPacketIntoDeliveryQueue);

}  // namespace

BENCHMARK_MAIN();
