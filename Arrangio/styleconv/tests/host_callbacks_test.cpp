// The engine's host callbacks and the section conversions.
#include <gtest/gtest.h>

#include <string>

#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/HostCallbacks.h"

using namespace Arrangio::styleconv;

TEST(SectionConversions, NamesAliasesAndControllerValues) {
    struct Text { const char* text; int section; };
    // Matching is by exact text: a trailing blank or another case gives -1. Long and short forms
    // are separate entries, so Intro D is 11 while ID is unknown.
    for (const Text& t : {Text{"Break Fill", 17}, Text{"FBA", 17}, Text{"Fill In BA", 17}, Text{"Fill BA", 17},
                          Text{"ED", -1}, Text{"ID", -1}, Text{"Intro D", 11}, Text{"Ending D", 15},
                          Text{"MA", 0}, Text{"FAB", 16}, Text{"Fill DC", 19}, Text{"EC", 14},
                          Text{"Main A ", -1}, Text{"main a", -1}, Text{"", -1}})
        EXPECT_EQ(convFromStringToSection(t.text), t.section) << '"' << t.text << '"';
    EXPECT_EQ(convFromStringToSection(nullptr), -1);
    // Every engine section's own name comes back as its number.
    for (int s = 0; s < 20; ++s) EXPECT_EQ(convFromStringToSection(convFromSectionToString(s)), s);

    EXPECT_STREQ(convFromSectionToString(3), "Main D");
    // Numbers outside 0 to 19 get a remembered name, so the call just above matters: after the
    // loop alone it would be section 19's name.
    EXPECT_STREQ(convFromSectionToString(25), "Main D");  // the name remembered last
    EXPECT_STREQ(convFromSectionToString(-1), "Main D");
    EXPECT_STREQ(convFromSectionToString(17), "Fill In BA");

    // Controller values are not in section order: value 6 gives section 1 and value 12 gives
    // section 2. Values 5, 11 and 17 belong to no section.
    const int cc03[23] = {0, 4, 16, 8, 12, -1, 1, 5, 17, 9, 13, -1, 2, 6, 18, 10, 14, -1, 3, 7, 19, 11, 15};
    for (int v = 0; v < 23; ++v) EXPECT_EQ(convFromCc03ToSection(v), cc03[v]) << v;
    EXPECT_EQ(convFromCc03ToSection(23), -1);
    EXPECT_EQ(convFromCc03ToSection(-1), -1);

    int handled = 0;
    // The range goes one past each end of the 20 sections. The five summed below are not handled,
    // which leaves 20 - 5 = 15.
    for (int s = -1; s <= 20; ++s) handled += isHandleSection(s);
    EXPECT_EQ(handled, 15);
    EXPECT_EQ(isHandleSection(11) + isHandleSection(15) + isHandleSection(16) + isHandleSection(18) +
                  isHandleSection(19),
              0);
    EXPECT_EQ(getDefaultCc03Oder(0), 3);
    EXPECT_EQ(getDefaultCc03Oder(9), 8);
    EXPECT_EQ(getDefaultCc03Oder(14), 16);
    EXPECT_EQ(getDefaultCc03Oder(15), 255);
}

TEST(HostCallbacks, InitSetsTheEngineFlags) {
    // Both flags start opposite to what this init must set, so a call that left them alone would
    // be caught.
    _setOutInitSetupMode(1);
    _setOutAllCCMode(0);
    ASSERT_EQ(bounce::init(nullptr, 0x100), 0u);
    EXPECT_EQ(_getOutInitSetupMode(), 0);
    EXPECT_EQ(_getOutAllCCMode(), 1);
    // A refused second init leaves them.
    EXPECT_NE(bounce::init(nullptr, 0x001), 0u);
    EXPECT_EQ(_getOutInitSetupMode(), 0);
    EXPECT_EQ(_getOutAllCCMode(), 1);
    bounce::term();
    // term() has to come first, because a second init is refused while the engine is initialised.
    // The other option bit gives the opposite value for both flags.
    ASSERT_EQ(bounce::init(nullptr, 0x001), 0u);
    EXPECT_EQ(_getOutInitSetupMode(), 1);
    EXPECT_EQ(_getOutAllCCMode(), 0);
    bounce::term();
    EXPECT_EQ(_getSeqMode(), 0);
    EXPECT_EQ(_getAcmpSequenceDataAddress(), nullptr);
}
