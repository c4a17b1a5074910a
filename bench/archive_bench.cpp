// Keyed archiving of a model-sized graph: a few hundred objects, some shared,
// each with the scalar and string fields a model record carries.
#include <benchmark/benchmark.h>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

using namespace nw::foundation;

namespace {

// Builds one song of phrases and notes in memory and times it going through the archiver in each
// direction. A container hands its children to encodeObjects, so one call on the song reaches the
// whole graph, and decoding rebuilds it through the matching initWithCoder methods. Both sides of
// a type must use the same key and the same value kind for a field. The unarchive benchmark
// registers the three classes and makes its input bytes before its loop, while the archive
// benchmark registers nothing.
struct BenchNote : Archivable {
    std::int64_t pitch = 60, step = 0;
    double length = 0.25;
    bool muted = false;
    std::string archiveClassName() const override { return "BenchNote"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeInt64(pitch, "CODE_KEY_PITCH");
        c.encodeInt64(step, "CODE_KEY_STEP");
        c.encodeDouble(length, "CODE_KEY_LENGTH");
        c.encodeBool(muted, "CODE_KEY_MUTED");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        pitch = c.decodeInt64("CODE_KEY_PITCH");
        step = c.decodeInt64("CODE_KEY_STEP");
        length = c.decodeDouble("CODE_KEY_LENGTH");
        muted = c.decodeBool("CODE_KEY_MUTED");
    }
};

struct BenchPhrase : Archivable {
    std::optional<std::string> name;
    std::vector<std::shared_ptr<BenchNote>> notes;
    std::string archiveClassName() const override { return "BenchPhrase"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeString(name, "CODE_KEY_NAME");
        c.encodeObjects(notes, "CODE_KEY_NOTES");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        name = c.decodeString("CODE_KEY_NAME");
        // The decoded list is optional: with no value, value_or supplies an empty vector of the
        // same type, so notes never has to be tested for absence.
        notes = c.decodeObjects<BenchNote>("CODE_KEY_NOTES").value_or(decltype(notes){});
    }
};

struct BenchSong : Archivable {
    std::vector<std::shared_ptr<BenchPhrase>> phrases;
    std::string archiveClassName() const override { return "BenchSong"; }
    void encodeWithCoder(KeyedArchiver& c) const override { c.encodeObjects(phrases, "CODE_KEY_PHRASES"); }
    void initWithCoder(KeyedUnarchiver& c) override {
        phrases = c.decodeObjects<BenchPhrase>("CODE_KEY_PHRASES").value_or(decltype(phrases){});
    }
};

// 16 phrases of 24 notes (400 objects), every fourth phrase reusing a shared note.
std::shared_ptr<BenchSong> makeSong() {
    auto shared = std::make_shared<BenchNote>();
    auto song = std::make_shared<BenchSong>();
    for (int p = 0; p < 16; ++p) {
        auto phrase = std::make_shared<BenchPhrase>();
        phrase->name = "phrase " + std::to_string(p);
        for (int n = 0; n < 24; ++n) {
            auto note = std::make_shared<BenchNote>();
            // 7 and 24 share no factor, so the 24 notes of a phrase take each pitch from 48 to 71
            // exactly once; n = 5 gives 35 % 24 = 11, so 59.
            note->pitch = 48 + (n * 7) % 24;
            note->step = n * 120;
            phrase->notes.push_back(note);
        }
        // Phrases 0, 4, 8 and 12 get a 25th entry that is the same pointer each time, so the graph
        // holds one object reached by four paths.
        if (p % 4 == 0) phrase->notes.push_back(shared);
        song->phrases.push_back(phrase);
    }
    return song;
}

// These strings repeat what each archiveClassName returns, so a renamed class has to change in
// both places.
void registerBenchClasses() {
    registerArchivableClass<BenchNote>("BenchNote");
    registerArchivableClass<BenchPhrase>("BenchPhrase");
    registerArchivableClass<BenchSong>("BenchSong");
}

void BM_ArchiveGraph(benchmark::State& state) {
    auto song = makeSong();
    for (auto _ : state) {
        auto bytes = KeyedArchiver::archivedData(song);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ArchiveGraph);

void BM_UnarchiveGraph(benchmark::State& state) {
    registerBenchClasses();
    const auto bytes = *KeyedArchiver::archivedData(makeSong());
    for (auto _ : state) {
        auto song = KeyedUnarchiver::unarchiveObject(bytes);
        if (!song) state.SkipWithError("unarchive failed");
        benchmark::DoNotOptimize(song);
    }
    // Throughput is counted in archived bytes, not in the size of the objects in memory.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_UnarchiveGraph);

}  // namespace

BENCHMARK_MAIN();
