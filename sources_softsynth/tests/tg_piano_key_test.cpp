// The piano key on the synthetic table's piano (type 2): which element group
// each sound plays, the half-pedal sweep and its pedal noise, the per-note
// damper state, the damper level on the damper elements, the settings and
// the bank flag.
#include "sources_softsynth/keys/PianoKey.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int kFormat8 = 1, kFormat16 = 3, kFormat24 = 4, kFormat32 = 5;
enum Setting : uint8_t { kResonance = 2, kPedalNoise = 3, kKeyOffNoise = 4 };

struct Piano : nwtest::TgMidiFixture {
    Piano() { send({0xC0, 3}); }
    VKPC_C& key() { return part(0).pianoKey(); }
    void setting(Setting s, int v) {
        send({0xF0, 0x43, 0x73, 0x01, 0x50, 0x11, 0x00, s, static_cast<uint8_t>(v), 0xF7});
    }
    void on(int note, int velocity = 100) { send({0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)}); }
    void off(int note, int velocity = 64) { send({0x80, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)}); }
    void pedal(int v) { cc(0, 64, v); }
    static std::vector<const NKEY_C*> keys(const VKEY_BASE_C& k) {
        std::vector<const NKEY_C*> out;
        for (const NKEY_C* n = k.first(); n; n = n->next) out.push_back(n);
        return out;
    }
    static std::vector<int> formats(const NKEY_C* k) {
        std::vector<int> f;
        for (int i = 0; i < k->channels(); ++i)
            if (const CKEY_C* c = k->channel(i)) f.push_back(c->drv.record() ? c->drv.record()->wave.format : -1);
        return f;
    }
    const NKEY_C* keyOn(const VKEY_BASE_C& k, int note) {
        for (const NKEY_C* n : keys(k))
            if (n->note == note) return n;
        return nullptr;
    }
};

}  // namespace

TEST(TgPianoKey, EachSoundPlaysOnlyItsOwnElementGroup) {
    enum List { kMain, kResonanceKey, kKeyOffKey };
    struct Case {
        const char* what;
        std::function<void(Piano&)> act;
        List list;
        int note;
        std::vector<int> formats;
    };
    const Case cases[] = {
        {"a note sounds its string alone", [](Piano& p) { p.on(60); }, kMain, 60, {kFormat16}},
        {"a pedal press plays the pedal noise on note 0",
         [](Piano& p) {
             p.setting(kPedalNoise, 64);
             p.pedal(127);
         },
         kMain, 0, {kFormat24}},
        {"a release soon after the strike plays the short key-off noise",
         [](Piano& p) {
             p.setting(kKeyOffNoise, 64);
             p.on(60);
             p.ticks(3);
             p.off(60);
         },
         kKeyOffKey, 60, {kFormat32}},
        {"a later release plays the key-off noise",
         [](Piano& p) {
             p.setting(kKeyOffNoise, 64);
             p.on(60);
             p.ticks(12);
             p.off(60);
         },
         kKeyOffKey, 60, {kFormat16}},
        {"a held octave above resonates with the new note",
         [](Piano& p) {
             p.setting(kResonance, 64);
             p.on(72);
             p.on(60);
         },
         kResonanceKey, 72, {kFormat8}},
        {"a held twelfth below resonates too",
         [](Piano& p) {
             p.setting(kResonance, 64);
             p.on(41);
             p.on(60);
         },
         kResonanceKey, 41, {kFormat8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Piano p;
        ASSERT_EQ(p.part(0).currentKey(), &p.key());
        c.act(p);
        const VKEY_BASE_C& list = c.list == kMain ? static_cast<const VKEY_BASE_C&>(p.key())
                                  : c.list == kResonanceKey ? static_cast<const VKEY_BASE_C&>(p.key().resonanceKey())
                                                            : p.key().keyOffKey();
        const NKEY_C* k = p.keyOn(list, c.note);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(Piano::formats(k), c.formats);
    }
    // Without the settings nothing but the strings sounds, and a second
    // interval (no entry in the resonance tables) stays silent.
    Piano q;
    q.on(62);
    q.pedal(127);
    q.on(60);
    q.ticks(3);
    q.off(60);
    EXPECT_EQ(Piano::keys(q.key()).size(), 2u);
    EXPECT_EQ(q.keyOn(q.key(), 0), nullptr);
    EXPECT_TRUE(Piano::keys(q.key().keyOffKey()).empty());
    q.setting(kResonance, 64);
    q.pedal(0);
    q.on(64);
    EXPECT_TRUE(Piano::keys(q.key().resonanceKey()).empty());
}

TEST(TgPianoKey, KeyOffNoisesEndOnTheirSecondTickAndResonanceFollowsItsSource) {
    Piano p;
    p.setting(kKeyOffNoise, 64);
    p.setting(kResonance, 64);
    p.on(72);
    p.on(60);
    const NKEY_C* res = p.keyOn(p.key().resonanceKey(), 72);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->sources[0], 72);
    EXPECT_EQ(res->sources[1], 255);
    p.off(60);
    const NKEY_C* noise = p.keyOn(p.key().keyOffKey(), 60);
    ASSERT_NE(noise, nullptr);
    p.ticks(1);
    EXPECT_FALSE(noise->state & NKEY_C::kReleased);
    p.ticks(1);
    EXPECT_TRUE(noise->state & NKEY_C::kReleased);
    EXPECT_FALSE(res->state & NKEY_C::kReleased);
    p.off(72);  // the resonance's only source ends it
    EXPECT_TRUE(res->state & NKEY_C::kReleased);
}

TEST(TgPianoKey, AHalfPedalSweepPlaysThePedalNoiseAtItsElapsedTicks) {
    struct Case {
        const char* what;
        int ticks;     // between the press to 50 and the rise to 110
        int velocity;  // of the pedal noise, -1 none
    };
    const Case cases[] = {
        {"at once", 0, 127},       {"after 1 tick", 1, 120},   {"after 5", 5, 88},
        {"after 14", 14, 16},      {"after 15", 15, 8},        {"after 30", 30, 8},
        // The timer ends a sweep older than 30 ticks; the pedal at 50 plays
        // nothing then, and the rise is a fresh press.
        {"after 40", 40, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Piano p;
        p.setting(kPedalNoise, 64);
        p.pedal(0);
        p.pedal(50);
        EXPECT_TRUE(p.key().halfPedal());
        p.ticks(c.ticks);
        EXPECT_EQ(p.keyOn(p.key(), 0), nullptr);  // the sweep waits
        p.pedal(110);
        EXPECT_FALSE(p.key().halfPedal());
        const NKEY_C* noise = p.keyOn(p.key(), 0);
        ASSERT_NE(noise, nullptr);
        EXPECT_EQ(noise->velocity, c.velocity);
        EXPECT_EQ(noise->sustainAtKeyOn, 110);
        EXPECT_TRUE(p.key().flags & 0x40);  // the applied value holds the dampers up
    }
    // A sweep that falls back to 20 or below ends without a noise; the pedal
    // noise setting off plays none at all.
    Piano back;
    back.setting(kPedalNoise, 64);
    back.pedal(50);
    back.pedal(15);
    EXPECT_FALSE(back.key().halfPedal());
    EXPECT_EQ(back.keyOn(back.key(), 0), nullptr);
    Piano silent;
    silent.pedal(127);
    EXPECT_EQ(silent.keyOn(silent.key(), 0), nullptr);
    // The pedal up releases the pedal noise and plays the key-off noise for note 0.
    Piano up;
    up.setting(kPedalNoise, 64);
    up.setting(kKeyOffNoise, 64);
    up.pedal(127);
    const NKEY_C* noise = up.keyOn(up.key(), 0);
    ASSERT_NE(noise, nullptr);
    up.ticks(12);
    up.pedal(0);
    EXPECT_TRUE(noise->state & NKEY_C::kReleased);
    EXPECT_NE(up.keyOn(up.key().keyOffKey(), 0), nullptr);
}

TEST(TgPianoKey, TheDamperStateFollowsTheKeysThePedalAndTheTimer) {
    struct Case {
        const char* what;
        std::function<void(Piano&)> act;
        int damper;
    };
    const Case cases[] = {
        {"a held key lifts its damper", [](Piano& p) { p.on(60); }, 127},
        {"a soft release leaves the damper part way", [](Piano& p) { p.on(60); p.off(60, 0); }, 90},
        {"a half-fast release", [](Piano& p) { p.on(60); p.off(60, 48); }, 45},
        {"a fast release drops it to the pedal", [](Piano& p) { p.on(60); p.off(60, 127); }, 0},
        {"the pedal holds a released string", [](Piano& p) { p.on(60); p.pedal(100); p.off(60, 127); }, 100},
        {"the key-held value is not lowered below the pedal",
         [](Piano& p) {
             p.on(60);
             p.pedal(30);
             p.off(60, 0);
         },
         90},
        {"every 20 ticks a released damper falls by 45", [](Piano& p) { p.on(60); p.off(60, 0); p.ticks(20); }, 45},
        {"and at the second to nothing", [](Piano& p) { p.on(60); p.off(60, 0); p.ticks(40); }, 0},
        {"sostenuto holds the dampers of the keys down",
         [](Piano& p) {
             p.on(60);
             p.cc(0, 66, 127);
             p.off(60, 127);
         },
         127},
        {"sostenuto up lets them fall",
         [](Piano& p) {
             p.on(60);
             p.cc(0, 66, 127);
             p.off(60, 127);
             p.cc(0, 66, 0);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Piano p;
        c.act(p);
        EXPECT_EQ(p.key().entry(60).damper, c.damper);
        EXPECT_EQ(p.key().entry(61).damper, p.part(0).GetPrm(136));  // untouched notes follow the pedal
    }
    // A change of a note's damper state reaches its channels as notice 18.
    Piano n;
    n.on(60);
    n.clearRecords();
    n.off(60, 0);
    bool seen = false;
    for (const auto& item : n.notices[0].items) seen |= item.kind == 18 && item.note == 60;
    EXPECT_TRUE(seen);
}

TEST(TgPianoKey, TheDamperLevelMovesTheDamperElementsByTheRecordsDivisors) {
    Piano p;
    p.on(60);
    const NKEY_C* k = p.keyOn(p.key(), 60);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->damperLevel, 0);
    p.ticks(8);
    // Sustain row 127 / 4 = 31 and age row 20 - 8 / 4 = 18, each twice.
    EXPECT_EQ(p.key().DamperLevel(127, 8), 98);
    EXPECT_EQ(p.key().DamperLevel(127, 2000), 62);  // age index 127: the row's 0
    p.pedal(127);
    EXPECT_EQ(k->damperLevel, 98);
    EXPECT_EQ(k->sustainAtKeyOn, 127);
    // Rising by a quarter of the distance each tick (divisor 4, at least 1).
    const int rise[] = {24, 42, 56, 66, 74, 80};
    for (int expected : rise) {
        p.ticks(1);
        EXPECT_EQ(k->damperCurrent, expected);
        EXPECT_EQ(k->channel(0)->levelOffset, expected);
    }
    // Pedal up corrects the level by 100 x 2 - 254 = -54; it falls by halves.
    p.pedal(0);
    EXPECT_EQ(k->damperLevel, 44);
    p.ticks(1);
    EXPECT_EQ(k->damperCurrent, 80 + (44 - 80) / 2);
    // A note struck with the pedal down starts at its level.
    p.pedal(127);
    p.on(64);
    const NKEY_C* held = p.keyOn(p.key(), 64);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->damperCurrent, p.key().DamperLevel(127, 0));
    EXPECT_EQ(held->channel(0)->levelOffset, p.key().DamperLevel(127, 0));
}

TEST(TgPianoKey, SettingsTurnIntoLevelsOrOff) {
    struct Case {
        Setting setting;
        int value, level;
    };
    const Case cases[] = {
        {kResonance, 0, VKPC_C::kOff}, {kResonance, 64, 0},    {kResonance, 100, -16}, {kResonance, 1, 126},
        {kPedalNoise, 0, VKPC_C::kOff}, {kPedalNoise, 127, -16}, {kKeyOffNoise, 100, -32}, {kKeyOffNoise, 10, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.setting) << " " << c.value);
        Piano p;
        p.setting(c.setting, c.value);
        const int got = c.setting == kResonance    ? p.key().resonanceSetting()
                        : c.setting == kPedalNoise ? p.key().pedalNoise()
                                                   : p.key().keyOffNoise();
        EXPECT_EQ(got, c.level);
    }
}

TEST(TgPianoKey, TheBankFlagMarksBankMsb108) {
    const std::pair<int, int> cases[] = {{0, 0}, {108, 0x80}, {107, 0}};
    for (auto [msb, flag] : cases) {
        Piano p;
        p.cc(0, 0, msb);
        p.send({0xC0, 3});
        ASSERT_EQ(p.part(0).currentKeyIndex(), 2) << msb;  // the piano key
        EXPECT_EQ(p.key().bankFlag(), flag) << msb;
    }
}
