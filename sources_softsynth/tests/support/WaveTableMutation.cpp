#include "sources_softsynth/tests/support/WaveTableMutation.h"

#include "sources_softsynth/tests/support/KeyOnStandIn.h"

#include "sources_softsynth/WaveTableDump.h"
#include "sources_softsynth/WaveTableFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

using namespace nwtbl;

namespace nwtest {

std::vector<size_t> InterestingPositions(const std::vector<uint8_t>& plain) {
    std::vector<size_t> pos;
    for (size_t i = 0; i < kHeaderSize; ++i) pos.push_back(i);
    const uint8_t* lib = plain.data() + kHeaderSize;
    uint32_t libLen = rd32(plain.data() + kHdrLibLength);
    for (size_t i = 0; i < kLibHeaderSize; ++i) pos.push_back(kHeaderSize + i);
    auto addTable = [&](uint32_t off, uint32_t count, bool records, size_t recordBytes) {
        for (uint32_t i = 0; i < count && off + 4 * i + 4 <= libLen; ++i) {
            pos.push_back(kHeaderSize + off + 4 * i);
            if (!records) continue;
            uint32_t r = rd32(lib + off + 4 * i);
            for (size_t k = 0; k < recordBytes && r + k < libLen; ++k) pos.push_back(kHeaderSize + r + k);
        }
    };
    addTable(rd32(lib + kLibEntryOffsets), rd16(lib + kLibEntries), true, 40);
    addTable(rd32(lib + kLibElementTable), rd16(lib + kLibElements), true, 60);
    uint32_t dir = rd32(lib + kLibWaveDirectory);
    for (size_t k = 0; k < kWaveDirHeader; ++k) pos.push_back(kHeaderSize + dir + k);
    addTable(rd32(lib + dir), rd16(lib + kLibWaveLists), false, 0);
    addTable(rd32(lib + dir + 4), rd16(lib + kLibWaveNodes), true, kNodeSize);
    addTable(rd32(lib + kLibEntries2), rd16(lib + kLibDrumTables), false, 0);
    return pos;
}

const char* Mutate(std::vector<uint8_t>& img, const std::vector<size_t>& positions, std::mt19937& rng) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    size_t at = positions[pick(positions.size())];
    switch (pick(6)) {
    case 0:
        img[at] = static_cast<uint8_t>(rng());
        return "random byte";
    case 1:
        img[at] ^= static_cast<uint8_t>(1u << pick(8));
        return "bit flip";
    case 2:
        img[at] = static_cast<uint8_t>(img[at] + (pick(2) ? 1 : -1));
        return "count +-1";
    case 3: {
        const uint32_t edge[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0xFFFFFF, 0x1000000, 0x7FFFFFFF, 0xFFFFFFFF};
        if (at + 4 <= img.size()) wr32(img.data() + at, edge[pick(10)]);
        return "edge word";
    }
    case 4:
        if (at + 4 <= img.size()) wr32(img.data() + at, static_cast<uint32_t>(pick(img.size() + 64)));
        return "offset anywhere";
    default: {
        size_t any = pick(img.size());
        img[any] = static_cast<uint8_t>(rng());
        return "byte anywhere";
    }
    }
}

MutationStats RunMutations(const std::vector<uint8_t>& plain, int count, uint32_t seed, int staleEvery,
                           void (*onAccepted)(const std::vector<uint8_t>&, int)) {
    MutationStats stats;
    std::vector<size_t> positions = InterestingPositions(plain);
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> img = plain;
        int edits = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < edits; ++k) Mutate(img, positions, rng);
        bool stale = staleEvery > 0 && i % staleEvery == 0;
        if (stale) {
            // Damage after the checksum was taken: only the scramble is redone.
            Scramble(img.data(), img.size());
            if (img.size() >= kHeaderSize) wr32(img.data() + kHdrFlags, kFlagScrambled);
        } else {
            Seal(img.data(), img.size());
        }
        std::vector<uint8_t> sealed = img;
        TgWaveConfig cfg;
        uint32_t r = PrepareWaveTable(img.data(), img.size(), &cfg);
        if (r != 0) {
            ++stats.refused;
            EXPECT_EQ(cfg.waveData, nullptr);
            EXPECT_EQ(cfg.voiceLibrary, nullptr);
            continue;
        }
        ++stats.accepted;
        // The walk reads the library and the wave data from buffers of
        // exactly their size, so ASan sees any read past either one (in the
        // image, the library runs on into the wave data).
        std::vector<uint8_t> library(cfg.voiceLibrary, cfg.voiceLibrary + cfg.voiceLibraryLength);
        std::unique_ptr<uint8_t[]> waves(new uint8_t[cfg.waveDataLength]);
        std::memcpy(waves.get(), cfg.waveData, cfg.waveDataLength);
        TgWaveConfig apart {waves.get(), cfg.waveDataLength, library.data(), library.size()};
        std::ostringstream sink;
        DumpWaveTable(apart, sink);
        // Every wave also plays (32 spread over a converted table's hundreds):
        // the renderer reads inside the wave data.
        RenderEveryZone(apart, 0.1, 32);
        if (onAccepted) onAccepted(sealed, stats.accepted);
    }
    return stats;
}

}  // namespace nwtest
