// Voice stealing policies on candidate lists.
#include "sources_softsynth/renderer/StealPolicy.h"

#include <gtest/gtest.h>

namespace {

using namespace ksyn::spcm::svtg;

TEST(StealPolicy, EachEntryTakesItsOldestCandidate) {
    // age, flags, note key state, part, note, range value
    const StealCandidate pool[] = {
        {10, 0x00, 0x00, 0, 40, 10},  // 0 sounding
        {50, 0x00, 0x00, 1, 30, 70},  // 1 oldest, lowest note of part 1, upper range
        {30, 0x80, 0x00, 2, 60, 20},  // 2 released by flags
        {40, 0x88, 0xC0, 3, 62, 20},  // 3 damper-held, but its note key is released
        {45, 0x88, 0x00, 4, 64, 20},  // 4 damper-held: not released
        {50, 0x00, 0x00, 5, 50, 30},  // 5 as old as 1: the first found wins
    };
    StealContext ctx;
    ctx.lowestNote[1] = 30;
    ctx.lowestNote[3] = 62;
    struct Case {
        int policy;
        uint8_t newNote;
        int expected;
    } cases[] = {
        {0, 0x10, 1},  {1, 0x10, 1},  {4, 0x10, 1},                   // oldest sounding
        {2, 0x80, 5},  {2, 0xC0, 1},                                   // in the key range [0, 64) / [64, limit)
        {8, 0x10, 3},  {13, 0x10, 3},                                  // oldest released
        {10, 0x10, -1}, {11, 0x10, -1}, {14, 0x10, -1}, {15, 0x10, -1},  // none
        {16, 0x10, 5},                                                 // not holding the part's lowest note
        {18, 0xC0, -1},                                                // ... in [64, limit): only 1, which holds it
        {24, 0x10, 2},                                                 // released, not lowest (3 holds 62)
        {26, 0x80, 2},
    };
    for (const Case& c : cases) {
        ctx.newNoteByte = c.newNote;
        EXPECT_EQ(StealPolicy(c.policy, pool, 6, ctx), c.expected) << "policy " << c.policy;
    }
}

TEST(StealPolicy, NoCandidateOfAgeZeroIsEverTaken) {
    const StealCandidate young[] = {{0, 0x80, 0xC0, 0, 1, 1}, {0, 0, 0, 1, 2, 2}};
    StealContext ctx;
    for (int p = 0; p < 32; ++p) EXPECT_EQ(StealPolicy(p, young, 2, ctx), -1) << p;
    EXPECT_EQ(StealPolicy(0, nullptr, 0, ctx), -1);
}

TEST(StealPolicy, LowestHeldNoteNeedsTwoNotesAndAUniqueMinimum) {
    const uint8_t a[] = {64, 60, 67}, b[] = {60, 64, 60}, one[] = {60};
    EXPECT_EQ(LowestHeldNote(a, 3), 60);
    EXPECT_EQ(LowestHeldNote(b, 3), 254);
    EXPECT_EQ(LowestHeldNote(one, 1), 254);
}

}  // namespace
