// The selection pop-up's table: which conditional actions each target code
// offers, and what the transport bar's selection button does with the code.
#include "mainscreen/selection/SelectionTargets.h"

#include <gtest/gtest.h>

namespace nw::mainscreen {
namespace {

TEST(SelectionTargets, ConditionalActionsModePairAndButtonPerCode) {
    struct Case {
        std::int32_t code;
        SelectionTargets offered;  // to start, to end, part, note
        bool modeEnabled;
        bool buttonEnabled;
    };
    const Case cases[] = {
        {0, {false, false, true, false}, true, true},   // song view: part
        {1, {true, true, false, true}, true, true},     // piano roll notes
        {2, {false, false, false, false}, true, false}, // voice list
        {3, {true, true, false, false}, true, true},    // pitch bend, control change
        {4, {true, true, false, false}, false, true},   // section edit
        {5, {false, false, false, false}, true, false}, // any other screen
        {9, {false, false, false, false}, true, true},
        {-1, {false, false, false, false}, true, true},
    };
    for (const Case& c : cases) {
        const SelectionTargets t = selectionTargetsForCode(c.code);
        EXPECT_EQ(t.toStart, c.offered.toStart) << "code " << c.code;
        EXPECT_EQ(t.toEnd, c.offered.toEnd) << "code " << c.code;
        EXPECT_EQ(t.part, c.offered.part) << "code " << c.code;
        EXPECT_EQ(t.note, c.offered.note) << "code " << c.code;
        EXPECT_EQ(selectionModeEnabledForCode(c.code), c.modeEnabled) << "code " << c.code;
        EXPECT_EQ(selectionButtonEnabledForCode(c.code), c.buttonEnabled) << "code " << c.code;
    }
}

}  // namespace
}  // namespace nw::mainscreen
