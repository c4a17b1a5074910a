// The state a refreshed phrase cell shows, over the slot, the pattern
// sequence and the part's records.
#include <gtest/gtest.h>

#include "mainscreen/PlaybackButtonStates.h"
#include "mainscreen/phrasegrid/PhraseCellState.h"

namespace nw::mainscreen {
namespace {

// Each row fills the facts in field order: slot valid, sequence plays, still playing on the part,
// active phrase, track state. The rows set facts against each other to fix their precedence. The
// second row gives playing though the track state is 0, while the active phrase with track state 2
// needs the sequence to play as well. The two waiting rows differ only in the sequence, which
// waiting ignores.
TEST(PhraseCellState, FollowsTheSlotTheSequenceAndThePartsRecords) {
    struct Case {
        const char* what;
        PhraseCellFacts facts;
        std::int32_t want;
    } const cases[] = {
        {"empty slot, though playing", {false, true, true, true, 2}, kPhraseButtonEmpty},
        {"still playing on its part", {true, true, true, false, 0}, kPhraseButtonPlaying},
        {"still playing, sequence stopped", {true, false, true, false, 0}, kPhraseButtonIdle},
        {"active, part plays", {true, true, false, true, 2}, kPhraseButtonPlaying},
        {"active, part plays, sequence stopped", {true, false, false, true, 2}, kPhraseButtonActiveStopped},
        {"active, part waits", {true, false, false, true, 1}, kPhraseButtonWaiting},
        {"active, part waits in a playing sequence", {true, true, false, true, 1}, kPhraseButtonWaiting},
        {"active, stopped", {true, true, false, true, 0}, kPhraseButtonActiveStopped},
        {"another phrase of a playing part", {true, true, false, false, 2}, kPhraseButtonIdle},
        {"another phrase of a waiting part", {true, false, false, false, 1}, kPhraseButtonIdle},
    };
    // The row's text names the failing case.
    for (const Case& c : cases) EXPECT_EQ(phraseCellState(c.facts), c.want) << c.what;
}

}  // namespace
}  // namespace nw::mainscreen
