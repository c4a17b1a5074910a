// The part cell's mute and solo taps on the part's mute switch and the solo
// part, and the mute button the column shows.
#include "mainscreen/cells/MuteSolo.h"

#include <gtest/gtest.h>

namespace nw::mainscreen::cells {
namespace {

TEST(MuteSolo, MuteTapInvertsTheSwitchAndClearsTheSoloOnlyWhenMutingTheSoloPart) {
    // A solo of -1 means that no part is solo. The mute column is the switch before the tap, so
    // false is a tap that mutes.
    const struct {
        const char* what;
        std::int64_t part;
        bool mute;
        std::int64_t solo;
        MuteTap after;
    } cases[] = {
        {"muting the solo part clears the solo", 3, false, 3, {true, -1}},
        {"unmuting the solo part keeps it", 3, true, 3, {false, 3}},
        {"muting another part keeps the solo", 2, false, 3, {true, 3}},
        {"unmuting another part keeps the solo", 2, true, 3, {false, 3}},
        {"muting with no solo", 0, false, -1, {true, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The switch is inverted in every case. The solo goes to -1 only when the tapped part is
        // the solo part and the new switch is on: part 3 with solo 3 and mute off gives {true,
        // -1}, and with mute on {false, 3}.
        const MuteTap tap = muteButtonTap(c.part, c.mute, c.solo);
        EXPECT_EQ(tap.muteSwitch, c.after.muteSwitch);
        EXPECT_EQ(tap.soloTrack, c.after.soloTrack);
    }
}

TEST(MuteSolo, SoloTapClearsOnTheSoloPartMovesOtherwiseAndSelectsANonCurrentPart) {
    const struct {
        const char* what;
        std::int64_t part, crTrack, solo;
        SoloTap after;
    } cases[] = {
        {"solo part, current: clears", 4, 4, 4, {false, -1}},
        {"solo part, not current: selects and clears", 4, 1, 4, {true, -1}},
        {"another part, current: moves the solo", 5, 5, 4, {false, 5}},
        {"another part, not current: selects and moves", 6, 0, 4, {true, 6}},
        {"no solo yet", 0, 0, -1, {false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The two results are independent. Selecting depends on whether the part is the current
        // one, and the solo on whether it is already the solo part: part 6 with current part 0 and
        // solo 4 gives {true, 6}.
        const SoloTap tap = soloButtonTap(c.part, c.crTrack, c.solo);
        EXPECT_EQ(tap.selectPartFirst, c.after.selectPartFirst);
        EXPECT_EQ(tap.soloTrack, c.after.soloTrack);
    }
}

TEST(MuteSolo, SoloPartShowsItsMuteOffWhateverItsSwitch) {
    // The solo hides the mute only in what the button shows; the switch is passed in unchanged and
    // counts again once the solo is elsewhere.
    EXPECT_FALSE(muteButtonShownOn(2, true, 2));
    EXPECT_FALSE(muteButtonShownOn(2, false, 2));
    EXPECT_TRUE(muteButtonShownOn(1, true, 2));
    EXPECT_FALSE(muteButtonShownOn(1, false, 2));
    // With no solo no part matches -1, so the button follows the switch.
    EXPECT_TRUE(muteButtonShownOn(1, true, -1));
}

}  // namespace
}  // namespace nw::mainscreen::cells
