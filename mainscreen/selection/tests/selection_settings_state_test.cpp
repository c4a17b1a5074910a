// The selection pop-up's state through the transport bar's code rule, the
// selection reports and the mode touches, over a stand-in for the UI
// state's selection mode.
#include "mainscreen/selection/SelectionSettingsState.h"

#include <gtest/gtest.h>

#include <vector>

namespace nw::mainscreen {
namespace {

// The two functions capture this and work on single and writes. Both stay declared before popup,
// since members are built in declaration order and popup's constructor already reads single.
// writes keeps each written value in order, so a test can tell a refresh from a write.
struct Popup : ::testing::Test {
    bool single = true;
    std::vector<bool> writes;
    SelectionSettingsState popup{[this] { return single; },
                                 [this](bool v) {
                                     writes.push_back(v);
                                     single = v;
                                 }};
};

// The constructor has read the mode once, so single is selected even though the pair is still
// disabled and covered.
TEST_F(Popup, StartsOnTheOtherScreensCodeWithEveryCoverShown) {
    EXPECT_EQ(popup.targetView(), kSelectionTargetOther);
    const SelectionSettingsLook& l = popup.look();
    EXPECT_EQ(l.shown, SelectionTargets{});
    EXPECT_TRUE(l.conditionalCoversShown);
    EXPECT_FALSE(l.conditionalEnabled);
    EXPECT_TRUE(l.modeCoverShown);
    EXPECT_TRUE(l.singleSelected);
    EXPECT_FALSE(l.additionalSelected);
    EXPECT_TRUE(writes.empty());
}

TEST_F(Popup, TheBarsCodeSetsTargetModePairAndButton) {
    struct Case {
        std::int32_t code;
        bool buttonEnabled;
        bool modeEnabled;  // and uncovered; disabled: both deselected
    };
    // Code 9 is outside the enum: it shows none of the four buttons, yet the button and the pair
    // are enabled, because both rules just exclude particular codes. Code 5 follows 4 so that the
    // pair has to come back after being cleared.
    const Case cases[] = {{0, true, true}, {1, true, true},  {2, false, true}, {3, true, true},
                          {4, true, false}, {5, false, true}, {9, true, true},  {0, true, true}};
    // The constructor saw true, so the first case passes only if enabling the pair reads the mode
    // again.
    single = false;
    for (const Case& c : cases) {
        EXPECT_EQ(updateSelectionConfigButtonForView(popup, c.code), c.buttonEnabled) << c.code;
        const SelectionSettingsLook& l = popup.look();
        EXPECT_EQ(popup.targetView(), c.code);
        EXPECT_EQ(l.shown, selectionTargetsForCode(c.code)) << c.code;
        EXPECT_EQ(l.modeEnabled, c.modeEnabled) << c.code;
        EXPECT_EQ(l.modeCoverShown, !c.modeEnabled) << c.code;
        EXPECT_FALSE(l.singleSelected) << c.code;  // the state says additional
        // For code 4 this expects false although the mode is still additional, as disabling clears
        // both flags without touching the mode.
        EXPECT_EQ(l.additionalSelected, c.modeEnabled) << c.code;
    }
    EXPECT_TRUE(writes.empty());
}

TEST_F(Popup, ASelectionReportCoversOnlyTheFourConditionalButtons) {
    updateSelectionConfigButtonForView(popup, kSelectionTargetPianoRollNotes);
    popup.selectionDidChange(true);
    // A copy, because look() returns a reference to the live state, which the next report changes.
    SelectionSettingsLook before = popup.look();
    EXPECT_TRUE(before.conditionalEnabled);
    EXPECT_FALSE(before.conditionalCoversShown);

    popup.selectionDidChange(false);
    SelectionSettingsLook want = before;
    want.conditionalEnabled = false;
    want.conditionalCoversShown = true;
    EXPECT_EQ(popup.look(), want);  // targets shown and the mode pair as they were
}

TEST_F(Popup, TouchingAModeButtonWritesItsModeAndShowsTheStateAgain) {
    struct Case {
        bool singleBefore;
        SelectionModeButton touched;
        std::vector<bool> writes;
        bool singleSelected;
    };
    // The last column is checked three ways: against the stored mode, the single flag and the
    // inverse of the additional flag.
    const Case cases[] = {
        {true, SelectionModeButton::Single, {true}, true},  // already selected: stays, state unchanged
        {true, SelectionModeButton::Additional, {false}, false},
        {false, SelectionModeButton::Additional, {false}, false},
        {false, SelectionModeButton::Single, {true}, true},
        {true, SelectionModeButton::Other, {}, true},
        {false, SelectionModeButton::Other, {}, false},
    };
    updateSelectionConfigButtonForView(popup, kSelectionTargetSong);
    for (const Case& c : cases) {
        single = c.singleBefore;
        // The cases share one popup, so each first brings the flags in line with its starting
        // mode. Clearing writes afterwards leaves just what the touch itself writes.
        popup.updateSelectionModeButtons();
        writes.clear();
        popup.selectionModeDidChange(c.touched);
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(single, c.singleSelected);
        EXPECT_EQ(popup.look().singleSelected, c.singleSelected);
        EXPECT_EQ(popup.look().additionalSelected, !c.singleSelected);
    }
}

TEST(SelectionPresence, TheSelectedFlagOfTheReport) {
    struct Case {
        plist::Dictionary info;
        std::optional<bool> want;
    };
    // Numbers count by being non-zero, so 1 gives true and 0 gives false. The string "YES" is not
    // parsed, and an empty dictionary or a differently named key also gives nothing, which stays
    // distinct from a reported false.
    const Case cases[] = {
        {{{"selected", plist::Value(true)}}, true},   {{{"selected", plist::Value(false)}}, false},
        {{{"selected", plist::Value(1)}}, true},      {{{"selected", plist::Value(0)}}, false},
        {{{"selected", plist::Value("YES")}}, std::nullopt}, {{}, std::nullopt},
        {{{"selection", plist::Value(true)}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(selectionPresenceFromUserInfo(c.info), c.want);
}

}  // namespace
}  // namespace nw::mainscreen
