#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"
#include "sources_softsynth/tests/support/PreparedTable.h"
#include "sources_softsynth/tests/support/ZoneReads.h"

#include <gtest/gtest.h>

using namespace nwtbl;

namespace {

using Prepared = nwtest::PreparedTable;

uint8_t* libOf(std::vector<uint8_t>& img) { return img.data() + kHeaderSize; }

}  // namespace

TEST(VoiceData, BankMapLookupsAndAliases) {
    Prepared p(nwtest::SyntheticImage());
    const PVD_C& pvd = p.lib.pvd;
    EXPECT_TRUE(pvd.IsMapped(0, 0, 255));
    EXPECT_TRUE(pvd.IsMapped(0, 0, 0));
    EXPECT_FALSE(pvd.IsMapped(0, 0, 1));  // no variation at LSB 1
    EXPECT_FALSE(pvd.IsMapped(0, 4, 255));
    EXPECT_EQ(pvd.LookupMapped(0, 4, 0), nullptr);
    // The piano: voice type 2 with its piano parameter record.
    EXPECT_EQ(pvd.VceKind(pvd.FindVce(0, 0, 3)) >> 8, 2);
    EXPECT_NE(pvd.SubRecord(pvd.FindVce(0, 0, 3)), nullptr);
    EXPECT_EQ(pvd.SubRecord(pvd.FindVce(0, 0, 0)), nullptr);
    EXPECT_NE(pvd.FindVce(64, 0, 10), nullptr);
    EXPECT_EQ(pvd.FindVce(127, 0, 0), pvd.FindVce(120, 0, 0));  // the drum alias
    EXPECT_NE(pvd.FindVce(121, 0, 0), pvd.FindVce(0, 0, 0));
    EXPECT_TRUE(pvd.VceExists(0, 0, 255));
    EXPECT_FALSE(pvd.VceExists(1, 0, 255));
    EXPECT_EQ(pvd.Name(pvd.EntryOf(0, 2, 0)), "Synth Stereo");
    EXPECT_EQ(pvd.Contains(pvd.FindVce(0, 0, 0)), 0);
    EXPECT_EQ(pvd.Contains(p.config.waveData), -1);
    EXPECT_EQ(pvd.VceKind(pvd.FindVce(127, 0, 0)), 1);
    EXPECT_EQ(pvd.VoiceFlags(nullptr), 0);
    // Out-of-range arguments answer none instead of reading past the tables.
    EXPECT_FALSE(pvd.IsMapped(128, 0, 255));
    EXPECT_FALSE(pvd.IsMapped(0, -1, 255));
    EXPECT_EQ(pvd.Lookup(300, 0), nullptr);
    EXPECT_EQ(pvd.Element(-1), nullptr);
    EXPECT_EQ(pvd.Row1(6), nullptr);  // six curve rows
}

TEST(VoiceData, BankMapEntry255MakesTheProgramUnmapped) {
    std::vector<uint8_t> img = nwtest::SyntheticPlainImage();
    uint8_t* lib = libOf(img);
    lib[rd32(lib + kLibBankMap) + 64 * kPrograms + 10] = 255;
    Seal(img.data(), img.size());
    Prepared p(std::move(img));
    EXPECT_FALSE(p.lib.pvd.IsMapped(64, 10, 255));
    EXPECT_FALSE(p.lib.pvd.IsMapped(64, 10, 0));
    EXPECT_EQ(p.lib.pvd.LookupMapped(64, 10, 0), nullptr);
}

TEST(VoiceData, VelocityOffsetShiftsTheVelocityBeforeTheRangeTest) {
    EXPECT_EQ(VelocityOffset(70), -58);
    EXPECT_EQ(VelocityOffset(63), 63);
    EXPECT_EQ(VelocityOffset(0x80 | 5), 5);
    nwtest::SyntheticIds ids;
    WaveTableBuilder b = nwtest::SyntheticBuilder(&ids);
    // A voice whose only slot takes velocities 30-50 after offset index 70.
    ElementSpec e;
    WaveEntrySpec we;
    we.list = 0;
    e.waves.push_back(we);
    int el = b.addElement(e);
    VoiceSpec v;
    SlotSpec s;
    s.element = el;
    s.velOffset = 70;
    s.velLow = 30;
    s.velHigh = 50;
    v.slots.push_back(s);
    b.map(5, 0, 5, b.addVoice(v));
    Prepared p(b.build(nullptr));
    const PVD_C& pvd = p.lib.pvd;
    SelectedElement sel[4];
    const uint8_t* voice = pvd.FindVce(5, 0, 5);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(pvd.SelectElements(voice, 60, 100, {}, sel, 4), 1);  // 100 - 58 = 42
    EXPECT_EQ(sel[0].velocity, 42);
    EXPECT_EQ(pvd.SelectElements(voice, 60, 70, {}, sel, 4), 0);   // 12
    EXPECT_EQ(pvd.SelectElements(voice, 60, 127, {}, sel, 4), 0);  // 69
    EXPECT_EQ(pvd.SelectElements(voice, 60, 20, {}, sel, 4), 0);   // clamped to 0
}

TEST(VoiceData, ElementsWavesAndBlockAddresses) {
    Prepared p(nwtest::SyntheticImage());
    const PVD_C& pvd = p.lib.pvd;
    const uint8_t* layer = pvd.FindVce(0, 0, 1);
    SelectedElement sel[4];
    ASSERT_EQ(pvd.SelectElements(layer, 60, 40, {}, sel, 4), 1);
    const uint8_t* e = sel[0].element;
    EXPECT_EQ(e[kElmBlockBits], 0xF0);
    // Every block lives in the wave entry: stride 16 + 164.
    EXPECT_EQ(pvd.Wave(e, 1) - pvd.Wave(e, 0), 180);
    EXPECT_EQ(sel[0].wave, pvd.Wave(e, 0));
    const uint8_t* w = sel[0].wave;
    EXPECT_EQ(pvd.BlockA(e, w), w + 16);
    EXPECT_EQ(pvd.BlockB(e, w), w + 32);
    EXPECT_EQ(pvd.BlockC(e, w), w + 60);
    EXPECT_EQ(pvd.BlockD(e, w), w + 96);
    ASSERT_EQ(pvd.SelectElements(layer, 60, 100, {}, sel, 4), 1);
    EXPECT_EQ(sel[0].wave, pvd.Wave(e, 1));  // the upper velocity layer

    // Common blocks right after the header when no bit is set.
    const uint8_t* sine = pvd.FindVce(0, 0, 0);
    ASSERT_EQ(pvd.SelectElements(sine, 60, 100, {}, sel, 4), 1);
    const uint8_t* c = sel[0].element;
    EXPECT_EQ(pvd.BlockA(c, nullptr), c + 12);
    EXPECT_EQ(pvd.BlockD(c, nullptr), c + 12 + 80);
    EXPECT_EQ(pvd.Wave(c, 0), c + 12 + 164);
    EXPECT_NE(pvd.VelocityCurve(sine), nullptr);

    // Bits 0xA0: A and C per wave, B and D common.
    const uint8_t* stereo = pvd.FindVce(0, 0, 2);
    ASSERT_EQ(pvd.SelectElements(stereo, 60, 100, {}, sel, 4), 1);
    const uint8_t* s = sel[0].element;
    EXPECT_EQ(s[kElmChannels], 2);
    EXPECT_EQ(pvd.BlockB(s, nullptr), s + 12);
    EXPECT_EQ(pvd.BlockD(s, nullptr), s + 12 + 28);
    EXPECT_EQ(pvd.BlockA(s, sel[0].wave), sel[0].wave + 16);
    EXPECT_EQ(pvd.BlockC(s, sel[0].wave), sel[0].wave + 32);
    FoundWave found;
    ASSERT_EQ(p.lib.wd.FindWave(rd16(sel[0].wave + kWeList), 60, 100, &found), 0);
    ASSERT_NE(found.companion, nullptr);
    EXPECT_EQ(found.wave[kWrPan], 0);
    EXPECT_EQ(found.companion[kWrPan], 127);
    EXPECT_EQ(p.lib.wd.FindWave(999, 60, 100, &found), -1);
}

TEST(VoiceData, WavesOfEveryWidthCarryTheirLoopGuard) {
    Prepared p(nwtest::SyntheticImage());
    const WD_C& wd = p.lib.wd;
    int widths[5] = {};
    for (int n = 0; n < wd.nodes(); ++n) {
        const uint8_t* w = wd.Node(n) + kNodeHeader;
        int width = FormatWidth(w[kWrFormat]);
        ASSERT_GT(width, 0);
        ++widths[width];
        uint32_t loop = rd32(w + kWrLoop), end = rd32(w + kWrEnd);
        // start = 2 x (address + packing term) is the byte offset of the loop point.
        uint32_t address = rd32(w + kWrAddress0);
        uint64_t packing = 0;
        switch (w[kWrFormat]) {
        case kFormat8: packing = loop / 2; break;
        case kFormat16: packing = loop; break;
        case kFormat24: packing = loop / 2 * 3; break;
        case kFormat32: packing = loop * 2; break;
        }
        const uint8_t* loopAt = p.config.waveData + 2 * (address + packing);
        EXPECT_EQ(loopAt, p.config.waveData + 2ull * address + uint64_t(loop) * width);
        if (w[kWrMode] == 0) {
            const uint8_t* guard = p.config.waveData + 2ull * address + uint64_t(end) * width;
            EXPECT_EQ(std::memcmp(guard, loopAt, width), 0) << "node " << n;
        }
    }
    for (int width = 1; width <= 4; ++width) EXPECT_GE(widths[width], 1) << width;
}

TEST(VoiceData, DrumKitNotesAndRecords) {
    Prepared p(nwtest::SyntheticImage());
    const PVD_C& pvd = p.lib.pvd;
    const uint8_t* kit = pvd.FindVce(127, 0, 0);
    SelectedElement sel[4];
    for (int note : {36, 38, 42}) EXPECT_EQ(pvd.SelectElements(kit, note, 100, {}, sel, 4), 1) << note;
    EXPECT_EQ(pvd.SelectElements(kit, 40, 100, {}, sel, 4), 0);
    ASSERT_NE(pvd.DrumNoteData(127, 0, 0, 42), nullptr);
    EXPECT_EQ(pvd.DrumNoteData(127, 0, 0, 42)[3], 1);
    EXPECT_EQ(pvd.DrumNoteData(120, 0, 0, 36)[2], 100);
    EXPECT_EQ(pvd.DrumNoteData(127, 0, 0, 12), nullptr);
    EXPECT_EQ(pvd.DrumNoteData(127, 0, 0, 92), nullptr);
    EXPECT_EQ(pvd.DrumNoteData(0, 0, 0, 40), nullptr);  // not a drum voice
}

TEST(VoiceData, PrepareRefusesCyclesAndBadIndexes) {
    std::vector<uint8_t> plain = nwtest::SyntheticPlainImage();
    struct Edit {
        const char* what;
        void (*apply)(uint8_t* lib);
    };
    const Edit edits[] = {
        {"wave directory cycle",
         [](uint8_t* lib) {
             uint32_t dir = rd32(lib + kLibWaveDirectory);
             uint16_t head = rd16(lib + rd32(lib + dir));
             uint8_t* node = lib + rd32(lib + rd32(lib + dir + 4) + 4u * head);
             wr16(node, head);  // the node points at itself
         }},
        {"companion index", [](uint8_t* lib) {
             uint32_t dir = rd32(lib + kLibWaveDirectory);
             wr16(lib + rd32(lib + rd32(lib + dir + 4)) + 2, 500);
         }},
        {"bank map voice number", [](uint8_t* lib) { lib[rd32(lib + kLibBankMap) + 7] = 200; }},
        {"slot element index", [](uint8_t* lib) {
             uint8_t* v = lib + rd32(lib + rd32(lib + kLibEntryOffsets));
             wr16(v + kVoiceHeader + kSlotElement, 999);
         }},
        {"key-off type 4", [](uint8_t* lib) {
             uint8_t* v = lib + rd32(lib + rd32(lib + kLibEntryOffsets));
             v[kVceKeyOff] = 0x40;
         }},
        {"key follow 6 in a zone record", [](uint8_t* lib) {
             lib[rd32(lib + kLibZoneTable) + kZoneKeyRange + kKrFollow] = 6;
         }},
        {"key follow 7 in the last zone record", [](uint8_t* lib) {
             lib[rd32(lib + kLibZoneTable) + (rd16(lib + kLibZones) - 1) * kZoneSize + kZoneKeyRange + kKrFollow] = 7;
         }},
        {"a key-follow share over 200 percent", [](uint8_t* lib) {
             uint8_t* kr = lib + rd32(lib + kLibZoneTable) + kZoneKeyRange;
             kr[kKrFollow] = kFollowByShare;
             kr[kKrFollowShare] = kMaxFollowShare + 1;
         }},
        {"a key-follow share beside a step", [](uint8_t* lib) {
             uint8_t* kr = lib + rd32(lib + kLibZoneTable) + kZoneKeyRange;
             kr[kKrFollow] = kFollowByShare | 1;
             kr[kKrFollowShare] = 50;
         }},
        {"wave entry's zone record past the table", [](uint8_t* lib) {
             uint8_t* e = lib + rd32(lib + rd32(lib + kLibElementTable));  // no block bits: blocks after the header
             wr16(e + kElementHeader + CommonBlocksSize(e[kElmBlockBits]) + kWeZone, rd16(lib + kLibZones));
         }},
        {"zone table beyond the library", [](uint8_t* lib) { wr32(lib + kLibZoneTable, rd32(lib + kLibLength) - 16); }},
        {"pitch-envelope coarse index of 8 bits", [](uint8_t* lib) {
             uint8_t* e = lib + rd32(lib + rd32(lib + kLibElementTable));
             e[kElementHeader + kSA[0] + kPegCoarse] = 0x80;
         }},
        {"drum table index", [](uint8_t* lib) {
             uint8_t* v = lib + rd32(lib + rd32(lib + kLibEntryOffsets));
             wr16(v + kVceDrumTable, 9);
         }},
        {"curve id in a zone record", [](uint8_t* lib) {
             wr16(lib + rd32(lib + kLibZoneTable) + kZoneSub + kSubPanCurve, 7);
         }},
        {"curve word in a piano parameter record", [](uint8_t* lib) {
             wr16(lib + rd32(lib + rd32(lib + kLibEntries1)) + kPnoAgeTable, 99);
         }},
        {"curve id in block C", [](uint8_t* lib) {
             uint8_t* e = lib + rd32(lib + rd32(lib + kLibElementTable));
             wr16(e + kElementHeader + kSB[0] + kAegRateVelCurve, 7);
         }},
        {"loop beyond the wave data", [](uint8_t* lib) {
             uint32_t dir = rd32(lib + kLibWaveDirectory);
             uint8_t* w = lib + rd32(lib + rd32(lib + dir + 4)) + kNodeHeader;
             wr32(w + kWrEnd, 0xFFFFF0);
         }},
        {"guard sample one past the wave data", [](uint8_t* lib) {
             // The wave that ends last ends exactly at the end of the data:
             // one more sample of loop must not fit.
             uint32_t dir = rd32(lib + kLibWaveDirectory), nodes = rd16(lib + kLibWaveNodes);
             uint8_t* last = nullptr;
             uint64_t lastEnd = 0;
             for (uint32_t n = 0; n < nodes; ++n) {
                 uint8_t* w = lib + rd32(lib + rd32(lib + dir + 4) + 4u * n) + kNodeHeader;
                 uint64_t loop = rd32(w + kWrLoop), len = rd32(w + kWrEnd) - loop;
                 uint64_t end = 2ull * rd32(w + kWrAddress0) + (loop + std::max<uint64_t>(len, 1) + 1) * FormatWidth(w[kWrFormat]);
                 if (end >= lastEnd) lastEnd = end, last = w;
             }
             ASSERT_EQ(lastEnd, rd32(lib - kHeaderSize + kHdrWaveLength));
             wr32(last + kWrEnd, rd32(last + kWrEnd) + 1);
         }},
        {"loop field above 0xFFFFFF", [](uint8_t* lib) {
             uint32_t dir = rd32(lib + kLibWaveDirectory);
             uint8_t* w = lib + rd32(lib + rd32(lib + dir + 4)) + kNodeHeader;
             wr32(w + kWrEnd, 0x1000000);
         }},
        {"fine index above 7 bits", [](uint8_t* lib) {
             uint32_t dir = rd32(lib + kLibWaveDirectory);
             lib[rd32(lib + rd32(lib + dir + 4)) + kNodeHeader + kWrFine] = 0x80;
         }},
        {"format code", [](uint8_t* lib) {
             uint32_t dir = rd32(lib + kLibWaveDirectory);
             lib[rd32(lib + rd32(lib + dir + 4)) + kNodeHeader + kWrFormat] = 9;
         }},
        {"element table offset", [](uint8_t* lib) { wr32(lib + kLibElementTable, 0xFFFFFFF0u); }},
    };
    for (const Edit& e : edits) {
        std::vector<uint8_t> img = plain;
        e.apply(libOf(img));
        Seal(img.data(), img.size());
        TgWaveConfig cfg {reinterpret_cast<const uint8_t*>(1), 1, reinterpret_cast<const uint8_t*>(1), 1};
        EXPECT_NE(PrepareWaveTable(img.data(), img.size(), &cfg), 0u) << e.what;
        EXPECT_EQ(cfg.waveData, nullptr) << e.what;
        EXPECT_EQ(cfg.voiceLibrary, nullptr) << e.what;
        EXPECT_EQ(cfg.waveDataLength, 0u) << e.what;
        EXPECT_EQ(cfg.voiceLibraryLength, 0u) << e.what;
    }
    // The container: stale checksum, truncation, bad magic, a null record.
    std::vector<uint8_t> sealed = nwtest::SyntheticImage();
    TgWaveConfig cfg;
    std::vector<uint8_t> stale = sealed;
    stale[kHeaderSize + 100] ^= 1;
    EXPECT_EQ(PrepareWaveTable(stale.data(), stale.size(), &cfg), uint32_t(kWtChecksum));
    EXPECT_EQ(PrepareWaveTable(sealed.data(), sealed.size() - 1, &cfg), uint32_t(kWtLayout));
    EXPECT_EQ(PrepareWaveTable(sealed.data(), 10, &cfg), uint32_t(kWtShort));
    EXPECT_EQ(PrepareWaveTable(sealed.data(), sealed.size(), nullptr), uint32_t(kWtNull));
    std::vector<uint8_t> magic = sealed;
    magic[0] = 'X';
    EXPECT_EQ(PrepareWaveTable(magic.data(), magic.size(), &cfg), uint32_t(kWtMagic));
    // Stored scrambled: the plain and the sealed bytes differ past the header.
    EXPECT_NE(std::memcmp(plain.data() + kHeaderSize, sealed.data() + kHeaderSize, 256), 0);
    EXPECT_EQ(PrepareWaveTable(sealed.data(), sealed.size(), &cfg), 0u);
    EXPECT_EQ(std::memcmp(plain.data() + kHeaderSize, sealed.data() + kHeaderSize, plain.size() - kHeaderSize), 0);
}

TEST(VoiceData, ZonesReadAsTheChannelDriversReadThem) {
    // Element pan + key-range pan + wave pan - 128 is the channel's pan; the
    // voice and element levels are attenuations; the key-range record's byte 7
    // is the centre key and byte 8 the key follow (0: the pitch is the note).
    Prepared p(nwtest::SyntheticImage());
    int zones = 0;
    nwtest::ForEachZone(p.lib, [&](const nwtest::ZoneReads& z) {
        ++zones;
        EXPECT_EQ(z.pan, std::max<int>(1, z.wave[kWrPan]));
        EXPECT_EQ(z.levelAttenuation, 0);
        EXPECT_EQ(z.keyFollow, 0);
        EXPECT_EQ(z.centreKey, 60);
        EXPECT_EQ(z.noteShift, 0);
        EXPECT_EQ(z.element[kElmPan] & 0x80, 0);  // the element sounds
    });
    EXPECT_GE(zones, 8);
    // The centred sine and the stereo pair's left channel.
    int sinePan = 0, leftPan = 0;
    nwtest::ForEachZone(p.lib, [&](const nwtest::ZoneReads& z) {
        if (z.voice == p.lib.pvd.FindVce(0, 0, 0)) sinePan = z.pan;
        if (z.voice == p.lib.pvd.FindVce(0, 0, 2)) leftPan = z.pan;
    });
    EXPECT_EQ(sinePan, 64);
    EXPECT_EQ(leftPan, 1);

    // A builder's element pan, level, shift and silence land in bytes 0-2.
    WaveTableBuilder b = nwtest::SyntheticBuilder();
    ElementSpec e;
    e.level = 12;
    e.pan = 40;
    e.shift = -3;
    e.neverSounds = true;
    e.waves.push_back(WaveEntrySpec {});
    int el = b.addElement(e);
    Prepared q(b.build(nullptr));
    const uint8_t* r = q.lib.pvd.Element(el);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[kElmLevel], 12);
    EXPECT_EQ(r[kElmPan], 0x80 | 40);
    EXPECT_EQ(r[kElmShift], 0x7D);
    EXPECT_EQ(q.lib.pvd.Condition(rd16(r + kElmCondition), 60, 100, 0), -1);

    // Negative tunings are stored as 7-bit two's complement indexes.
    WaveTableBuilder t = nwtest::SyntheticBuilder();
    WaveSpec w;
    w.samples.assign(16, 0);
    w.coarse = -5;
    w.fine = -64;
    int node = t.addWave(w);
    t.addList({node});
    Prepared tuned(t.build(nullptr));
    const uint8_t* tw = tuned.lib.wd.Node(node) + kNodeHeader;
    EXPECT_EQ(tw[kWrCoarse], 0x7B);
    EXPECT_EQ(tw[kWrFine], 0x40);
}
