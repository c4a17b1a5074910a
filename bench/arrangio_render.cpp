// One render of the style bouncer: a one-bar phrase style against a map of 256
// one-bar sections with a chord per bar, through libArrangio.so's flat
// interface. Goal: under 0.1 s per render in a release build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Arrangio/Arrangio.h"
#include "Arrangio/StyleBouncer.h"

namespace {

// Writes a small two-track MIDI file byte by byte, converts it to a style once, and renders that
// style against a chord map in the timed loop. Variable-length numbers go into track bodies, and
// each finished body is wrapped as a chunk, because its length must be known before it is written.
// The style and the map string are built before the loop and only read in it. Each pass runs its
// own SB_Init_ext, SB_ExecuteMap and SB_Term, so setup and teardown are part of the figure.
void vlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Five groups of seven bits are enough for any 32-bit value.
    std::uint8_t groups[5];
    int n = 0;
    // Testing after the first pass lets 0 still yield one byte. Groups are collected lowest first
    // and written in reverse, with the top bit on all but the last: 240 gives 0x70 and 0x01,
    // written as 0x81 0x70.
    do {
        groups[n++] = std::uint8_t(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n-- > 0) out.push_back(std::uint8_t(groups[n] | (n ? 0x80 : 0)));
}

void chunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    const auto n = std::uint32_t(body.size());
    // The length goes out big-endian and counts the body alone; the 11-byte conductor track gives
    // 00 00 00 0B.
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(n >> s));
    out.insert(out.end(), body.begin(), body.end());
}

// Eighths 60 62 64 65 67 69 71 72 on channel 0 of track 1, division 480.
std::vector<std::uint8_t> phrase() {
    // The header says format 1 with two tracks, so its count must follow the number of MTrk chunks
    // added below.
    std::vector<std::uint8_t> file, head = {0, 1, 0, 2, 0x01, 0xE0}, conductor, notes;
    conductor = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0};
    for (int n : {60, 62, 64, 65, 67, 69, 71, 72}) {
        vlq(notes, 0);
        notes.insert(notes.end(), {0x90, std::uint8_t(n), 100});
        // 240 ticks is half a quarter note. The next note starts at delta 0 after this note-off,
        // so the eight notes fill 1920 ticks, one 4/4 bar.
        vlq(notes, 240);
        notes.insert(notes.end(), {0x80, std::uint8_t(n), 0});
    }
    notes.insert(notes.end(), {0, 0xFF, 0x2F, 0});
    chunk(file, "MThd", head);
    chunk(file, "MTrk", conductor);
    chunk(file, "MTrk", notes);
    return file;
}

void BM_RenderPhraseAgainst256Sections(benchmark::State& state) {
    Arrangio::SMFToStyleConverter phraseConverter;
    phraseConverter.setPatternType(0x000101);
    phraseConverter.setSourcePatternSMFData(Arrangio::makeData(phrase()), 1);
    const auto style = phraseConverter.convertToStyle();
    Arrangio::StyleToSMFConverter mapConverter;
    const int roots[4] = {5, 7, 9, 0}, types[4] = {0, 19, 8, 0};
    for (std::uint32_t bar = 0; bar < 256; ++bar) {
        mapConverter.setSectionAtMeasure(0, bar);
        mapConverter.setChordRootAtMeasure(roots[bar % 4], types[bar % 4], bar);
    }
    mapConverter.setSectionAtMeasure(24, 256);
    const std::string map = mapConverter.currentMapInfoString();
    if (!style) {
        state.SkipWithError("the phrase did not convert");
        return;
    }
    for (auto _ : state) {
        SB_Init_ext(nullptr, 0x100);
        const std::uint8_t* out = nullptr;
        std::size_t length = 0;
        bool error = false;
        const std::int32_t r = SB_ExecuteMap(style->data(), style->size(),
                                             reinterpret_cast<const std::uint8_t*>(map.data()), map.size(), &out,
                                             &length, &error);
        benchmark::DoNotOptimize(length);
        // Ending the session before r is tested keeps it paired with SB_Init_ext when the render
        // fails too.
        SB_Term();
        if (r != 0) {
            state.SkipWithError("the render was refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderPhraseAgainst256Sections)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
