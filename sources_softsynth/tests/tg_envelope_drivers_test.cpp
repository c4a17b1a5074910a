// Amplitude envelope, pitch envelope and LFO drivers, read from the record a
// note's channel key fills: the rate chains and their controllers, the
// release stage with the damper, the pitch-envelope levels at their depth,
// the LFO's delay, speed and depth chains, portamento and the legato slides
// of portamento control. One voice of program 40 whose key-on sub-records
// each case writes.
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/tests/support/ElementBlocks.h"
#include "sources_softsynth/tests/support/OneVoiceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace nwtbl;
using ksyn::spcm::svtg::VtgChnl;
using ksyn::spcm::svtg::VtgModEg;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

namespace {

constexpr int kProgram = 40;

// An element with attack 100, decays 90 and 80, release 40 (100 with the
// damper down), levels 255, 0, 10, 20; LFO speed index 32, delay 50, pitch
// depth 200; no pitch envelope. `edit` changes the blocks.
std::vector<uint8_t> EnvelopeTable(const std::function<void(ElementBlocks&)>& edit, uint8_t hold = 0) {
    return nwtest::OneVoiceTable(kProgram, [&](WaveTableBuilder&, ElementSpec& e, VoiceSpec& v) {
        ElementBlocks& k = e.common;
        nwtest::AmplitudeEnvelope(k, {100, 90, 80, 0}, 40, 100, {255, 0, 10, 20});
        nwtest::Lfo(k, 2, 32, 50, 200);
        edit(k);
        v.name = "Envelope";  // hold 0: the sustain pedal holds nothing
        v.hold = hold;
    });
}

struct Envelopes : nwtest::OneVoiceFixture {
    explicit Envelopes(const std::function<void(ElementBlocks&)>& edit = [](ElementBlocks&) {}, uint8_t hold = 0)
        : nwtest::OneVoiceFixture(EnvelopeTable(edit, hold), kProgram) {}
    const VtgChnl& record() { return *channel()->drv.record(); }
    // Mono play, portamento on (at `time` when not -1) unless said, and a
    // first note: the channel it sounds on.
    CKEY_C* monoFirst(int note = 60, bool portamento = true, int time = -1) {
        partParam(0, 0x05, 0);
        if (portamento) cc(0, 65, 127);
        if (time >= 0) cc(0, 5, time);
        on(note);
        return channel();
    }
};

struct Cc {
    int controller, value;
};

// One of a record's two modulation envelopes and the renderer's read-back of it.
struct ModEnvelope {
    VtgModEg VtgChnl::*eg;
    int (CSvtgModel::*stage)(const VtgChnl*) const;
    int (CSvtgModel::*level)(const VtgChnl*) const;
};
constexpr ModEnvelope kPitchEg {&VtgChnl::peg, &CSvtgModel::GetPegStage, &CSvtgModel::GetPegLevel};
constexpr ModEnvelope kFilterEg {&VtgChnl::feg, &CSvtgModel::GetFegStage, &CSvtgModel::GetFegLevel};

// Mono play with portamento: note 60 until `e` stands in its third segment
// (at most 40 ticks) and `more` ticks on, then note 64 gliding from it.
// `level` is where 60's envelope stood; the result 64's envelope, or none.
const VtgModEg* TakeOver(Envelopes& d, const ModEnvelope& e, int more, int& level) {
    CKEY_C* first = d.monoFirst();
    if (!first) {
        ADD_FAILURE() << "the first note found no channel";
        return nullptr;
    }
    const CSvtgModel& r = *d.renderer;
    for (int i = 0; i < 40 && (r.*e.stage)(first->drv.record()) != 2; ++i) d.ticks(1);
    EXPECT_EQ((r.*e.stage)(first->drv.record()), 2);
    d.ticks(more);
    level = (r.*e.level)(first->drv.record());
    d.on(64);
    const CKEY_C* second = d.channelOf(64);
    if (!second) ADD_FAILURE() << "the second note found no channel";
    return second ? &(second->drv.record()->*e.eg) : nullptr;
}

// A taken-over envelope starts where the previous note stood, at once
// (rate 127, no delay), and goes on with the element's next level and rate.
void ExpectTakenOver(const VtgModEg& g, int level, int nextLevel, int nextRate) {
    EXPECT_EQ(g.on, 1);
    EXPECT_EQ(g.start, level);
    EXPECT_EQ(g.level[0], level);
    EXPECT_EQ(g.level[1], nextLevel);
    EXPECT_EQ(g.rate[0], 127);
    EXPECT_EQ(g.rate[1], nextRate);
    EXPECT_EQ(g.delay, 0);
}

}  // namespace

TEST(TgEnvelopeDrivers, AmplitudeRateChainsFollowTheirControllers) {
    struct Case {
        const char* what;
        std::vector<Cc> before;  // controllers before the note
        int attack, decay1, decay2, initLevel;
    } cases[] = {
        {"element rates as they stand", {}, 100, 90, 80, 255},
        {"attack time 0: 100 + 64 skips the attack", {{73, 0}}, 126, 90, 80, 0},
        {"attack time 127: the limits 3 and 4", {{73, 127}}, 3, 4, 80, 255},
        {"attack time 96: limit 23, first decay (64 - 32) / 2 + 4", {{73, 96}}, 23, 20, 80, 255},
        {"decay time 127: 80 - 64 x 112 / 128", {{75, 127}}, 100, 90, 24, 255},
        {"decay time 0: 80 + 64 / 2", {{75, 0}}, 100, 90, 112, 255},
    };
    for (const Case& c : cases) {
        Envelopes d;
        for (const Cc& x : c.before) d.cc(0, x.controller, x.value);
        d.on();
        ASSERT_NE(d.channel(), nullptr) << c.what;
        EXPECT_EQ(d.record().aegAttackRate, c.attack) << c.what;
        EXPECT_EQ(d.record().aegDecay1Rate, c.decay1) << c.what;
        EXPECT_EQ(d.record().aegDecay2Rate, c.decay2) << c.what;
        EXPECT_EQ(d.record().aegDecay3Rate, 0) << c.what;
        EXPECT_EQ(d.record().aegInitLevel, c.initLevel) << c.what;
        EXPECT_EQ(d.record().aegDecay2Level, 20) << c.what;
    }
    // A decay-time change reaches the sounding note; an attack change after
    // the attack began too (nothing froze it).
    Envelopes d;
    d.on();
    d.cc(0, 75, 127);
    EXPECT_EQ(d.record().aegDecay2Rate, 24);
    d.cc(0, 73, 127);
    EXPECT_EQ(d.record().aegAttackRate, 3);
}

TEST(TgEnvelopeDrivers, ReleaseRateFromTheReleaseControllerAndTheDamper) {
    struct Case {
        const char* what;
        int release, damperRelease;
        std::vector<Cc> before;
        int expect;
    } cases[] = {
        {"the element's release", 40, 100, {}, 40},
        {"release time 0 turns 100 into 110", 100, 100, {{72, 0}}, 110},
        {"release time 0 leaves 120", 120, 120, {{72, 0}}, 120},
        {"release time 0 adds 64 up to 110", 40, 40, {{72, 0}}, 104},
        {"release time 127 limits to 26", 100, 100, {{72, 127}}, 26},
        {"release time 80 limits to 71", 100, 100, {{72, 80}}, 71},
        {"damper down uses the held rate", 40, 100, {{64, 127}}, 100},
        {"damper at 64: halfway, 40 + 60 x 64 / 127", 40, 100, {{64, 64}}, 70},
        {"a rate byte 0 counts as 1", 0, 0, {}, 1},
    };
    for (const Case& c : cases) {
        Envelopes d([&](ElementBlocks& k) {
            k.c[kAegRelease] = static_cast<uint8_t>(c.release);
            k.c[kAegReleaseDamper] = static_cast<uint8_t>(c.damperRelease);
        });
        for (const Cc& x : c.before) d.cc(0, x.controller, x.value);
        d.on();
        CKEY_C* ch = d.channel();
        ASSERT_NE(ch, nullptr) << c.what;
        d.off();
        EXPECT_EQ(ch->drv.record()->aegReleaseRate, c.expect) << c.what;
    }
    // After the key-off a release-time change reaches the releasing note.
    Envelopes d([](ElementBlocks& k) { k.c[kAegRelease] = k.c[kAegReleaseDamper] = 100; });
    d.on();
    CKEY_C* ch = d.channel();
    d.off();
    d.cc(0, 72, 0);
    EXPECT_EQ(ch->drv.record()->aegReleaseRate, 110);
}

TEST(TgEnvelopeDrivers, PitchEnvelopeLevelsInCentsAtTheirDepth) {
    struct Case {
        const char* what;
        int depth, init, attack, decay, sustain, release;
        int on, start, l1, l2, l3, rl;
    } cases[] = {
        {"no levels: disabled", 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"full depth: each level in cents", 64, -100, 300, 100, -50, 20, 1, -100, 300, 100, -50, 20},
        {"depth 32: halved", 32, -100, 300, 100, -50, 20, 1, -50, 150, 50, -25, 10},
        {"limited to 2400", 64, 0, 3000, 0, 0, 0, 1, 0, 2400, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Envelopes d([&](ElementBlocks& k) {
            nwtest::PitchEnvelope(k, c.depth, {90, 80, 0}, 70, {c.init, c.attack, c.decay, c.sustain, c.release});
        });
        d.on();
        ASSERT_NE(d.channel(), nullptr) << c.what;
        const auto& p = d.record().peg;
        EXPECT_EQ(p.on, c.on) << c.what;
        if (!c.on) continue;
        EXPECT_EQ(p.start, c.start) << c.what;
        EXPECT_EQ(p.level[0], c.l1) << c.what;
        EXPECT_EQ(p.level[1], c.l2) << c.what;
        EXPECT_EQ(p.level[2], c.l3) << c.what;
        EXPECT_EQ(p.releaseLevel, c.rl) << c.what;
        EXPECT_EQ(p.rate[0], 90) << c.what;
        EXPECT_EQ(p.releaseRate, 70) << c.what;
    }
}

TEST(TgEnvelopeDrivers, LfoDelaySpeedAndDepthChains) {
    EXPECT_EQ(DrvLfoSpeed(2), 6);
    EXPECT_EQ(DrvLfoSpeed(32), 100);
    EXPECT_EQ(DrvLfoSpeed(64), 200);
    EXPECT_EQ(DrvLfoSpeed(93), 1016);
    struct Case {
        const char* what;
        int speedByte, delay;
        std::vector<Cc> before;
        int lfoDelay, speed, pitch;
    } cases[] = {
        {"element values", 32, 50, {}, 50, 100, 200},
        {"vibrato delay 127 raises 50 to 447", 32, 50, {{78, 127}}, 447, 100, 200},
        {"vibrato delay 127 stops at 500", 32, 600, {{78, 127}}, 500, 100, 200},
        {"vibrato delay 0 lowers any delay to 1", 32, 50, {{78, 0}}, 1, 100, 200},
        {"speed byte 0 counts as 2", 0, 0, {}, 0, 6, 200},
        {"speed byte 94 counts as 93", 94, 0, {}, 0, 1016, 200},
        {"vibrato rate 127 raises to 1000", 32, 0, {{76, 127}}, 0, 1000, 200},
        {"vibrato rate 0 lowers to 15", 32, 0, {{76, 0}}, 0, 15, 200},
        {"vibrato depth 0 takes 400 off", 32, 0, {{77, 0}}, 0, 100, 0},
        {"vibrato depth 127 adds 400, limited", 32, 0, {{77, 127}}, 0, 100, 400},
    };
    for (const Case& c : cases) {
        Envelopes d([&](ElementBlocks& k) { nwtest::Lfo(k, 2, c.speedByte, c.delay, 200); });
        for (const Cc& x : c.before) d.cc(0, x.controller, x.value);
        d.on();
        ASSERT_NE(d.channel(), nullptr) << c.what;
        EXPECT_EQ(d.record().lfoDelay, c.lfoDelay) << c.what;
        EXPECT_EQ(d.record().lfo.speed, c.speed) << c.what;
        EXPECT_EQ(d.record().lfo.voicePitch, c.pitch) << c.what;
    }
    // On a sounding note the delay stays; the speed follows its controller.
    Envelopes d;
    d.on();
    d.cc(0, 78, 127);
    d.cc(0, 76, 127);
    EXPECT_EQ(d.record().lfoDelay, 50);
    EXPECT_EQ(d.record().lfo.speed, 1000);
}

TEST(TgEnvelopeDrivers, PortamentoGlidesFromThePreviousNote) {
    constexpr int kMonoParam = 0x05;  // multi-part parameter: 0 mono
    struct Case {
        const char* what;
        bool mono, portamento, releaseFirst;
        int first, second, time;
        int on, offset, rate;
    } cases[] = {
        {"switch off: no glide", false, false, false, 60, 72, 27, 0, 0, 127},
        {"poly, held note an octave below", false, true, false, 60, 72, 27, 1, -1200, 100},
        {"poly, held note above", false, true, false, 72, 67, 0, 1, 500, 127},
        {"poly, the previous note released: none held", false, true, true, 60, 72, 27, 0, 0, 127},
        {"mono, two octaves up from an old note", true, true, false, 48, 72, 27, 1, -2400, 100},
        {"mono, down a fifth at the slowest time", true, true, false, 67, 60, 127, 1, 700, 0},
    };
    for (const Case& c : cases) {
        Envelopes d;
        if (c.mono) d.partParam(0, kMonoParam, 0);
        d.cc(0, 65, c.portamento ? 127 : 0);
        d.cc(0, 5, c.time);
        d.on(c.first);
        if (c.releaseFirst) d.off(c.first);
        d.on(c.second);
        const CKEY_C* ch = d.channelOf(c.second);
        ASSERT_NE(ch, nullptr) << c.what;
        const auto& g = ch->drv.record()->glide;
        EXPECT_EQ(g.on, c.on) << c.what;
        if (!c.on) continue;
        EXPECT_EQ(g.offset, c.offset) << c.what;
        EXPECT_EQ(g.target, 0) << c.what;
        EXPECT_EQ(g.rate, c.rate) << c.what;
    }
    // A portamento-time change reaches a gliding note.
    Envelopes d;
    d.cc(0, 65, 127);
    d.cc(0, 5, 27);
    d.on(60);
    d.on(72);
    d.cc(0, 5, 77);
    const CKEY_C* ch = d.channelOf(72);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->drv.record()->glide.rate, 50);
}

TEST(TgEnvelopeDrivers, PortamentoControlGlidesOrSlidesFromTheNamedNote) {
    constexpr int kMonoParam = 0x05;
    struct Case {
        const char* what;
        bool mono;
        int held, named, played;
        bool sameChannel;  // a legato takeover: the held note's channel plays on
        int glideOn, offset;
        std::vector<int> sounding;  // notes that own a channel afterwards
    } cases[] = {
        {"7 up: the held channel slides", false, 60, 60, 67, true, 1, -700, {67}},
        {"11 down: still a slide", false, 71, 71, 60, true, 1, 1100, {60}},
        {"12 down: a new channel glides, the held note ends", false, 72, 72, 60, false, 1, 1200, {60}},
        {"13 up, mono: a new channel glides", true, 60, 60, 73, false, 1, -1300, {73}},
        {"a note not held: no glide, the pending note is forgotten", false, 60, 50, 64, false, 0, 0, {60, 64}},
        {"mono, a note not held: no glide although the switch is on", true, 60, 50, 64, false, 0, 0, {64}},
    };
    for (const Case& c : cases) {
        Envelopes d;
        if (c.mono) {
            d.partParam(0, kMonoParam, 0);
            d.cc(0, 65, 127);
            d.cc(0, 5, 100);
        }
        d.on(c.held, 90);
        const CKEY_C* held = d.channelOf(c.held);
        ASSERT_NE(held, nullptr) << c.what;
        d.cc(0, 84, c.named);
        auto* key = static_cast<VKEYN_C*>(d.part(0).currentKey());
        EXPECT_EQ(key->pendingPortaCount(), 1) << c.what;
        d.on(c.played, 30);
        EXPECT_EQ(key->pendingPortaCount(), 0) << c.what;
        const CKEY_C* ch = d.channelOf(c.played);
        ASSERT_NE(ch, nullptr) << c.what;
        EXPECT_EQ(ch == held, c.sameChannel) << c.what;
        EXPECT_EQ(ch->parent->note, c.played) << c.what;
        const auto& g = ch->drv.record()->glide;
        EXPECT_EQ(g.on, c.glideOn) << c.what;
        std::vector<int> sounding;
        for (int i = 0; i < AOBJ_C::kChannels; ++i)
            if (const NKEY_C* k = d.main->aobj.ckey(i).parent) sounding.push_back(k->note);
        std::sort(sounding.begin(), sounding.end());
        EXPECT_EQ(sounding, c.sounding) << c.what;
        if (!c.glideOn) continue;
        // A glide from the named note takes its velocity and the fastest rate.
        EXPECT_EQ(ch->parent->velocity, 90) << c.what;
        EXPECT_EQ(g.offset, c.offset) << c.what;
        EXPECT_EQ(g.target, 0) << c.what;
        EXPECT_EQ(g.rate, 127) << c.what;
        // The voice channel itself starts at the old pitch and arrives.
        EXPECT_NEAR(d.renderer->GetGlideOffset(ch->drv.record()), c.offset, 1) << c.what;  // in its own units
        EXPECT_EQ(ch->drv.record()->pitch - held->drv.record()->pitch, c.sameChannel ? 0 : -c.offset) << c.what;
        d.ticks(100);
        EXPECT_EQ(d.renderer->GetGlideOffset(ch->drv.record()), 0) << c.what;
    }
    // Reset All Controllers and a program change forget a pending note: the next note starts on its own.
    const std::vector<uint8_t> resetAll {0xB0, 121, 0}, program {0xC0, kProgram};
    for (const std::vector<uint8_t>& forget : {resetAll, program}) {
        Envelopes d;
        d.on(60);
        d.cc(0, 84, 60);
        d.send(forget);
        EXPECT_EQ(static_cast<VKEYN_C*>(d.part(0).currentKey())->pendingPortaCount(), 0) << int(forget[0]);
        d.on(64);
        ASSERT_NE(d.channelOf(64), nullptr) << int(forget[0]);
        EXPECT_EQ(d.channelOf(64)->drv.record()->glide.on, 0) << int(forget[0]);
    }
}

TEST(TgEnvelopeDrivers, ASlideDuringAGlideStartsFromThePitchThatSounds) {
    Envelopes d;
    d.monoFirst(48, true, 120);  // a slow glide
    const int before = d.channelOf(48)->drv.record()->pitch;
    d.on(60);
    const CKEY_C* ch = d.channelOf(60);
    ASSERT_NE(ch, nullptr);
    ASSERT_EQ(ch->drv.record()->glide.offset, -1200);
    d.ticks(20);
    const int position = d.renderer->GetGlideOffset(ch->drv.record());
    ASSERT_GT(position, -1200);
    ASSERT_LT(position, 0);
    d.cc(0, 84, 60);
    d.on(62);
    ASSERT_EQ(d.channelOf(62), ch);
    const auto& r = *ch->drv.record();
    EXPECT_EQ(r.pitch - before, 1400);
    EXPECT_EQ(r.glide.offset, position - 200);
    EXPECT_EQ(d.renderer->GetGlideOffset(&r), position - 200);
    // Its release still reaches it as the new note.
    d.off(62);
    EXPECT_EQ(d.renderer->GetStatus(&r), 2);
}

namespace {

// A filter of its own with an envelope: time 0, rates 100, 10, 80, release
// 70 (60 held), depth 64, levels 0, 2400, 1200, 600, release levels -100
// (-200 held).
void FilterEnvelope(ElementBlocks& k) {
    nwtest::OwnFilter(k, 9600, 16);
    nwtest::FilterEnvelope(k, 64, {100, 10, 80}, 70, 60, {0, 2400, 1200, 600, -100, -200});
}

}  // namespace

TEST(TgEnvelopeDrivers, FilterEnvelopeLevelsRatesAndTheirControllers) {
    struct Case {
        const char* what;
        std::vector<Cc> before;
        int rate1, rate3, releaseRate, releaseLevel;
    } cases[] = {
        {"element values", {}, 100, 80, 70, -100},
        {"attack time 127 caps rate 1 at 9", {{73, 127}}, 9, 80, 70, -100},
        {"attack time 0 raises rate 1 to 119", {{73, 0}}, 119, 80, 70, -100},
        {"decay time 127 caps rate 3 at 9", {{75, 127}}, 100, 9, 70, -100},
        {"release time 0 raises the release to 119", {{72, 0}}, 100, 80, 119, -100},
        {"sustain held: held level and rate, no adjustment", {{64, 127}, {72, 0}}, 100, 80, 60, -200},
    };
    for (const Case& c : cases) {
        Envelopes d(FilterEnvelope);
        for (const Cc& x : c.before) d.cc(0, x.controller, x.value);
        d.on();
        CKEY_C* ch = d.channel();
        ASSERT_NE(ch, nullptr) << c.what;
        const auto& f = ch->drv.record()->feg;
        EXPECT_EQ(f.on, 1) << c.what;
        EXPECT_EQ(f.start, 0) << c.what;
        EXPECT_EQ(f.level[0], 2400) << c.what;
        EXPECT_EQ(f.level[1], 1200) << c.what;
        EXPECT_EQ(f.level[2], 600) << c.what;
        EXPECT_EQ(f.rate[0], c.rate1) << c.what;
        EXPECT_EQ(f.rate[1], 10) << c.what;
        EXPECT_EQ(f.rate[2], c.rate3) << c.what;
        d.off();
        EXPECT_EQ(f.releaseRate, c.releaseRate) << c.what;
        EXPECT_EQ(f.releaseLevel, c.releaseLevel) << c.what;
    }
    // An attack time limit on the level falling after the attack does not
    // raise its rate (L2 below L1).
    Envelopes falling([](ElementBlocks& k) {
        FilterEnvelope(k);
        wr16(k.d.data() + kFegLevel1, 3000);
    });
    falling.cc(0, 73, 0);
    falling.on();
    EXPECT_EQ(falling.record().feg.rate[0], 100);
    // Without levels the envelope is off.
    Envelopes flat([](ElementBlocks& k) {
        FilterEnvelope(k);
        for (size_t i = 0; i < 4; ++i) wr16(k.d.data() + kFegLevel1 + 2 * i, 0);
    });
    flat.on();
    EXPECT_EQ(flat.record().feg.on, 0);
}

TEST(TgEnvelopeDrivers, AGlideTakesOverTheFilterEnvelopeWhereThePreviousNoteStands) {
    // Rate 1 is fast and rate 2 slow: the first note soon stands in its third segment.
    Envelopes d(FilterEnvelope);
    int level = 0;
    const VtgModEg* f = TakeOver(d, kFilterEg, 0, level);
    ASSERT_NE(f, nullptr);
    ASSERT_LT(level, 2400);
    ASSERT_GT(level, 1200);
    ExpectTakenOver(*f, level, 1200, 10);
    // The taken-over attack rate no longer follows the attack time.
    d.cc(0, 73, 127);
    EXPECT_EQ(f->rate[0], 127);
}

TEST(TgEnvelopeDrivers, AGlideFromASustainingNoteContinuesItsAmplitudeEnvelope) {
    Envelopes d([](ElementBlocks& k) {
        k.c[kAegRate1] = k.c[kAegRate2] = k.c[kAegRate3] = 127;  // at the sustain within a few ticks
    });
    CKEY_C* first = d.monoFirst();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 50 && d.renderer->GetAegPhase(first->drv.record()) + 1 != 5; ++i) d.ticks(1);
    ASSERT_EQ(d.renderer->GetAegPhase(first->drv.record()) + 1, 5);
    d.on(64);
    const CKEY_C* second = d.channelOf(64);
    ASSERT_NE(second, nullptr);
    const VtgChnl& r = *second->drv.record();
    EXPECT_EQ(r.aegAttackRate, 112);
    EXPECT_EQ(r.aegDecay1Rate, 127);
    EXPECT_EQ(r.aegDecay2Rate, 127);
    EXPECT_EQ(r.aegDecay3Rate, 0);
    EXPECT_EQ(r.aegInitLevel, 255);
    // Without a third decay every level is the previous note's sustain level.
    EXPECT_EQ(r.aegAttackLevel, 20);
    EXPECT_EQ(r.aegDecay1Level, 20);
    EXPECT_EQ(r.aegDecay2Level, 20);
    // Attack and decay changes no longer reach it; the release still does.
    d.cc(0, 73, 127);
    d.cc(0, 75, 127);
    EXPECT_EQ(r.aegAttackRate, 112);
    EXPECT_EQ(r.aegDecay1Rate, 127);
    EXPECT_EQ(r.aegDecay2Rate, 127);
    d.off(64);
    d.cc(0, 72, 127);
    EXPECT_EQ(r.aegReleaseRate, 26);
    // Without portamento the same second note starts its own envelope.
    Envelopes plain([](ElementBlocks& k) { k.c[kAegRate1] = k.c[kAegRate2] = k.c[kAegRate3] = 127; });
    plain.monoFirst(60, false);
    plain.ticks(20);
    plain.on(64);
    ASSERT_NE(plain.channelOf(64), nullptr);
    EXPECT_EQ(plain.channelOf(64)->drv.record()->aegAttackLevel, 0);
}

TEST(TgEnvelopeDrivers, AGlideTakesOverThePitchEnvelopeWhereThePreviousNoteStands) {
    auto pitchEnvelope = [](ElementBlocks& k) { nwtest::PitchEnvelope(k, 64, {127, 5, 5}, 60, {0, 1200, 600, 300}); };
    Envelopes d(pitchEnvelope);
    int level = 0;
    const VtgModEg* p = TakeOver(d, kPitchEg, 2, level);
    ASSERT_NE(p, nullptr);
    ASSERT_LT(level, 1200);
    ASSERT_GT(level, 600);
    ExpectTakenOver(*p, level, 600, 5);
    EXPECT_EQ(p->level[2], 300);
    // A plain second note starts its own envelope from its initial level.
    Envelopes plain(pitchEnvelope);
    plain.monoFirst(60, false);
    plain.ticks(5);
    plain.on(64);
    ASSERT_NE(plain.channelOf(64), nullptr);
    EXPECT_EQ(plain.channelOf(64)->drv.record()->peg.start, 0);
    EXPECT_EQ(plain.channelOf(64)->drv.record()->peg.level[0], 1200);
}

TEST(TgEnvelopeDrivers, ALegatoVoiceTakesOverTheHeldNoteInMonoPlay) {
    constexpr uint8_t kLegato = 0x02;  // voice byte 2, bit 1
    struct Case {
        const char* what;
        uint8_t hold;
        bool mono, portamento;
        bool sameChannel, glideOn;
    } cases[] = {
        {"legato voice, mono, portamento on: the held note's channel moves to 64", kLegato, true, true, true, true},
        {"without the flag: a new channel glides from 60", 0, true, true, false, true},
        {"legato voice, portamento off: a plain new note", kLegato, true, false, false, false},
        {"legato voice, poly: a new channel glides from 60", kLegato, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Envelopes d([](ElementBlocks&) {}, c.hold);
        if (c.mono) d.partParam(0, 0x05, 0);
        if (c.portamento) d.cc(0, 65, 127);
        d.cc(0, 5, 27);
        d.on(60, 90);
        const CKEY_C* held = d.channelOf(60);
        ASSERT_NE(held, nullptr);
        d.on(64, 30);
        const CKEY_C* ch = d.channelOf(64);
        ASSERT_NE(ch, nullptr);
        EXPECT_EQ(ch == held, c.sameChannel);
        EXPECT_EQ(ch->parent->note, 64);
        // A takeover, like a mono glide, keeps the held note's velocity.
        EXPECT_EQ(ch->parent->velocity, c.mono && c.portamento ? 90 : 30);
        const auto& g = ch->drv.record()->glide;
        EXPECT_EQ(g.on, c.glideOn);
        if (c.glideOn) {
            EXPECT_EQ(g.offset, -400);
            EXPECT_EQ(g.rate, 127 - 27);
        }
    }
}

TEST(TgEnvelopeDrivers, ALegatoTakeoverFromAKeyWithoutChannelsStartsTheNoteGliding) {
    // Mono high-note priority on one channel: 60 only stands in the list
    // under 72, then another part takes 72's channel. A legato note over
    // the channel-less 60 cannot take anything over: it starts on its own,
    // gliding from 60.
    Envelopes d([](ElementBlocks&) {}, 0x02);
    d.word(0x7F, 0x02, 1, 0);
    d.partParam(0, 0x05, 0);
    d.part(0).SetPrm(119, 1);
    d.cc(0, 65, 127);
    d.cc(0, 5, 27);
    d.on(72);
    d.on(60);
    ASSERT_NE(d.channelOf(72), nullptr);
    ASSERT_EQ(d.channelOf(60), nullptr);
    d.send({0xC1, kProgram});
    d.send({0x91, 50, 100});
    ASSERT_NE(d.channelOf(50), nullptr);
    ASSERT_EQ(d.channelOf(72), nullptr);
    d.on(64);
    const CKEY_C* ch = d.channelOf(64);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(d.renderer->GetStatus(ch->drv.record()), 1);
    const auto& g = ch->drv.record()->glide;
    EXPECT_EQ(g.on, 1);
    EXPECT_EQ(g.offset, -400);
    EXPECT_EQ(g.rate, 127 - 27);
}
