/*
 * Sends four-byte parameter words to the main object and checks where each one lands. The
 * fixture's taps record what the parts, the part groups and the host receive; the tests search
 * those records, count them or expect them empty. Records pile up until clearRecords, so a test
 * clears them before an emptiness check or an index that must reflect just the latest words.
 * Reads, the host's callback and the timer list driven by TgTick are tested the same way, from
 * outside.
 */
#include "sources_softsynth/tests/support/PartTaps.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <gtest/gtest.h>

#include <memory>

using nwtest::TgMainFixture;

namespace {
// Looks for an exact match anywhere in the part's record, so extra calls and their order go
// unnoticed. Tests that care about those check the record's size or emptiness as well.
bool hasCall(const PART_C& p, int family, int number, int value) {
    for (const PartMsgCall& c : nwtest::Calls(p))
        if (c.family == family && c.number == number && c.value == value) return true;
    return false;
}
}  // namespace

TEST(TgMain, WordsBeforeReadyOrOfAnotherSizeChangeNothing) {
    UTG_C fresh;
    const uint8_t w[4] = {0x08, 0x01, 0x05, 0x00};
    fresh.SetTgParameter(w, 4);
    EXPECT_TRUE(nwtest::Calls(fresh.parts[0]).empty());
    EXPECT_EQ(fresh.GetTgParameter(w), 255);

    // Each message in a heap block of exactly its size, so that a read past
    // its end lands in AddressSanitizer's guard zone.
    const auto exact = [&w](int size) {
        // A size of 0 still yields a non-null pointer, so that case differs from the nullptr one
        // below.
        auto bytes = std::make_unique<uint8_t[]>(std::size_t(size));
        for (int i = 0; i < size; ++i) bytes[i] = i < 4 ? w[i] : 0;
        return bytes;
    };
    TgMainFixture f;
    for (int size : {0, 1, 2, 3}) f.main->SetTgParameter(exact(size).get(), size);  // too short: nothing is read
    f.main->SetTgParameter(nullptr, 4);
    f.main->SetTgParameter(exact(8).get(), 8);  // formed and lock-checked, but not applied
    EXPECT_TRUE(nwtest::Calls(f.main->parts[0]).empty());
    EXPECT_TRUE(f.host.calls.empty());
    // The same four bytes that were refused at other sizes now take effect, which ties the earlier
    // silence to the size. The second byte arrives as the number, the third as the value, and the
    // last picks the part.
    f.main->SetTgParameter(w, 4);
    EXPECT_TRUE(hasCall(f.main->parts[0], 4, 1, 5));
    ASSERT_FALSE(f.host.calls.empty());
    EXPECT_EQ(uint32_t(f.host.calls.back().a), 0x08010500u);  // most significant byte first
}

TEST(TgMain, LockDropsWordsUntilTheUnlockWord) {
    TgMainFixture f;
    f.word(0x7F, 0x00, 0x01, 0x00);
    EXPECT_EQ(f.main->controlFlags() & 0x80, 0x80);
    // Without this, calls recorded before the lock could fail the emptiness checks below. The host
    // check after the unlock covers both the dropped word and the unlock word.
    f.clearRecords();
    f.word(0x08, 0x01, 0x00, 0x00);
    EXPECT_TRUE(nwtest::Calls(f.main->parts[0]).empty());
    f.word(0x7F, 0x00, 0x00, 0x33);  // unlocks, and is itself not applied
    EXPECT_EQ(f.main->controlFlags() & 0x80, 0);
    EXPECT_TRUE(f.host.calls.empty());
    f.word(0x08, 0x01, 0x00, 0x00);
    EXPECT_TRUE(hasCall(f.main->parts[0], 4, 1, 0));
}

TEST(TgMain, NoteOnBlockKeepsNoteOffs) {
    TgMainFixture f;
    f.word(0x7F, 0x01, 0x01, 0x00);
    // Velocity 0 makes a note-on a release, so it passes the block. Velocity 1, the smallest real
    // note-on, is stopped, leaving one call for note 60.
    f.word(0x90, 60, 0, 3);
    f.word(0x90, 61, 1, 3);
    ASSERT_EQ(nwtest::Calls(f.main->parts[3]).size(), 1u);
    EXPECT_EQ(nwtest::Calls(f.main->parts[3])[0].number, 0x90);
    EXPECT_EQ(nwtest::Calls(f.main->parts[3])[0].value, 60);
}

TEST(TgMain, ChannelRoutingFollowsReceiveChannels) {
    TgMainFixture f;
    f.word(0xB3, 7, 100, 3);  // receive mode clear: part 3 only
    EXPECT_TRUE(hasCall(f.main->parts[3], 1, 7, 100));
    f.clearRecords();
    f.word(0x08, 4, 3, 5);  // part 5 now receives channel 3
    f.word(0x08, 4, 9, 3);  // and part 3 channel 9
    // The two routing words are themselves part parameters and get recorded, so part 3 would not
    // look empty without this.
    f.clearRecords();
    f.word(0xC3, 0, 12, 3);
    EXPECT_TRUE(hasCall(f.main->parts[5], 0, 0xC3, 12));
    EXPECT_TRUE(nwtest::Calls(f.main->parts[3]).empty());
    // Group 1's single part and the A/D part.
    f.word(0xB0, 10, 20, 64);
    EXPECT_TRUE(hasCall(f.main->parts[16], 1, 10, 20));
    f.word(0xB0, 11, 21, 0xE0);
    ASSERT_EQ(nwtest::Calls(f.main->adPart).size(), 1u);
    EXPECT_EQ(nwtest::Calls(f.main->adPart)[0].number, 11);
    f.word(0x90, 60, 100, 0xE0);  // the A/D part takes no notes
    // Still the one control change from above: the record was not cleared, so an unchanged count
    // means the note was dropped.
    EXPECT_EQ(nwtest::Calls(f.main->adPart).size(), 1u);
}

TEST(TgMain, Gm2BlockHandsMultiPartParameters) {
    TgMainFixture f;
    struct Case {
        uint8_t b1, b2;
        int number, value;
    };
    // Both the number and the value are translated per parameter: b1 0x13 becomes number 80 and
    // 0x14 becomes 81, yet the same 200 arrives as 127 for the first and 100 for the second.
    for (Case c : {Case {0x13, 0xC8, 0x50, 127}, Case {0x14, 0xC8, 81, 100}, Case {21, 255, 82, 126},
                   Case {53, 40, 102, 16}, Case {130, 70, 67, 70}, Case {16, 5, 77, 5}}) {
        // Keeps a match from being satisfied by an earlier case's call.
        f.clearRecords();
        f.word(0x72, c.b1, c.b2, 0x00);
        EXPECT_TRUE(hasCall(f.main->parts[0], 4, c.number, c.value)) << int(c.b1);
    }
    f.clearRecords();
    f.word(0x72, 63, 40, 0);  // not an assignable controller: nothing
    EXPECT_TRUE(nwtest::Calls(f.main->parts[0]).empty());
    f.word(0x72, 63, 16, 0);
    EXPECT_TRUE(hasCall(f.main->parts[0], 4, 96, 16));
    // An accepted controller source also causes exactly one reset on the part, besides the
    // parameter call.
    ASSERT_EQ(nwtest::Resets(f.main->parts[0]).size(), 1u);
    EXPECT_EQ(nwtest::Resets(f.main->parts[0])[0].family, 100);
}

TEST(TgMain, SystemBlocksAndReads) {
    TgMainFixture f;
    f.word(0x00, 0x04, 100, 0x40);  // group 1 only
    EXPECT_TRUE(nwtest::SystemWords(f.main->groups[0]).empty());
    EXPECT_EQ(nwtest::SystemWords(f.main->groups[1]).size(), 1u);
    f.word(0x00, 0x01, 7, 0xC0);  // b1 0-3 reach both groups whatever the selector
    EXPECT_EQ(nwtest::SystemWords(f.main->groups[0]).size(), 1u);
    f.word(0x00, 0x05, 1, 0x80);  // group 2 names none
    // The count stays at 1 from the previous word, since nothing was cleared in between.
    EXPECT_EQ(nwtest::SystemWords(f.main->groups[0]).size(), 1u);
    EXPECT_EQ(f.read(0x00, 0x04, 0, 0x40), 100);
    EXPECT_EQ(f.read(0x00, 0x04, 0, 0xFF), 255);
    // Selector 0x40 is group 1's first part, so 0 here is a stored value, while 255 is the answer
    // for a read that names nothing.
    EXPECT_EQ(f.read(0x08, 0x01, 0, 0x40), 0);
    EXPECT_EQ(f.read(0x08, 0x01, 0, 0x7F), 255);  // no such part
    EXPECT_EQ(f.read(0x99, 0, 0, 0), 255);
    f.word(0x78, 16, 0, 0);  // all sound off to every part
    for (const PART_C& p : f.main->parts) EXPECT_TRUE(hasCall(p, 1, 0x78, 0));
    f.clearRecords();
    f.word(0x02, 1, 0x5B, 0xE0);
    ASSERT_FALSE(f.host.calls.empty());
    // The connection must be the first host call this word causes, and it carries the part number
    // 0xE0.
    EXPECT_EQ(f.host.calls[0].what, 'c');
    EXPECT_EQ(f.host.calls[0].a, 0xE0);
    f.word(0x7A, 1, 2, 3);  // no operation for the voice library blocks
    f.word(0x7B, 1, 2, 3);
    // The records were last cleared before the effect word, so this also shows that connecting the
    // A/D part sends nothing to the ordinary parts.
    for (const PART_C& p : f.main->parts) EXPECT_TRUE(nwtest::Calls(p).empty());
}

TEST(TgMain, EffectPartQueryReportsControllerSources) {
    TgMainFixture f;
    f.main->parts[2].ctrl.CtrlSrc(3, 90, 255);
    f.main->parts[2].ctrl.CtrlSrc(0, -100, 255);
    int16_t out[5] = {};
    ASSERT_TRUE(f.host.callback);
    // The answer's order is not the source numbering: source 3 comes back in slot 0 and source 0
    // in slot 1, with its sign kept.
    EXPECT_TRUE(f.host.callback(2, out));
    EXPECT_EQ(out[0], 90);
    EXPECT_EQ(out[1], -100);
    EXPECT_FALSE(f.host.callback(0x30, out));
}

namespace {
// Logs the tick at which its timer fires. The tick pointer refers to the test's own counter and
// must be set before the first firing, because fire reads through it.
struct TimerProbe {
    TgTimerNode node;
    std::vector<int> fired;
    int* tick = nullptr;
    bool stopSelf = false;
    static void fire(void* u) {
        auto* p = static_cast<TimerProbe*>(u);
        p->fired.push_back(*p->tick);
        // Unlinks the node while the timer list is being walked, so the walk must not depend on
        // this node after the callback returns.
        if (p->stopSelf) TimerStop(&p->node);
    }
};
}  // namespace

TEST(TgMain, TimersFireOnTheirPeriodAndMayStopThemselves) {
    TgMainFixture f;
    int tick = 0;
    TimerProbe every10, once, self, after;
    for (TimerProbe* p : {&every10, &once, &self, &after}) {
        p->tick = &tick;
        TimerInit(&p->node, f.main->timerList());
    }
    TimerStart(&every10.node, &TimerProbe::fire, &every10, 10);
    // With a last argument of 0 the timer fires once, at tick 3, and is then unlinked.
    TimerSet(&once.node, &TimerProbe::fire, &once, 3, 0);
    self.stopSelf = true;
    TimerStart(&self.node, &TimerProbe::fire, &self, 2);
    TimerStart(&after.node, &TimerProbe::fire, &after, 1);
    TimerSet(&after.node, &TimerProbe::fire, &after, 0, 127);  // period 0 does nothing
    // The counter is advanced before each TgTick, so a timer of period 10 logs 10, 20 and 30. The
    // loop leaves tick at 36.
    for (tick = 1; tick <= 35; ++tick) f.main->TgTick();
    EXPECT_EQ(every10.fired, (std::vector<int> {10, 20, 30}));
    EXPECT_EQ(once.fired, (std::vector<int> {3}));
    EXPECT_EQ(once.node.linked, 0);
    EXPECT_EQ(self.fired, (std::vector<int> {2}));
    EXPECT_EQ(after.fired.size(), 35u);  // the node after the self-stopping one keeps running
    TimerStop(&self.node);               // stopping an unlinked node does nothing
    TimerStop(&every10.node);
    // Runs ticks 36 to 45, which include 40, where the stopped timer would have fired a fourth
    // time.
    for (; tick <= 45; ++tick) f.main->TgTick();
    EXPECT_EQ(every10.fired.size(), 3u);
}

