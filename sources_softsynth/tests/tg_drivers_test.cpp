// Channel drivers, read from the voice record a note's channel key fills:
// pitch, pan, sends, filter and level, one table each, on the synthetic table
// with a few voices of its own added.
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/renderer/LevelCode.h"
#include "sources_softsynth/tests/support/ElementBlocks.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>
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
        nwtest::AmplitudeEnvelope(e.common, {127, 127, 127, 0}, 64, 0, {255, 0, 0, 0});
        if (kExtra[i].filterType >= 0)
            nwtest::OwnFilter(e.common, kExtra[i].cutoff, kExtra[i].resonance, kExtra[i].filterType);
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

namespace {

// The response of a band's first-order section (b0, b1, a1 in 1/8192) in dB
// at `hz`, at 44 100 Hz.
double BandDb(const int16_t c[3], double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * hz / 44100.0);
    const std::complex<double> h = (double(c[0]) + double(c[1]) * z1) / (8192.0 + double(c[2]) * z1);
    return 20 * std::log10(std::abs(h));
}

// A first-order shelf of gain g (linear) at its own frequency, after the
// bilinear transform: |(j + g) / (j + 1)| for a boost, the inverse curve for a cut.
double ShelfMidDb(double db) {
    const double g = std::pow(10.0, std::abs(db) / 20);
    const double mid = 10 * std::log10((1 + g * g) / 2);
    return db >= 0 ? mid : -mid;
}

}  // namespace

TEST(TgDrivers, EqBandsShelveAtTheirFrequencyByTheirGain) {
    struct Case {
        const char* what;
        int band, rateCode, frequency, gain;
        double hz, lowDb, highDb;  // the shelf's frequency; its gain at 0 Hz and at 22 050 Hz
    } cases[] = {
        {"low, 80 Hz, gain 127 counts as 128: +12 dB", 1, 2, 12, 127, 80.0, 12.0, 0.0},
        {"low, 2016 Hz, gain 0: -12 dB", 1, 2, 40, 0, 20 * std::exp2(40 / 6.0), -12.0, 0.0},
        {"low, odd frequency 13 shares row 4", 1, 2, 13, 96, 80.0, 6.0, 0.0},
        {"high, 10.2 kHz, gain 96: +6 dB", 2, 2, 54, 96, 20 * std::exp2(54 / 6.0), 0.0, 6.0},
        {"high, 508 Hz, gain 32: -6 dB", 2, 2, 28, 32, 20 * std::exp2(28 / 6.0), 0.0, -6.0},
        {"high, gain 64 is flat", 2, 2, 40, 64, 2016.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        int16_t w[3];
        DrvEqCoefficients(c.band, c.rateCode, c.frequency, c.gain, w);
        EXPECT_NEAR(BandDb(w, 0.0), c.lowDb, 0.05) << c.what;
        EXPECT_NEAR(BandDb(w, 22050.0), c.highDb, 0.05) << c.what;
        EXPECT_NEAR(BandDb(w, c.hz), ShelfMidDb(c.lowDb + c.highDb), 0.05) << c.what;
    }
    // Band 0, and every rate but 44 100 Hz, give the flat words.
    for (auto [band, rateCode] : {std::pair {0, 2}, {1, 3}, {2, 0}}) {
        int16_t w[3] = {1, 1, 1};
        DrvEqCoefficients(band, rateCode, 12, 127, w);
        EXPECT_EQ(w[0], 8192) << band << " " << rateCode;
        EXPECT_EQ(w[1], 0) << band << " " << rateCode;
        EXPECT_EQ(w[2], 0) << band << " " << rateCode;
    }
}

TEST(TgDrivers, PartEqReachesSoundingNotesOnItsNotice) {
    Drivers d;
    d.program(0, 0);
    d.partParam(0, 0x72, 96);   // low gain: +6 dB, before the note
    d.on(0, 60);
    const VtgChnl& r = d.record();
    EXPECT_NEAR(BandDb(r.eq[0].coef, 0.0), 6.0, 0.05);
    EXPECT_NEAR(BandDb(r.eq[1].coef, 22050.0), 0.0, 0.05);
    d.partParam(0, 0x73, 127);  // high gain +12 dB while it sounds
    EXPECT_NEAR(BandDb(r.eq[1].coef, 22050.0), 12.0, 0.05);
    d.partParam(0, 0x76, 40);   // the low shelf moves to 2016 Hz
    EXPECT_NEAR(BandDb(r.eq[0].coef, 2016.0), ShelfMidDb(6.0), 0.05);
    EXPECT_NEAR(BandDb(r.eq[0].coef, 0.0), 6.0, 0.05);
}

TEST(TgDrivers, NoticesRecomputeOnlyWhatTheyName) {
    // Each notice reaches a sounding note whose record was scribbled on:
    // only the fields the notice recomputes come back.
    struct Case {
        int notice;
        bool eq, lfoAmp, lfoFilter;  // restored
    } cases[] = {
        {21, false, false, false}, {22, true, false, false}, {24, false, false, false}, {26, false, true, false},
        {27, false, false, true},  {28, false, false, false}, {29, false, false, false}, {30, false, false, false},
    };
    for (const Case& c : cases) {
        Drivers d;
        d.program(0, 0);
        d.partParam(0, 0x72, 100);
        d.on(0, 60);
        auto& r = const_cast<VtgChnl&>(d.record());
        const VtgChnl fresh = r;
        r.eq[0].coef[0] = r.eq[1].coef[2] = 1234;
        r.lfo.voiceAmp = 99;
        r.lfo.voiceFilter = 999;
        r.level = 77;
        r.pitch = 4321;
        r.filter.cutoff = 555;
        d.part(0).chgCh.Notify(c.notice);
        EXPECT_EQ(r.eq[0].coef[0], c.eq ? fresh.eq[0].coef[0] : 1234) << c.notice;
        EXPECT_EQ(r.eq[1].coef[2], c.eq ? fresh.eq[1].coef[2] : 1234) << c.notice;
        EXPECT_EQ(r.lfo.voiceAmp, c.lfoAmp ? fresh.lfo.voiceAmp : 99) << c.notice;
        EXPECT_EQ(r.lfo.voiceFilter, c.lfoFilter ? fresh.lfo.voiceFilter : 999) << c.notice;
        EXPECT_EQ(r.level, 77) << c.notice;
        EXPECT_EQ(r.pitch, 4321) << c.notice;
        EXPECT_EQ(r.filter.cutoff, 555) << c.notice;
    }
}

TEST(TgDrivers, SendsScaleTheReverbLanesAgainstTheDryOnes) {
    using ksyn::spcm::svtg::LevelGainExact;
    using ksyn::spcm::svtg::ParamLevel;
    struct Case {
        const char* what;
        bool fullReverb;  // 08 13 7F 00: part 1's reverb send at 127
        int reverbCode;   // the reverb route's send code; the dry one is 8
    } cases[] = {
        {"part defaults: reverb send 40", false, 27},
        {"reverb send 127: 8 steps above the dry route", true, 0},
    };
    for (const Case& c : cases) {
        Drivers d;
        if (c.fullReverb) d.word(0x08, 0x13, 0x7F, 0x00);
        d.program(0, 0);
        d.on(0, 60);
        const VtgChnl& r = d.record();
        ASSERT_EQ(r.send[0], 8) << c.what;
        ASSERT_EQ(r.send[1], c.reverbCode) << c.what;
        ASSERT_EQ(r.lfo.voiceAmp, 0) << c.what;  // no amplitude LFO in the level sum
        d.ticks(10);  // past the smoothing of level, pan and sends
        double lane[8] = {};
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < 64; ++i) lane[k] += std::abs(double(d.mix[64 * k + i]));
        ASSERT_GT(lane[0], 0.0) << c.what;
        for (int side = 0; side < 2; ++side) {
            const int x = ParamLevel(r.level) + ParamLevel(side == 0 ? r.panLeft : r.panRight);
            const double want = LevelGainExact(x + c.reverbCode * 4096) / LevelGainExact(x + 8 * 4096);
            EXPECT_NEAR(20 * std::log10(lane[2 + side] / lane[side]), 20 * std::log10(want), 0.01)
                << c.what << " side " << side;
        }
        for (int k = 4; k < 8; ++k) EXPECT_EQ(lane[k], 0.0) << c.what << " lane " << k;
    }
}
