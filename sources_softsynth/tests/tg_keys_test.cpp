// Voice keys, note keys, channel keys and voice assignment on the synthetic
// table: stealing order, the polyphony counts, scoring thresholds, the pool
// size, note shift, mono priority and the sustain hold.
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr int kVolume = 0x0B, kMono = 0x05;

struct Keys : nwtest::TgMidiFixture {
    AOBJ_C& aobj() { return main->aobj; }
    int poly() { return read(0x78, 4, 0, 0); }
    void on(int ch, int note, int velocity = 100) {
        send({static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
    }
    void off(int ch, int note, int velocity = 64) {
        send({static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
    }
    // The notes that own a channel key, as a set.
    std::set<int> soundingNotes() {
        std::set<int> s;
        for (int i = 0; i < AOBJ_C::kChannels; ++i)
            if (const NKEY_C* k = aobj().ckey(i).parent) s.insert(k->note);
        return s;
    }
    const NKEY_C* keyOf(int note) {
        for (int i = 0; i < AOBJ_C::kChannels; ++i)
            if (const NKEY_C* k = aobj().ckey(i).parent; k && k->note == note) return k;
        return nullptr;
    }
};

std::set<int> range(int a, int b) {
    std::set<int> s;
    for (int i = a; i <= b; ++i) s.insert(i);
    return s;
}

}  // namespace

TEST(TgKeys, FortyNotesInOneTickKeepTheNewestThirtyTwo) {
    Keys k;
    k.send({0xC0, 0});  // one channel a note
    for (int n = 1; n <= 40; ++n) k.on(0, n);
    // Equal scores: every steal takes the oldest channel.
    EXPECT_EQ(k.soundingNotes(), range(9, 40));
    EXPECT_EQ(k.poly(), 32);
    EXPECT_EQ(k.read(0x78, 5, 0, 0), 32);
    KeyNote held[64];
    EXPECT_EQ(k.part(0).currentKey()->HoldNotes(held, 64), 32);
    EXPECT_EQ(held[0].note, 40);  // most recent first
    // Released notes end, the count falls, the peak stays until cleared.
    k.cc(0, 123, 0);
    k.ticks(120);
    EXPECT_EQ(k.poly(), 0);
    EXPECT_TRUE(k.soundingNotes().empty());
    EXPECT_EQ(k.read(0x78, 5, 0, 0), 32);
    k.word(0x78, 6, 0, 0);
    EXPECT_EQ(k.read(0x78, 5, 0, 0), 0);
}

TEST(TgKeys, AStereoNoteTakesTheReleasedChannelsWithTheHighestScores) {
    Keys k;
    // Three parts, quieter each: a released channel of a quieter part scores higher.
    const int volume[3] = {127, 60, 30};
    const int first[3] = {1, 12, 23}, last[3] = {11, 22, 32};
    for (int p = 0; p < 3; ++p) {
        k.send({static_cast<uint8_t>(0xC0 | p), 0});
        k.partParam(p, kVolume, volume[p]);
        for (int n = first[p]; n <= last[p]; ++n) k.on(p, n);
    }
    ASSERT_EQ(k.poly(), 32);
    k.ticks(3);  // every note sounds
    k.off(0, 3);
    k.off(1, 15);
    k.off(2, 25);
    k.ticks(10);  // one scoring pass
    k.send({0xC3, 2});
    k.on(3, 100);  // a stereo pair: two channels
    std::set<int> expect = range(1, 32);
    expect.erase(15);
    expect.erase(25);
    expect.insert(100);
    EXPECT_EQ(k.soundingNotes(), expect);
    // With no released channel left, the highest score of any note goes next.
    k.on(3, 101);
    EXPECT_EQ(k.soundingNotes().count(101), 1u);
    EXPECT_EQ(k.soundingNotes().count(23), 0u);
}

TEST(TgKeys, CullThresholdFollowsTheLoad) {
    struct Case {
        int parts, perPart, libIndex, threshold;
    } cases[] = {{1, 32, 64, 242}, {2, 10, 80, 234}, {1, 1, 2, 254}, {4, 8, 256, 121}};
    for (const Case& c : cases) {
        Keys k;
        for (int p = 0; p < c.parts; ++p) {
            k.send({static_cast<uint8_t>(0xC0 | p), 0});
            for (int n = 0; n < c.perPart; ++n) k.on(p, 40 + n);
        }
        EXPECT_EQ(k.aobj().GetLibIndex(), c.libIndex) << c.parts << " x " << c.perPart;
        EXPECT_EQ(CullThreshold(k.aobj().GetLibIndex()), c.threshold) << c.parts << " x " << c.perPart;
    }
    // The curve never rises.
    for (int i = 1; i <= 256; ++i) EXPECT_LE(CullThreshold(i), CullThreshold(i - 1)) << i;
}

TEST(TgKeys, MaxPolyBelowAVoicesChannelsNeitherHangsNorSounds) {
    Keys k;
    k.word(0x7F, 0x02, 1, 0);
    EXPECT_EQ(k.aobj().poolSize(), 1);
    k.send({0xC0, 2});  // stereo: needs two channels
    k.on(0, 60);
    EXPECT_EQ(k.poly(), 0);
    EXPECT_TRUE(k.soundingNotes().empty());
    EXPECT_FALSE(k.part(0).currentKey()->HasNotes());
    k.send({0xC0, 0});
    k.on(0, 61);
    EXPECT_EQ(k.soundingNotes(), std::set<int> {61});
    k.on(0, 62);  // one channel: the new note takes it
    EXPECT_EQ(k.soundingNotes(), std::set<int> {62});
    // Back to 32; values above it or outside 1-128 change nothing.
    k.word(0x7F, 0x02, 32, 0);
    EXPECT_EQ(k.aobj().poolSize(), 32);
    k.word(0x7F, 0x02, 64, 0);
    EXPECT_EQ(k.aobj().poolSize(), 32);
}

TEST(TgKeys, NoteShiftFoldsByOctaves) {
    struct Case {
        int shift, note, plays;
    } cases[] = {{64 - 24, 10, 10}, {64 - 24, 30, 6}, {64 + 24, 120, 120}, {64, 60, 60}, {64 + 5, 0, 5}};
    for (const Case& c : cases) {
        Keys k;
        k.send({0xC0, 0});
        k.part(0).SetPrm(18, c.shift);
        k.on(0, c.note);
        const NKEY_C* key = k.keyOf(c.note);
        ASSERT_NE(key, nullptr) << c.note;
        EXPECT_EQ(key->shiftedNote, c.plays) << "shift " << c.shift - 64 << " note " << c.note;
        EXPECT_EQ(k.aobj().ckey(0).pitchNote, c.plays);
    }
}

TEST(TgKeys, MonoHighNotePriorityReplaysTheLowerNoteWithTheReleaseVelocity) {
    Keys k;
    k.send({0xC0, 0});
    k.partParam(0, kMono, 0);
    k.part(0).SetPrm(119, 1);
    k.on(0, 72, 100);
    k.on(0, 60, 80);  // lower: it only waits
    EXPECT_EQ(k.soundingNotes(), std::set<int> {72});
    k.off(0, 72, 90);
    EXPECT_EQ(k.soundingNotes(), std::set<int> {60});
    ASSERT_NE(k.keyOf(60), nullptr);
    EXPECT_EQ(k.keyOf(60)->velocity, 90);
    EXPECT_EQ(k.poly(), 1);
}

TEST(TgKeys, SustainHoldsReleasedNotesUntilThePedalLifts) {
    Keys k;
    k.send({0xC0, 0});
    k.cc(0, 64, 127);
    k.on(0, 60);
    k.off(0, 60);
    k.ticks(100);
    EXPECT_EQ(k.soundingNotes(), std::set<int> {60});
    EXPECT_EQ(k.aobj().ckey(0).flags & CKEY_C::kKeyOff, 0);
    k.cc(0, 64, 0);
    k.ticks(1);
    EXPECT_NE(k.aobj().ckey(0).flags & CKEY_C::kKeyOff, 0);
    k.ticks(120);
    EXPECT_TRUE(k.soundingNotes().empty());
    // Sostenuto holds a note held when it went down, and only that.
    k.on(0, 62);
    k.cc(0, 66, 127);
    k.on(0, 64);
    k.off(0, 62);
    k.off(0, 64);
    k.ticks(100);
    EXPECT_EQ(k.soundingNotes(), std::set<int> {62});
    k.cc(0, 66, 0);
    k.ticks(120);
    EXPECT_TRUE(k.soundingNotes().empty());
    // A voice the pedal does not hold ends at its key-off.
    k.part(0).currentKey()->flags &= static_cast<uint8_t>(~0x20);
    k.cc(0, 64, 127);
    k.on(0, 65);
    ASSERT_NE(k.keyOf(65), nullptr);
    const CKEY_C* ch = k.keyOf(65)->channel(0);
    ASSERT_NE(ch, nullptr);
    k.off(0, 65);
    EXPECT_NE(ch->flags & CKEY_C::kKeyOff, 0);
}

TEST(TgKeys, KeyPitchFollowsTheCentreByItsPercentage) {
    struct Case {
        int centre, follow, note, pitch, hundredths, share;
    } cases[] = {
        {60, 0, 70, 70, 0, 0},  {60, 2, 70, 62, 0, 0},  {60, 2, 50, 58, 0, 0},  {60, 2, 61, 60, 20, 0},
        {60, 2, 59, 59, 80, 0}, {60, 1, 61, 60, 50, 0}, {60, 4, 40, 59, 0, 0},  {60, 3, 55, 59, 50, 0},
        {60, 5, 10, 60, 0, 0},  {-2, 0, 130, 127, 0, 0},
        // Bit 3: byte 9's share, any percentage up to 200.
        {60, 8, 72, 63, 60, 30}, {60, 8, 48, 56, 40, 30}, {47, 8, 83, 65, 0, 50}, {60, 8, 90, 60, 0, 0},
        {60, 8, 61, 61, 55, 155}, {60, 8, 100, 127, 0, 200}, {60, 8, 72, 62, 40, 20},
    };
    for (const Case& c : cases) {
        uint8_t range[16] = {};
        range[7] = static_cast<uint8_t>(c.centre);
        range[8] = static_cast<uint8_t>(c.follow);
        range[9] = static_cast<uint8_t>(c.share);
        uint8_t pitch = 0, hundredths = 0;
        KeyPitch(range, c.note, &pitch, &hundredths);
        EXPECT_EQ(pitch, c.pitch) << "centre " << c.centre << " follow " << c.follow << " note " << c.note;
        EXPECT_EQ(hundredths, c.hundredths) << "centre " << c.centre << " follow " << c.follow << " note " << c.note;
    }
}

TEST(TgKeys, DrumNotesPlayOnlyWhereTheKitHasThem) {
    Keys k;
    k.on(9, 42);
    k.on(9, 36);
    EXPECT_EQ(k.soundingNotes(), (std::set<int> {36, 42}));
    k.on(9, 42);  // the same note again replaces the first
    EXPECT_EQ(k.soundingNotes(), (std::set<int> {36, 42}));
    EXPECT_EQ(k.poly(), 2);
    k.on(9, 50);  // no such drum in the kit: nothing
    EXPECT_EQ(k.poly(), 2);
}
