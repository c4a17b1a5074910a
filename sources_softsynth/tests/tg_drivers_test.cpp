// Channel drivers, read from the voice record a note's channel key fills:
// pitch, pan, sends, filter and level, one table each, on the synthetic table
// with a few voices of its own added.
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace nwtbl;
using ksyn::spcm::svtg::VtgChnl;

namespace {

constexpr int kPartPan = 0x0E;

// Programs of bank 0 this test adds: 20 + i plays extra wave i.
struct ExtraWave {
    uint32_t rate;
    int filterType;   // -1: no filter of its own
    int cutoff, resonance;
};
constexpr ExtraWave kExtra[] = {{32000, -1, 0, 0}, {22050, -1, 0, 0}, {44100, 10, 9600, 150},
                                {44100, 0, 9600, 150}, {48000, 2, 20000, 10}};

std::vector<uint8_t> DriverTable() {
    nwtest::SyntheticIds ids;
    WaveTableBuilder b = nwtest::SyntheticBuilder(&ids);
    for (size_t i = 0; i < std::size(kExtra); ++i) {
        WaveSpec w;
        w.width = 2;
        for (int s = 0; s < 64; ++s) w.samples.push_back(static_cast<int32_t>(20000 * std::sin(s * 2 * M_PI / 64)));
        w.looped = true;
        w.loopEnd = 64;
        w.rate = kExtra[i].rate;
        const int list = b.addList({b.addWave(w)});
        ElementSpec e;
        e.common = DefaultBlocks();
        e.common.c[kAegRate1] = e.common.c[kAegRate2] = e.common.c[kAegRate3] = 127;
        e.common.c[kAegRelease] = 64;
        if (kExtra[i].filterType >= 0) {
            uint8_t* d = e.common.d.data();
            d[kDcfSwitch] = 1;
            d[kDcf0 + kDcfType] = static_cast<uint8_t>(kExtra[i].filterType);
            wr16(d + kDcf0 + kDcfCutoff, static_cast<uint16_t>(kExtra[i].cutoff));
            d[kDcf0 + kDcfResonance] = static_cast<uint8_t>(kExtra[i].resonance);
        }
        WaveEntrySpec we;
        we.list = list;
        e.waves.push_back(we);
        VoiceSpec v;
        v.name = "Extra";
        SlotSpec s;
        s.element = b.addElement(e);
        v.slots.push_back(s);
        b.map(0, 0, 20 + static_cast<int>(i), b.addVoice(v));
    }
    return b.build(nullptr);
}

struct Drivers : nwtest::TgMidiFixture {
    Drivers() : nwtest::TgMidiFixture(DriverTable()) {}
    void program(int ch, int p) { send({static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(p)}); }
    void on(int ch, int note, int velocity = 100) {
        send({static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
    }
    // The channel keys a part's notes hold, in the order the pool gave them.
    std::vector<CKEY_C*> channels() {
        std::vector<CKEY_C*> out;
        for (int i = 0; i < AOBJ_C::kChannels; ++i)
            if (main->aobj.ckey(i).parent) out.push_back(&main->aobj.ckey(i));
        return out;
    }
    const VtgChnl& record(int i = 0) { return *channels().at(static_cast<size_t>(i))->drv.record(); }
};

}  // namespace

TEST(TgDrivers, PitchFromWaveRateNoteAndPartTuning) {
    struct Case {
        const char* what;
        int program, note, scaleRow, scaleValue, cents;
    } cases[] = {
        {"44.1 kHz at the root", 0, 60, 68, 64, 0},
        {"32 kHz: 600 - 57 x 25 / 32", 20, 60, 68, 64, -556},
        {"22.05 kHz: an octave down", 21, 60, 68, 64, -1200},
        {"48 kHz above its own table row", 24, 60, 68, 64, 146},
        {"a semitone up", 0, 61, 68, 64, 100},
        {"scale tune of C# at 70", 0, 61, 69, 70, 106},
        {"scale tune of another class", 0, 61, 70, 70, 100},
    };
    for (const Case& c : cases) {
        Drivers d;
        d.program(0, c.program);
        d.part(0).SetPrm(c.scaleRow, c.scaleValue);
        d.on(0, c.note);
        ASSERT_EQ(d.channels().size(), 1u) << c.what;
        EXPECT_EQ(d.record().pitch, c.cents) << c.what;
    }
    // TUNING_CENTS at its anchors.
    const int at[][2] = {{0, -50}, {64, -25}, {128, 0}, {130, 0}, {191, 24}, {255, 49}};
    for (const auto& a : at) EXPECT_EQ(DrvTuningCents(a[0]), a[1]) << a[0];
    // The fine tune rows move every note.
    Drivers d;
    d.program(0, 0);
    d.part(0).SetPrm(19, 0);
    d.on(0, 60);
    EXPECT_EQ(d.record().pitch, -50);
}

TEST(TgDrivers, PanAttenuationsByConnection) {
    EXPECT_EQ(DrvPanTable(1), 0);
    EXPECT_EQ(DrvPanTable(17), 0);
    EXPECT_EQ(DrvPanTable(64), 8);
    EXPECT_EQ(DrvPanTable(100), 26);
    EXPECT_EQ(DrvPanTable(120), 57);
    EXPECT_EQ(DrvPanTable(126), 102);
    EXPECT_EQ(DrvPanTable(127), 255);
    struct Case {
        const char* what;
        int variationMode, connectPart;  // 5A value, 5B part (0x7F none)
        int partPan, connection, left, right;
    } cases[] = {
        {"centre, variation as a system effect", 1, 0x7F, 64, 0, 24, 24},
        {"centre, variation as an insertion", 0, 0x7F, 64, 1, 24, 24},
        {"centre, on the variation", 0, 0x00, 64, 2, 16, 16},
        {"part pan hard right", 1, 0x7F, 127, 0, 255, 8 + 8},
    };
    for (const Case& c : cases) {
        Drivers d;
        d.word(0x02, 0x01, 0x5A, static_cast<uint8_t>(c.variationMode));
        d.word(0x02, 0x01, 0x5B, static_cast<uint8_t>(c.connectPart));
        d.partParam(0, kPartPan, c.partPan);
        d.program(0, 0);
        d.on(0, 60);
        EXPECT_EQ(d.channels()[0]->drv.connection(), c.connection) << c.what;
        EXPECT_EQ(d.record().panLeft, c.left) << c.what;
        EXPECT_EQ(d.record().panRight, c.right) << c.what;
    }
}

TEST(TgDrivers, RandomPanRunsFromTheSharedByte) {
    Drivers d;
    d.partParam(0, kPartPan, 0);  // part pan 0: every note pans at random
    d.program(0, 0);
    for (int n = 60; n < 64; ++n) d.on(0, n);
    const std::vector<CKEY_C*> ch = d.channels();
    ASSERT_EQ(ch.size(), 4u);
    const int expect[4] = {17, 116, 45, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ch[static_cast<size_t>(i)]->drv.pan(), expect[i]) << i;
        EXPECT_EQ(ch[static_cast<size_t>(i)]->drv.record()->panLeft, std::min(255, DrvPanTable(expect[i]) + 16));
    }
}

TEST(TgDrivers, AStereoPairSoundsLeftThenRightOnTheFirstsValues) {
    Drivers d;
    d.program(0, 2);
    d.on(0, 60, 90);
    const std::vector<CKEY_C*> ch = d.channels();
    ASSERT_EQ(ch.size(), 2u);
    const VtgChnl& a = *ch[0]->drv.record();
    const VtgChnl& b = *ch[1]->drv.record();
    EXPECT_EQ(a.panRight, 255);
    EXPECT_EQ(b.panLeft, 255);
    // The pair's waves pan hard left and right: it sits at the centre.
    EXPECT_EQ(a.panLeft, 24);
    EXPECT_EQ(b.panRight, 24);
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.aegAttackRate, b.aegAttackRate);
    EXPECT_EQ(a.aegReleaseRate, b.aegReleaseRate);
    EXPECT_EQ(a.aegDecay1Level, b.aegDecay1Level);
    // Each plays its own wave: the second the pair's companion.
    EXPECT_NE(a.wave.data, b.wave.data);
}

TEST(TgDrivers, SendsByConnection) {
    struct Case {
        const char* what;
        bool toVariation;
        int16_t send[4];
    } cases[] = {
        {"not connected: dry, reverb 40, chorus 0", false, {8, 27, 255, 255}},
        {"on the variation: only its route", true, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        Drivers d;
        d.word(0x02, 0x01, 0x5A, 0x00);  // variation as an insertion
        if (c.toVariation) d.word(0x02, 0x01, 0x5B, 0x00);
        d.program(0, 0);
        d.on(0, 60);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(d.record().send[k], c.send[k]) << c.what << " route " << k;
    }
}

TEST(TgDrivers, FilterTypeCutoffAndResonance) {
    struct Case {
        const char* what;
        int program;
        int16_t type, cutoff, resonance;
        uint8_t firstVariant;
    } cases[] = {
        {"no filter of its own: open", 0, 0, 19200, 32, 1},
        {"type 10 at 9600 sends the off word and no resonance", 22, 2, -1, 0, 0},
        {"type 0 at 9600, resonance 150 limited to 140", 23, 0, 9600, -108, 0},
        {"cutoff above the range limited to 19200", 24, 2, 19200, 16, 0},
    };
    for (const Case& c : cases) {
        Drivers d;
        d.program(0, c.program);
        d.on(0, 60);
        const auto& f = d.record().filter;
        EXPECT_EQ(f.type, c.type) << c.what;
        EXPECT_EQ(f.cutoff, c.cutoff) << c.what;
        EXPECT_EQ(f.resonance, c.resonance) << c.what;
        EXPECT_EQ(f.firstVariant, c.firstVariant) << c.what;
    }
    // The part's resonance offset (CC 71) on a type-0 filter: below the
    // centre it lowers the element's, above it sets a floor of offset + 16;
    // it reaches a sounding note.
    struct Offset {
        int cc, resonance;
    } offsets[] = {{64, -108}, {0, 32 - (140 - 124)}, {127, -108}};
    for (const Offset& o : offsets) {
        Drivers d;
        d.program(0, 23);
        d.on(0, 60);
        d.send({0xB0, 71, static_cast<uint8_t>(o.cc)});
        EXPECT_EQ(d.record().filter.resonance, o.resonance) << o.cc;
    }
    Drivers d;
    d.program(0, 24);  // type 2, resonance 10 limited to 16
    d.send({0xB0, 71, 127});
    d.on(0, 60);
    EXPECT_EQ(d.record().filter.resonance, 16);  // only type 0 takes the offset
}

TEST(TgDrivers, DrumLevelAndPitchFromTheSetup) {
    // The kit's 36 has level 100, 38 the fallback's 64; both at coarse 64.
    struct Case {
        int note, coarse, levelByte, cents, addedLevel;
    } cases[] = {{38, 64, 127, 0, 0}, {38, 64, 64, 0, 32}, {38, 70, 127, 600, 0}, {38, 64, 0, 0, 255}};
    int reference = -1;
    for (const Case& c : cases) {
        Drivers d;
        uint8_t* drum = const_cast<uint8_t*>(d.part(9).DrumNoteData(c.note));
        ASSERT_NE(drum, nullptr);
        drum[0] = static_cast<uint8_t>(c.coarse);
        drum[2] = static_cast<uint8_t>(c.levelByte);
        d.on(9, c.note);
        ASSERT_EQ(d.channels().size(), 1u);
        const VtgChnl& r = d.record();
        if (reference < 0) reference = r.level;
        EXPECT_EQ(r.pitch, c.cents) << "coarse " << c.coarse;
        EXPECT_EQ(r.level, std::min(255, reference + c.addedLevel)) << "level byte " << c.levelByte;
    }
}

TEST(TgDrivers, ControllersReachSoundingNotesThroughTheirNotices) {
    Drivers d;
    d.program(0, 0);
    d.on(0, 60);
    d.ticks(1);
    const VtgChnl& r = d.record();
    const int level = r.level, pitch = r.pitch, left = r.panLeft, right = r.panRight;
    d.cc(0, 7, 40);  // volume: the level falls
    d.ticks(1);
    EXPECT_GT(r.level, level);
    d.send({0xE0, 0x00, 0x60});  // bend up by half the range
    d.ticks(1);
    EXPECT_EQ(r.pitch, pitch + 100);
    d.cc(0, 10, 127);  // pan hard right
    d.ticks(1);
    EXPECT_GT(r.panLeft, left);
    EXPECT_LT(r.panRight, right);
    const int before = r.level;
    d.send({0xD0, 100});  // channel pressure changes nothing this voice reads
    d.ticks(1);
    EXPECT_EQ(r.level, before);
}
