// Seeded fuzzing of the tone generator's MIDI input: every message lives in
// its own heap buffer of exactly its length, so the sanitizer build catches
// any read past it. Half are damaged copies of well-formed messages (mode
// messages among them, so every mode and handler is reached), half random
// bytes; random parameter words go straight to the main object between them.
#include "sources_softsynth/Core.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/midiin/TgMidiParser.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace ksyn::spcm;

namespace {

using Bytes = std::vector<uint8_t>;

const std::vector<Bytes>& Seeds() {
    static const std::vector<Bytes> seeds = {
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x03, 0x07, 0x64, 0x65, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x0A, 0x03, 0x10, 0x64, 0x65, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5B, 0x45, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, 0x01, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x0F, 0x0F, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x10, 0x00, 0x04, 0x05, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x31, 0x24, 0x02, 0x10, 0xF7},
        {0xF0, 0x43, 0x00, 0x4C, 0x00, 0x20, 0x02, 0x00, 0x00, 0x40, 0x00, 0x00, 0x1E, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x04, 0x03, 0x11, 0x22, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x02, 0x04, 0x30, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x09, 0x01, 0x03, 0x00, 0x30, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x09, 0x03, 0x02, 0x07, 0x05, 0x20, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x0A, 0x01, 0x09, 0x24, 0x07, 0x50, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xF7},
        {0xF0, 0x43, 0x10, 0x27, 0x30, 0x00, 0x00, 0x08, 0x00, 0x00, 0xF7},
        {0xF0, 0x43, 0x73, 0x01, 0x50, 0x11, 0x02, 0x05, 0x40, 0xF7},
        {0xF0, 0x43, 0x10, 0x47, 0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7},
        {0x90, 0x3C, 0x64},
        {0x80, 0x3C, 0x00},
        {0xB0, 0x07, 0x64},
        {0xB0, 0x65, 0x00},
        {0xB0, 0x64, 0x00},
        {0xB0, 0x06, 0x0C},
        {0xB9, 0x00, 0x7F},
        {0xC9, 0x10},
        {0xD0, 0x40},
        {0xE0, 0x00, 0x40},
        {0xF8},
    };
    return seeds;
}

Bytes Mutated(std::mt19937& rng) {
    const auto& seeds = Seeds();
    Bytes m = seeds[rng() % seeds.size()];
    const int edits = static_cast<int>(rng() % 4);  // some go through whole
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 6) {
        case 0:
            if (!m.empty()) m[rng() % m.size()] = static_cast<uint8_t>(rng());
            break;
        case 1:
            if (!m.empty()) m[rng() % m.size()] = static_cast<uint8_t>(rng() & 0x7F);
            break;
        case 2:
            if (!m.empty()) m.erase(m.begin() + static_cast<long>(rng() % m.size()));
            break;
        case 3: m.insert(m.begin() + static_cast<long>(rng() % (m.size() + 1)), static_cast<uint8_t>(rng() & 0x7F)); break;
        case 4: m.resize(rng() % (m.size() + 1)); break;
        default: {
            // A long run of data bytes before the end: many records.
            size_t extra = rng() % 600;
            size_t at = m.empty() ? 0 : m.size() - 1;
            m.insert(m.begin() + static_cast<long>(at), extra, static_cast<uint8_t>(rng() & 0x7F));
            break;
        }
        }
    }
    return m;
}

Bytes Random(std::mt19937& rng) {
    Bytes m(rng() % 5001);
    for (uint8_t& b : m) b = static_cast<uint8_t>(rng());
    return m;
}

}  // namespace

TEST(TgMidiFuzz, DamagedAndRandomMessagesAreSafe) {
    std::vector<uint8_t> image = nwtest::SyntheticImage();
    TgWaveConfig config;
    ASSERT_EQ(PrepareWaveTable(image.data(), image.size(), &config), 0u);
    std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
    ASSERT_NE(core, nullptr);
    auto& sutg = static_cast<SQV048::CSutg&>(*core);
    std::mt19937 rng(20261227);
    std::vector<float> left(256), right(256);
    float* out[2] = {left.data(), right.data()};
    bool modes[3] = {false, false, false};
    for (int i = 0; i < 20000; ++i) {
        Bytes m = i % 2 ? Random(rng) : Mutated(rng);
        // Exactly the message's length on the heap: no slack to read into.
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[m.size() + (m.empty() ? 1 : 0)]);
        std::copy(m.begin(), m.end(), buffer.get());
        EXPECT_EQ(core->MidiIn(buffer.get(), static_cast<int>(m.size())), kKsynOk);
        modes[sutg.parser()->mode()] = true;
        if (i % 8 == 0) {
            std::unique_ptr<uint8_t[]> word(new uint8_t[4]);
            for (int b = 0; b < 4; ++b) word[b] = static_cast<uint8_t>(rng());
            TgParameterBytes rec {word.get(), 4};
            EXPECT_EQ(core->SetAdditionalData(0, &rec, sizeof rec), kKsynOk);
        }
        if (i % 64 == 0) core->Process(out, 256);
    }
    // The seeds' mode messages took the parser through every mode.
    EXPECT_TRUE(modes[TG_MODE_QV] && modes[TG_MODE_GM] && modes[TG_MODE_GS]);
    EXPECT_EQ(core->Process(out, 256), kKsynOk);
}
