// The member forms a key-on chooses by voice type, read from the record a
// note's channel fills: the piano form's key-off mode, damper and release
// from the note's stored damper position and damper byte, its level and
// priority depth; the GS form's amplitude and filter envelope stages, its
// LFO limits and controller depths and its detune. One voice of program 40
// whose type, key-off byte, zone control byte and blocks each case sets.
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/keys/PianoKey.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/tests/support/ElementBlocks.h"
#include "sources_softsynth/tests/support/OneVoiceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace nwtbl;

namespace {

constexpr int kProgram = 40;

struct Voice {
    uint8_t type = 2;
    uint8_t keyOff = 0x20;   // key-off type 2
    uint8_t control = 0;     // the zone's key-range control byte
    uint8_t level = 0;       // element level
    bool filterEnvelope = false;
    bool envelopeRates = false;  // attack 100, decays 90, 80, 70, release 100
    std::function<void(ElementBlocks&)> edit = nullptr;  // last word on the blocks
    uint8_t elementFlags = 0;
};

// Release 10, 30 with the damper down; a piano record whose damper level
// at sustain 127 and age 0 is 2 x 31 + 2 x 20 = 102, priority curves of
// value 10 by velocity and -3 by key.
std::vector<uint8_t> FormTable(const Voice& v) {
    return nwtest::OneVoiceTable(kProgram, [&](WaveTableBuilder& b, ElementSpec& e, VoiceSpec& voice) {
        ElementBlocks& k = e.common;
        // From silence to full level, held there.
        if (v.envelopeRates) nwtest::AmplitudeEnvelope(k, {100, 90, 80, 70}, 100, 100, {255, 0, 0, 0});
        else nwtest::AmplitudeEnvelope(k, {127, 127, 127, 0}, 10, 30, {255, 0, 0, 0});
        k.keyRange()[kKrControl] = v.control;
        if (v.filterEnvelope) {
            nwtest::OwnFilter(k, 9600, 16);
            nwtest::FilterEnvelope(k, 64, {50, 10, 50}, 50, 50, {0, 2400, 1200, 600});
        }
        if (v.edit) v.edit(k);
        e.level = v.level;
        e.flags = v.elementFlags;
        std::array<uint8_t, kCurveSize> sustain {}, age {}, plus10 {}, minus3 {};
        for (int i = 0; i < 128; ++i) {
            sustain[i] = static_cast<uint8_t>(i / 4);
            age[i] = static_cast<uint8_t>(std::max(0, 20 - i / 4));
            plus10[i] = 10;
            minus3[i] = static_cast<uint8_t>(-3);
        }
        std::array<uint8_t, kSubRecordSize> record {};
        for (size_t at : kPnoCurveWords) wr16(record.data() + at, kNone16);
        wr16(record.data() + kPnoSustainTable, static_cast<uint16_t>(b.addCurve(sustain)));
        wr16(record.data() + kPnoAgeTable, static_cast<uint16_t>(b.addCurve(age)));
        wr16(record.data() + kPnoPriorityVel, static_cast<uint16_t>(b.addCurve(plus10)));
        wr16(record.data() + kPnoPriorityKey, static_cast<uint16_t>(b.addCurve(minus3)));
        record[kPnoDamperRelease] = 127;
        record[kPnoRiseDivisor] = record[kPnoFallDivisor] = 1;
        voice.name = "Forms";
        voice.type = v.type;
        voice.keyOff = v.keyOff;
        voice.subRecord = static_cast<uint16_t>(b.addSubRecord(record));
    });
}

struct Forms : nwtest::OneVoiceFixture {
    explicit Forms(const Voice& v) : nwtest::OneVoiceFixture(FormTable(v), kProgram) {}
    // The pedal at `pedal`, then note 60 at velocity 100.
    Forms(const Voice& v, int pedal) : Forms(v) {
        cc(0, 64, pedal);
        on();
    }
    // Each controller in turn (none where its number is 0), then note 60 at
    // velocity 100: the record of its channel, or none.
    const ksyn::spcm::svtg::VtgChnl* playAfter(std::initializer_list<std::pair<int, int>> controllers) {
        for (auto [controller, value] : controllers)
            if (controller) cc(0, controller, value);
        on();
        const CKEY_C* ch = channel();
        return ch ? ch->drv.record() : nullptr;
    }
};

}  // namespace

TEST(TgDriverForms, TheVoiceTypeChoosesTheForm) {
    const std::pair<uint8_t, DRV_CH_C::Form> cases[] = {
        {0, DRV_CH_C::kFormBase}, {2, DRV_CH_C::kFormPiano}, {6, DRV_CH_C::kFormGs}, {5, DRV_CH_C::kFormBase}};
    for (auto [type, form] : cases) {
        SCOPED_TRACE(int(type));
        Forms f({.type = type});
        f.on();
        ASSERT_NE(f.channel(), nullptr);
        EXPECT_EQ(f.channel()->drv.form(), form);
    }
}

TEST(TgDriverForms, PianoReleaseFollowsTheStoredDamperPositionAndDamperByte) {
    struct Case {
        const char* what;
        uint8_t type, control;
        int pedalAtKeyOn, pedalAtKeyOff, releaseVelocity;
        int rate;
    };
    const Case cases[] = {
        {"pedal up, a fast release: the release rate", 2, 0, 0, 0, 127, 10},
        {"pedal down: the damper rate", 2, 0, 0, 127, 127, 30},
        {"a soft release leaves the damper at 90: 10 + 20 x 90 / 127", 2, 0, 0, 0, 0, 24},
        {"the same on a normal voice follows the pedal alone", 0, 0, 0, 0, 0, 10},
        {"half pedal 64: 10 + 20 x 64 / 127", 2, 0, 0, 64, 127, 20},
        {"a damper byte of 102 adds 102 / 32 + 1", 2, 0, 127, 0, 127, 14},
        {"control bit 3: the plain release", 2, 0x08, 0, 127, 127, 10},
        {"control bit 1: the plain release", 2, 0x02, 0, 127, 127, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f({.type = c.type, .control = c.control}, c.pedalAtKeyOn);
        CKEY_C* ch = f.channel();
        ASSERT_NE(ch, nullptr);
        if (c.pedalAtKeyOn) {
            EXPECT_EQ(ch->parent->damperCurrent, 102);
        }
        f.cc(0, 64, c.pedalAtKeyOff);
        f.off(60, c.releaseVelocity);
        EXPECT_EQ(ch->drv.record()->aegReleaseRate, c.rate);
    }
    // A damper change on a released note re-reads its stored position.
    Forms f(Voice {});
    f.cc(0, 64, 127);
    f.on();
    CKEY_C* ch = f.channel();
    ASSERT_NE(ch, nullptr);
    f.off(60, 127);
    EXPECT_EQ(ch->drv.record()->aegReleaseRate, 30);
    f.cc(0, 64, 0);  // the string's damper falls: the release rate follows
    EXPECT_EQ(ch->drv.record()->aegReleaseRate, 10 + 102 / 32 + 1);
}

TEST(TgDriverForms, PianoKeyOffModeCountsThePedalDownAbove119) {
    struct Case {
        const char* what;
        uint8_t type, keyOff, control;
        int pedal;
        int mode, damper;
    };
    const Case cases[] = {
        {"normal voice: 100 is down", 0, 0x20, 0, 100, 1, 1},
        {"piano: 100 is up", 2, 0x20, 0, 100, 0, 0},
        {"piano: 120 is down", 2, 0x20, 0, 120, 1, 1},
        {"piano, key-off type 1", 2, 0x10, 0, 0, 1, 0},
        {"control bit 1 at key-on: mode 2, damper with the pedal down", 2, 0x20, 0x02, 127, 2, 1},
        {"control bit 1, pedal up", 2, 0x20, 0x02, 0, 2, 0},
        {"control bit 1, key-off type 1: no damper", 2, 0x10, 0x02, 127, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f({.type = c.type, .keyOff = c.keyOff, .control = c.control}, c.pedal);
        ASSERT_NE(f.channel(), nullptr);
        EXPECT_EQ(f.channel()->drv.record()->aegKeyOffMode, c.mode);
        EXPECT_EQ(f.channel()->drv.record()->aegDamper, c.damper);
    }
    // The damper change uses the table alone: the zone's mode 2 is for key-on.
    Voice v;
    v.control = 0x02;
    Forms f(v);
    f.cc(0, 64, 127);
    f.on();
    f.cc(0, 64, 0);
    EXPECT_EQ(f.channel()->drv.record()->aegKeyOffMode, 0);
    EXPECT_EQ(f.channel()->drv.record()->aegDamper, 0);
}

TEST(TgDriverForms, PianoLevelAddsTheElementLevelAndAPriorityDepth) {
    struct Case {
        uint8_t type;
        int velocityLevel, priorityDepth;
    };
    const Case cases[] = {{2, 12, 10 - 3}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Forms f({.type = c.type, .level = 12});
        f.on();
        ASSERT_NE(f.channel(), nullptr);
        EXPECT_EQ(f.channel()->drv.velocityLevel(), c.velocityLevel);
        EXPECT_EQ(f.channel()->drv.priorityDepth(), c.priorityDepth);
    }
}

TEST(TgDriverForms, GsFilterEnvelopeLimitsByTheEnvelopeTimeControllers) {
    struct Case {
        const char* what;
        uint8_t type;
        int controller, value, pedal;
        int rate1, rate3, release;
    };
    const Case cases[] = {
        {"no controller", 6, 0, 0, 0, 50, 50, 50},
        {"attack time 127: the GS limit 6", 6, 73, 127, 0, 6, 50, 50},
        {"the same on a normal voice: its own limit 9", 0, 73, 127, 0, 9, 50, 50},
        {"attack time 30: raised to 80 on a rising envelope", 6, 73, 30, 0, 80, 50, 50},
        {"attack time 10: 127", 6, 73, 10, 0, 127, 50, 50},
        {"decay time 100: the limit 44", 6, 75, 100, 0, 50, 44, 50},
        {"decay time 40: raised to 67", 6, 75, 40, 0, 50, 67, 50},
        {"release time 120: the limit 30, pedal down or not", 6, 72, 120, 127, 50, 50, 30},
        {"a normal voice keeps its release under the pedal", 0, 72, 120, 127, 50, 50, 50},
        {"release time 25: raised to 91", 6, 72, 25, 0, 50, 50, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f({.type = c.type, .filterEnvelope = true});
        const auto* r = f.playAfter({{c.controller, c.value}, {64, c.pedal}});
        ASSERT_NE(r, nullptr);
        const auto& e = r->feg;
        EXPECT_EQ(e.rate[0], c.rate1);
        EXPECT_EQ(e.rate[2], c.rate3);
        EXPECT_EQ(e.releaseRate, c.release);
    }
    EXPECT_EQ(DrvCegGsLimit(24), 127);
    EXPECT_EQ(DrvCegGsLimit(25), 91);
    EXPECT_EQ(DrvCegGsLimit(63), 40);
    EXPECT_EQ(DrvCegGsLimit(65), 91);
    EXPECT_EQ(DrvCegGsLimit(127), 6);
}

TEST(TgDriverForms, GsAmplitudeEnvelopeStagesByTheEnvelopeTimeControllers) {
    struct Case {
        const char* what;
        uint8_t type;
        int controller, value;
        int attack, decay1, decay2, decay3, release;
    };
    const Case cases[] = {
        {"no controller", 6, 0, 0, 100, 90, 80, 70, 100},
        {"attack time 127: the GS attack limit 2, the first decay (127 - 127) / 2 + 4", 6, 73, 127, 2, 4, 80, 70, 100},
        {"the same on a normal voice: 3 and 4", 0, 73, 127, 3, 4, 80, 70, 100},
        {"attack time 66: limit 77, the first decay (127 - 66) / 2 + 4", 6, 73, 66, 77, 34, 80, 70, 100},
        {"attack time 40: 100 + 24", 6, 73, 40, 124, 90, 80, 70, 100},
        {"decay time 127: 80 - 7 x 63 / 8, the last decay kept", 6, 75, 127, 100, 90, 25, 70, 100},
        {"the same on a normal voice: 80 - 56 and 70 - 56", 0, 75, 127, 100, 90, 24, 14, 100},
        {"decay time 20: 80 - (10 - 32)", 6, 75, 20, 100, 90, 102, 70, 100},
        {"release time 127: the GS release limit 40", 6, 72, 127, 100, 90, 80, 70, 40},
        {"release time 100: 63", 6, 72, 100, 100, 90, 80, 70, 63},
        {"release time 0: 100 + 64, at most 110", 6, 72, 0, 100, 90, 80, 70, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f({.type = c.type, .envelopeRates = true});
        const auto* r = f.playAfter({{c.controller, c.value}});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->aegAttackRate, c.attack);
        EXPECT_EQ(r->aegDecay1Rate, c.decay1);
        EXPECT_EQ(r->aegDecay2Rate, c.decay2);
        EXPECT_EQ(r->aegDecay3Rate, c.decay3);
        f.off();
        EXPECT_EQ(r->aegReleaseRate, c.release);
    }
}

TEST(TgDriverForms, ThePriorityDepthScalesAChannelsScoringAttenuation) {
    struct Case {
        int c, e, scored;
    };
    const Case cases[] = {
        {100, 0, 100},    // no depth
        {100, 7, 66},     // 256 - (156 + 156 x 7 / 32)
        {100, -128, 178}, // 256 - (156 - 156 x 128 / 256)
        {250, -1, 250},   // 6 x -1 / 256 truncates to 0
        {0, 127, 0},      // below 0: 0
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyPriorityDepth(c.c, c.e), c.scored) << c.c << " " << c.e;
}

TEST(TgDriverForms, GsLfoTablesKeepTheirEndValues) {
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(DrvGsLfoDelayLimit(row, 0), 0) << row;
        EXPECT_EQ(DrvGsLfoDelayLimit(row, 127), row == 0 ? 412 : 510) << row;
        for (int i = 1; i < 128; ++i) EXPECT_GE(DrvGsLfoDelayLimit(row, i), DrvGsLfoDelayLimit(row, i - 1)) << i;
    }
    for (int i = 0; i <= 64; ++i) EXPECT_EQ(DrvGsLfoDepthA(i) + DrvGsLfoDepthB(i), 0) << i;
    EXPECT_EQ(DrvGsLfoDepthA(127), 206);
    EXPECT_EQ(DrvGsLfoDepthB(127), 422);
    EXPECT_EQ(DrvGsLfoRate(0), 0);
    EXPECT_EQ(DrvGsLfoRate(165), 1060);
    for (int j = 1; j < 166; ++j) EXPECT_GT(DrvGsLfoRate(j), DrvGsLfoRate(j - 1)) << j;
    // A melody program's delay row by its family.
    const std::pair<int, int> rows[] = {{0, 0}, {39, 0}, {40, 1}, {79, 1}, {80, 2}, {103, 2}, {104, 0}, {127, 0}};
    for (auto [program, row] : rows) EXPECT_EQ(DrvGsDelayRow(program), row) << program;
}

TEST(TgDriverForms, GsLfoLimitsByTheVibratoControllers) {
    struct Case {
        const char* what;
        uint8_t type, wave;
        int pitchDepth, controller, value;
        int delay, speed, pitch;
    };
    // Element: delay 50, speed byte 32 (100), program 40 (delay row 1).
    const Case cases[] = {
        {"no controller", 6, 2, 200, 0, 0, 50, 100, 200},
        {"vibrato delay 100: raised to row 1's 157", 6, 2, 200, 78, 100, 157, 100, 200},
        {"the same on a normal voice: 88", 0, 2, 200, 78, 100, 88, 100, 200},
        {"vibrato delay 30: lowered to 6", 6, 2, 200, 78, 30, 6, 100, 200},
        {"vibrato delay 127: 510, limited to 500", 6, 2, 200, 78, 127, 500, 100, 200},
        {"vibrato rate 127: raised to 816", 6, 2, 200, 76, 127, 50, 816, 200},
        {"the same on a normal voice: 1000", 0, 2, 200, 76, 127, 50, 1000, 200},
        {"vibrato rate 65: raised to 418", 6, 2, 200, 76, 65, 50, 418, 200},
        {"vibrato rate 10: lowered to 64", 6, 2, 200, 76, 10, 50, 64, 200},
        {"vibrato depth 96: raised to B's 214", 6, 2, 200, 77, 96, 50, 100, 214},
        {"the same on a normal voice: 200 + 200", 0, 2, 200, 77, 96, 50, 100, 400},
        {"vibrato depth 80: B's 107 leaves 200", 6, 2, 200, 77, 80, 50, 100, 200},
        {"vibrato depth 40: B's 0", 6, 2, 200, 77, 40, 50, 100, 0},
        {"wave 3, depth 96: A's 105 is below 200, so 200 stays", 6, 3, 200, 77, 96, 50, 100, 200},
        {"wave 8, depth 110: A's 150 is not below 100, so B's 308", 6, 8, 100, 77, 110, 50, 100, 308},
        {"wave 8, depth 40: B's 0", 6, 8, 100, 77, 40, 50, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f({.type = c.type, .edit = [&](ElementBlocks& k) { nwtest::Lfo(k, c.wave, 32, 50, c.pitchDepth); }});
        const auto* r = f.playAfter({{c.controller, c.value}});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->lfoDelay, c.delay);
        EXPECT_EQ(r->lfo.speed, c.speed);
        EXPECT_EQ(r->lfo.voicePitch, c.pitch);
        // On the sounding note the speed follows its controller too.
        if (c.controller == 76) {
            f.cc(0, c.controller, 64);
            EXPECT_EQ(r->lfo.speed, 100);
        }
    }
}

TEST(TgDriverForms, GsLfoControllerDepthsCountTheElementsOwn) {
    // The modulation wheel's targets on a normal voice, and on a GS voice
    // less the element's own amplitude (10) and filter (300) depths.
    struct Depths {
        int pitch, amp, filter;
    };
    auto depths = [](uint8_t type, int wheel) {
        Forms f({.type = type, .edit = [](ElementBlocks& k) {
                     k.a[kLfoAmp] = 10;
                     wr16(k.a.data() + kLfoFilter, 300);
                 }});
        f.partParam(0, 0x20, 127);  // the wheel's LFO pitch depth
        f.partParam(0, 0x21, 127);  // filter depth
        f.partParam(0, 0x22, 127);  // amplitude depth
        f.cc(0, 1, wheel);
        f.ticks(1);
        f.on();
        const auto& l = f.channel()->drv.record()->lfo;
        return Depths {l.ctrlPitch, l.ctrlAmp, l.ctrlFilter};
    };
    for (int wheel : {0, 40, 127}) {
        SCOPED_TRACE(wheel);
        const Depths base = depths(0, wheel), gs = depths(6, wheel);
        EXPECT_EQ(gs.pitch, base.pitch);
        EXPECT_EQ(gs.amp, std::max(0, base.amp - 10));
        EXPECT_EQ(gs.filter, std::max(0, base.filter - 300));
        if (wheel == 127) {
            EXPECT_GT(base.amp, 10);
            EXPECT_GT(base.filter, 300);
        }
    }
}

TEST(TgDriverForms, GsDetuneFallsWithTheKey) {
    EXPECT_EQ(DrvGsDetune(0, 0), 57369);
    EXPECT_EQ(DrvGsDetune(1, 0), 65535);
    EXPECT_EQ(DrvGsDetune(0, 127), 57);
    EXPECT_EQ(DrvGsDetune(1, 127), 57);
    for (int k = 1; k < 128; ++k) {
        EXPECT_LE(DrvGsDetune(0, k), DrvGsDetune(0, k - 1)) << k;
        EXPECT_LE(DrvGsDetune(1, k), DrvGsDetune(1, k - 1)) << k;
    }
    struct Case {
        const char* what;
        uint8_t type;
        int high, low, note;
        int shift;  // cents against the part's centre detune
    };
    const Case cases[] = {
        {"+127 at note 60: 127 x 2188 / 4096", 6, 15, 15, 60, 67},
        {"-128 at note 60: -128 x 2347 / 4096", 6, 0, 0, 60, -73},
        {"+127 at note 96: 127 x 308 / 4096", 6, 15, 15, 96, 9},
        {"+1 at note 96 truncates to 0", 6, 8, 1, 96, 0},
        {"+127 on a normal voice: TUNING_CENTS[255]", 0, 15, 15, 60, 49},
        {"-128 on a normal voice: TUNING_CENTS[0]", 0, 0, 0, 96, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Voice v {.type = c.type};
        Forms centre(v), f(v);
        centre.on(c.note);
        f.partParam(0, 0x09, c.high);
        f.partParam(0, 0x0A, c.low);
        f.on(c.note);
        ASSERT_NE(f.channel(), nullptr);
        EXPECT_EQ(f.channel()->drv.record()->pitch - centre.channel()->drv.record()->pitch, c.shift);
        // A detune change retunes the sounding note.
        f.partParam(0, 0x09, 8);
        f.partParam(0, 0x0A, 0);
        EXPECT_EQ(f.channel()->drv.record()->pitch, centre.channel()->drv.record()->pitch);
    }
}

TEST(TgDriverForms, PianoDamperNoiseClassesTakeThePedalNoiseSetting) {
    struct Case {
        const char* what;
        uint8_t type, flags;
        int pedalNoise;  // the setting's value, 0 off
        int levelOffset;
    };
    const Case cases[] = {
        {"flag 4, pedal noise off: 256, silent", 2, 0x04, 0, 255},
        {"flag 4, pedal noise on: its own level", 2, 0x04, 40, 0},
        {"flag 0x20, pedal noise off: its own level", 2, 0x20, 0, 0},
        {"flag 0x20, pedal noise 40: (64 - 40) x 2", 2, 0x20, 40, 48},
        {"flag 0x20, pedal noise 100: (64 - 72) x 2", 2, 0x20, 100, -16},
        {"a normal voice has no pedal noise", 0, 0x04, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f({.type = c.type, .elementFlags = c.flags});
        f.send({0xF0, 0x43, 0x73, 0x01, 0x50, 0x11, 0x00, 0x03, static_cast<uint8_t>(c.pedalNoise), 0xF7});
        f.on();
        ASSERT_NE(f.channel(), nullptr);
        EXPECT_EQ(f.channel()->levelOffset, c.levelOffset);
    }
}

TEST(TgDriverForms, PianoKeyOffElementsPlayAtTheKeyOffNoiseSetting) {
    struct Case {
        const char* what;
        uint8_t type;
        int keyOffNoise;  // the setting's value, 0 off, -1 not sent
        int levelOffset;
    };
    const Case cases[] = {
        {"no setting yet: level 0", 2, -1, 0},
        {"key-off noise off: 256, silent", 2, 0, 255},
        {"key-off noise 100: (64 - 80) x 2", 2, 100, -32},
        {"key-off noise 50: (64 - 50) x 2", 2, 50, 28},
        {"a normal voice keeps level 0", 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f({.type = c.type, .elementFlags = 0x01});
        if (c.keyOffNoise >= 0)
            f.send({0xF0, 0x43, 0x73, 0x01, 0x50, 0x11, 0x00, 0x04, static_cast<uint8_t>(c.keyOffNoise), 0xF7});
        f.on();
        ASSERT_NE(f.channel(), nullptr);
        EXPECT_EQ(f.channel()->levelOffset, c.levelOffset);
    }
}

TEST(TgDriverForms, GsDrumPitchIsRelativeToThePlayedNote) {
    // A kit on the drum channel whose note 38 (and 64) has coarse byte 50 and
    // fine byte 70: the base form adds (50 - 64) x 100 + 6, the GS form
    // (50 - note) x 100 + 6, and its detune reads the key 50.
    auto pitch = [](uint8_t type, int note, int detuneHigh) {
        auto table = nwtest::OneVoiceTable(
            0,
            [&](WaveTableBuilder& b, ElementSpec&, VoiceSpec& v) {
                DrumTable drums {};
                for (int k = 0; k < kDrumNoteCount; ++k) std::memcpy(drums.data() + k * 24, kDrumFallbackPrm, 24);
                for (int n : {38, 64}) {
                    drums[static_cast<size_t>((n - 13) * 24)] = 50;
                    drums[static_cast<size_t>((n - 13) * 24 + 1)] = 70;
                }
                v.type = type;
                v.drum = true;
                v.drumTable = static_cast<uint16_t>(b.addDrumTable(drums));
            },
            127);
        nwtest::OneVoiceFixture f(std::move(table), 0);
        f.send({0xC9, 0});
        f.partParam(9, 0x09, detuneHigh);
        f.send({0x99, static_cast<uint8_t>(note), 100});
        const CKEY_C* ch = f.channel();
        return ch ? ch->drv.record()->pitch : -100000;
    };
    struct Case {
        int note, detuneHigh;
        int gsMinusBase;
    };
    const Case cases[] = {
        {38, 8, (64 - 38) * 100},
        {64, 8, 0},
        {38, 15, (64 - 38) * 100 + 112 * 3771 / 4096 - 43},  // +112 steps at key 50, not note 38
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.note << " " << c.detuneHigh);
        const int base = pitch(0, c.note, c.detuneHigh), gs = pitch(6, c.note, c.detuneHigh);
        ASSERT_NE(base, -100000);
        EXPECT_EQ(gs - base, c.gsMinusBase);
    }
    EXPECT_EQ(DrvGsDetune(0, 50), 3771);
}
