// The instrument link's hot paths: packing and unpacking a 100 kB file for the
// System Exclusive file protocol (goal: under 1 ms each), and storing and
// taking one 250-byte message in the receive buffer (goal: under 1 µs), which
// the MIDI input thread does for every reply.
#include <benchmark/benchmark.h>

#include <vector>

#include "instrument/oxa/OxaCodec.h"
#include "instrument/oxa/OxaRcvBuf.h"

using namespace nw::instrument::oxa;

static void BM_Pack100kB(benchmark::State& state) {
    std::vector<std::uint8_t> in(100 * 1024);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 131);
    std::vector<std::uint8_t> out(oxaEncodeBufferSize(in.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(oxaEncode7bit(in.data(), static_cast<std::uint32_t>(in.size()), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Pack100kB);

static void BM_Unpack100kB(benchmark::State& state) {
    std::vector<std::uint8_t> in(100 * 1024);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 131) & 0x7F;
    std::vector<std::uint8_t> out(oxaDecodeBufferSize(in.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(oxaDecode7bit(in.data(), static_cast<std::uint32_t>(in.size()), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Unpack100kB);

static void BM_StoreAndTake250(benchmark::State& state) {
    CMidiRcvDtModule rec;
    oxaRcvBufInit(&rec);
    std::vector<std::uint8_t> msg(250, 0x11);
    msg[0] = 0xF0;
    msg[1] = 0x43;
    for (auto _ : state) {
        oxaRcvBufStore(&rec, msg.data(), static_cast<std::uint32_t>(msg.size()));
        std::uint32_t n = 0;
        benchmark::DoNotOptimize(oxaRcvBufPop(&rec, &n));
    }
}
BENCHMARK(BM_StoreAndTake250);

BENCHMARK_MAIN();
