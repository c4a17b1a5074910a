// The ordered calls of each screen and sub-screen switch: the nine screens'
// places, the exact order of one plain and one sub-menu screen, and the rows
// where the device, the remembered sub-screen or the current phrase decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "mainscreen/grid/ScreenPlan.h"

namespace nw::mainscreen::grid {

// Lets a failed comparison of plans show the steps as numbers; the kind appears as its
// enumerator's value.
void PrintTo(const ScreenStep& s, std::ostream* os) {
    *os << "{kind " << static_cast<int>(s.kind) << ", place " << s.place << ", value " << s.value << "}";
}

namespace {

using model::DeviceClass;
using Kind = ScreenStepKind;

// The places a screen switch decides about.
std::set<std::int64_t> decidedPlaces() {
    // Places 4, 5 and 10 are left out because a screen switch is not expected to set them. 13 to
    // 29 are the 17 content places.
    std::set<std::int64_t> places{1, 2, 3, 6, 7, 8, 9, 11, 12};
    for (std::int64_t p = 13; p <= 29; ++p) places.insert(p);
    return places;
}

// Each decided place has to be set by the plan, to shown or to hidden. A place that is merely left
// out would keep its state from the screen before, so that counts as a failure too.
void expectShownExactly(const std::vector<ScreenStep>& steps, const std::set<std::int64_t>& shown) {
    // A later step for a place wins over an earlier one: the plan first hides all content places
    // and then shows the one it needs.
    const auto visibility = placeVisibility(steps);
    for (std::int64_t place : decidedPlaces()) {
        const auto it = visibility.find(place);
        ASSERT_NE(it, visibility.end()) << "place " << place << " never set";
        EXPECT_EQ(it->second, shown.count(place) == 1) << "place " << place;
    }
}

TEST(ScreenPlan, EachOfTheNineScreensShowsItsPlaces) {
    // The expected places hold for the default context, in which the bars of screens 2, 5 and 8
    // select their items 0, 5 and 9.
    const struct {
        std::int64_t screen;
        std::set<std::int64_t> shown;
    } rows[] = {
        {0, {6, 11, 13, 1, 2}}, {1, {6, 14, 1}},        {2, {7, 15, 1}},
        {3, {6, 12, 20, 1, 2}}, {4, {6, 12, 21, 1, 2}}, {5, {8, 11, 22, 1, 2}},
        {6, {6, 11, 26, 1, 2}}, {7, {6, 11, 27, 1, 2}}, {8, {9, 28, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.screen);
        const std::vector<ScreenStep> steps = screenPlan(row.screen, ScreenContext{});
        expectShownExactly(steps, row.shown);
        // Keeps the indexed reads below within the plan.
        ASSERT_GE(steps.size(), 5u);
        EXPECT_EQ(steps[0], (ScreenStep{Kind::StoreSelectedView, -1, row.screen}));
        // Every switch forgets the touched controls, before any place is set.
        const auto forget = std::find(steps.begin(), steps.end(), ScreenStep{Kind::ForgetTouchedControls});
        const auto firstPlace =
            std::find_if(steps.begin(), steps.end(), [](const ScreenStep& s) { return s.kind == Kind::HidePlace; });
        // If the step were missing, the search would answer the end of the plan, which is not
        // before the first place, so this checks its presence as well as its order.
        EXPECT_LT(forget, firstPlace);
    }
}

TEST(ScreenPlan, CallsComeInTheirOrder) {
    // The five steps that open every one of these plans. Their order matters to the comparison at
    // the end, which is for the whole list and not for the set of places.
    std::vector<ScreenStep> phraseView{{Kind::StoreSelectedView, -1, 0},
                                       {Kind::UpdateEditTarget},
                                       {Kind::UpdateTransportButtons},
                                       {Kind::DismissKeyboard},
                                       {Kind::ForgetTouchedControls}};
    for (std::int64_t p = 13; p <= 29; ++p) phraseView.push_back({Kind::HidePlace, p});
    // Copied at this point because both plans share everything so far, the 17 hidden places
    // included; only the stored view number differs.
    std::vector<ScreenStep> sectionEdit = phraseView;
    sectionEdit[0].value = 5;
    // The first entry names std::pair so that the plain braces after it take the same type. The
    // surrounding places come first, then the content place 13, then 1 to 3.
    for (auto [place, shown] : {std::pair{6, true},
                                {7, false},
                                {8, false},
                                {9, false},
                                {11, true},
                                {12, false},
                                {13, true},
                                {1, true},
                                {2, true},
                                {3, false}})
        phraseView.push_back({shown ? Kind::ShowPlace : Kind::HidePlace, place});
    EXPECT_EQ(screenPlan(0, ScreenContext{}), phraseView);

    // Place 11 is hidden here and shown again further down: the screen hides it, and the selected
    // sub-screen then decides about it for itself.
    for (auto [place, shown] : {std::pair{6, false}, {7, false}, {8, true}, {9, false}, {11, false}, {12, false}})
        sectionEdit.push_back({shown ? Kind::ShowPlace : Kind::HidePlace, place});
    // Bar 8 is marked and given its item before the keyboard is dismissed a second time and the
    // choice stored. The sub-screen's places follow only after that.
    sectionEdit.push_back({Kind::MarkBarForUpdate, 8});
    sectionEdit.push_back({Kind::BarSelects, 8, 5});
    sectionEdit.push_back({Kind::DismissKeyboard});
    sectionEdit.push_back({Kind::StoreSubMenu, 8, 5});
    // All four content places of this bar are set, 22 to 25, although the opening steps have
    // already hidden them.
    for (auto [place, shown] :
         {std::pair{11, true}, {22, true}, {23, false}, {24, false}, {25, false}, {1, true}, {2, true}, {3, false}})
        sectionEdit.push_back({shown ? Kind::ShowPlace : Kind::HidePlace, place});
    EXPECT_EQ(screenPlan(5, ScreenContext{}), sectionEdit);
}

TEST(ScreenPlan, AScreenOutsideTheNineOnlyHidesTheContentPlaces) {
    // -1 and 9 are the nearest numbers on either side of the valid 0 to 8.
    for (std::int64_t screen : {-1, 9, 100}) {
        const std::vector<ScreenStep> steps = screenPlan(screen, ScreenContext{});
        // back() needs at least one step, so an empty plan has to end the test here.
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), (ScreenStep{Kind::HidePlace, 29})) << screen;
        EXPECT_EQ(
            std::count_if(steps.begin(), steps.end(), [](const ScreenStep& s) { return s.kind == Kind::HidePlace; }),
            17)
            << screen;
        EXPECT_TRUE(
            std::none_of(steps.begin(), steps.end(), [](const ScreenStep& s) { return s.kind == Kind::ShowPlace; }));
    }
    // A sub-menu number without screens of its own still dismisses the keyboard and sets no place.
    EXPECT_EQ(subScreenPlan(3, 5, ScreenContext{}), (std::vector<ScreenStep>{{Kind::DismissKeyboard}}));
}

// The other fields keep their defaults, so a row names only what it is about.
ScreenContext context(DeviceClass device) {
    ScreenContext c;
    c.device = device;
    return c;
}

// Each row gives the stored choices and what must come out of them: the places shown, the item the
// bar selects and, for phrase edit, the covers over its items.
TEST(ScreenPlan, RowsDecidedByDeviceRememberedSubScreenAndPhrase) {
    struct Row {
        const char* name;
        std::int64_t screen;
        ScreenContext context;
        std::set<std::int64_t> shown;
        std::int64_t barSelects;                // -1: no bar
        std::vector<std::int64_t> coversShown;  // phrase-edit bar only
    };
    // `change` has to take the context by reference, since it is the edited copy that is returned.
    auto with = [](DeviceClass device, auto change) {
        ScreenContext c = context(device);
        change(c);
        return c;
    };
    const Row rows[] = {
        {"section edit, select remembered", 5, context(DeviceClass::Tablet), {8, 11, 22, 1, 2}, 5, {}},
        {"phone section chord, keyboard on",
         5,
         with(DeviceClass::Phone,
              [](ScreenContext& c) {
                  // Item 6 leads to place 23. On both phone classes the keyboard button then
                  // decides about place 3: shown when on, hidden when off, and place 2 stays
                  // hidden in either case.
                  c.sectionEditSubMenu = 6;
                  c.sectionChordKeyboardButton = true;
              }),
         {8, 23, 1, 3},
         6,
         {}},
        {"short phone section chord, keyboard on",
         5,
         with(DeviceClass::ShortPhone,
              [](ScreenContext& c) {
                  c.sectionEditSubMenu = 6;
                  c.sectionChordKeyboardButton = true;
              }),
         {8, 23, 1, 3},
         6,
         {}},
        {"phone section chord, keyboard off",
         5,
         with(DeviceClass::Phone, [](ScreenContext& c) { c.sectionEditSubMenu = 6; }),
         {8, 23, 1},
         6,
         {}},
        {"tablet section chord, keyboard on",
         5,
         with(DeviceClass::Tablet,
              [](ScreenContext& c) {
                  // The tablet shows place 2 with the same choices and does not use place 3.
                  c.sectionEditSubMenu = 6;
                  c.sectionChordKeyboardButton = true;
              }),
         {8, 23, 1, 2},
         6,
         {}},
        {"phone section other, keyboard on",
         5,
         with(DeviceClass::Phone,
              [](ScreenContext& c) {
                  // The keyboard button counts for item 6 only: with item 7 neither place 2 nor
                  // place 3 is shown.
                  c.sectionEditSubMenu = 7;
                  c.sectionChordKeyboardButton = true;
              }),
         {8, 24, 1},
         7,
         {}},
        {"effect connect", 8, context(DeviceClass::Tablet), {9, 28, 1}, 9, {}},
        {"effect variation on a phone",
         8,
         with(DeviceClass::Phone, [](ScreenContext& c) { c.effectSubMenu = 10; }),
         {9, 29, 1},
         10,
         {}},
        {"effect reverb",
         8,
         with(DeviceClass::Tablet, [](ScreenContext& c) { c.effectSubMenu = 12; }),
         {9, 29, 1},
         12,
         {}},
        {"style phrase, chord remembered",
         2,
         with(DeviceClass::Tablet,
              [](ScreenContext& c) {
                  // A phrase with a style file covers item 1 (cover 1551), so the remembered 1
                  // gives way to item 0 and place 15. Cover 1552 is there because the voice link
                  // is off. The recorded phrase in the next row keeps item 1 and place 16.
                  c.phraseEditSubMenu = 1;
                  c.phraseHasStyleFile = true;
              }),
         {7, 15, 1},
         0,
         {1551, 1552}},
        {"recorded phrase, chord remembered",
         2,
         with(DeviceClass::Tablet, [](ScreenContext& c) { c.phraseEditSubMenu = 1; }),
         {7, 16, 1},
         1,
         {1552}},
        {"voice link off, voice remembered",
         2,
         with(DeviceClass::Phone, [](ScreenContext& c) { c.phraseEditSubMenu = 2; }),
         {7, 15, 1},
         0,
         {1552}},
        {"voice link on, voice remembered",
         2,
         with(DeviceClass::Phone,
              [](ScreenContext& c) {
                  // With the link on, item 2 is kept and cover 1552 goes. This is also the one
                  // phrase-edit row that shows places 12 and 2 besides its content place, 17.
                  c.phraseEditSubMenu = 2;
                  c.phrasePartVoiceLink = true;
              }),
         {7, 12, 17, 1, 2},
         2,
         {}},
        {"style phrase with voice link, save remembered",
         2,
         with(DeviceClass::Tablet,
              [](ScreenContext& c) {
                  // Item 4 is not one of the covered ones, so it stays selected although the style
                  // file still puts cover 1551 over item 1.
                  c.phraseEditSubMenu = 4;
                  c.phraseHasStyleFile = true;
                  c.phrasePartVoiceLink = true;
              }),
         {7, 19, 1},
         4,
         {1551}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ScreenStep> steps = screenPlan(row.screen, row.context);
        expectShownExactly(steps, row.shown);
        std::vector<std::int64_t> selected, coversShown, coversHidden;
        for (const ScreenStep& s : steps) {
            // The items are gathered in a list, so that a second selection in the same plan would
            // fail the comparison as much as a wrong one.
            if (s.kind == Kind::BarSelects) selected.push_back(s.value);
            if (s.kind == Kind::ShowCover) coversShown.push_back(s.value);
            if (s.kind == Kind::HideCover) coversHidden.push_back(s.value);
        }
        EXPECT_EQ(selected, std::vector<std::int64_t>{row.barSelects});
        EXPECT_EQ(coversShown, row.coversShown);
        // Phrase edit has to set both covers on each switch, shown or hidden, or one could remain
        // from the phrase before. The other screens must not touch them.
        if (row.screen == 2)
            EXPECT_EQ(coversShown.size() + coversHidden.size(), 2u);
        else
            EXPECT_TRUE(coversHidden.empty());
    }
}

TEST(ScreenPlan, VoiceLinkOffNeverSelectsVoice) {
    // All five items with and without a style file, ten cases in all, with the voice link left at
    // its default, off.
    for (std::int64_t remembered = 0; remembered <= 4; ++remembered)
        for (bool style : {false, true}) {
            ScreenContext c;
            c.phraseEditSubMenu = remembered;
            c.phraseHasStyleFile = style;
            const std::int64_t item = substitutedSubMenuItem(kSubMenuPhraseEdit, remembered, c);
            EXPECT_NE(item, kSubMenuItemEditVoice) << remembered;
            // at() throws if place 17 was not set at all, so a plan that leaves it undecided fails
            // here too.
            EXPECT_FALSE(placeVisibility(screenPlan(2, c)).at(17)) << remembered;
        }
    // The other bars keep what was remembered.
    ScreenContext c;
    // The substitution belongs to the phrase-edit bar: 6 and 11 come back unchanged from the same
    // context that would replace a remembered voice item.
    EXPECT_EQ(substitutedSubMenuItem(kSubMenuSectionEdit, 6, c), 6);
    EXPECT_EQ(substitutedSubMenuItem(kSubMenuEffect, 11, c), 11);
}

}  // namespace
}  // namespace nw::mainscreen::grid

namespace nw::mainscreen::grid {
namespace {

TEST(ScreenPlan, ViewSelectorCoversFollowThePhraseAndThePartsVoiceLink) {
    // The first cover follows the phrase alone: it is shown when the phrase is not valid. The
    // second needs the voice link on and `instrumentApp` false, which is why rows three and four
    // differ only in that flag.
    const struct {
        bool phraseValid, voiceLink, instrumentApp;
        bool phraseEditCovered, partVoiceCovered;
    } rows[] = {
        {true, false, false, false, false},
        {false, false, false, true, false},
        {true, true, false, false, true},
        {true, true, true, false, false},
        {false, true, false, true, true},
        {true, false, true, false, false},
    };
    for (const auto& r : rows) {
        // Both covers of place 5 are set each time, 1452 before 1453, so neither can keep an old
        // state.
        const auto cover = [](bool covered, std::int64_t tag) {
            return ScreenStep{covered ? ScreenStepKind::ShowCover : ScreenStepKind::HideCover, 5, tag};
        };
        EXPECT_EQ(viewSelectionCoverSteps(r.phraseValid, r.voiceLink, r.instrumentApp),
                  (std::vector<ScreenStep>{cover(r.phraseEditCovered, 1452), cover(r.partVoiceCovered, 1453)}))
            << r.phraseValid << r.voiceLink << r.instrumentApp;
    }
}

TEST(ScreenPlan, ContextComesFromTheStoredChoices) {
    model::ViewStates states;
    // The stored values differ from the defaults (5 and 9 for these two bars), so a choice that
    // was not carried over would show.
    states.setSectionEditSubMenu(6);
    states.setSectionChordKeyboardButton(true);
    states.setEffectSubMenu(11);
    // The two flags at the end are the part's voice link and the phrase's style file, in that
    // order. They are given opposite values because swapping them would still compile.
    const ScreenContext c = screenContextFromStates(states, model::DeviceClass::Phone, false, true);
    // This choice was not set above, so the context takes the stored default.
    EXPECT_EQ(c.phraseEditSubMenu, 0);
    EXPECT_EQ(c.sectionEditSubMenu, 6);
    EXPECT_EQ(c.effectSubMenu, 11);
    EXPECT_TRUE(c.sectionChordKeyboardButton);
    EXPECT_FALSE(c.phrasePartVoiceLink);
    EXPECT_TRUE(c.phraseHasStyleFile);
    // The phone's chord sub-screen then shows place 3.
    EXPECT_TRUE(placeVisibility(screenPlan(kMainViewTypeSectionEdit, c)).at(3));
}

}  // namespace
}  // namespace nw::mainscreen::grid
