/*
 * Builds a screen switch as a list of steps, without touching a view itself. screenPlan hides the
 * whole range of places, then shows what the screen's table row asks for. For the three screens
 * with a sub-menu bar it also picks the item to select and appends the steps of subScreenPlan and
 * subMenuCoverSteps. Order carries meaning throughout, since a later show or hide of a place
 * overrides an earlier one, and placeVisibility reads the list by that same rule.
 */
#include "mainscreen/grid/ScreenPlan.h"

#include "mainscreen/places/MainViewIndex.h"

namespace nw::mainscreen::grid {

using model::DeviceClass;

namespace {

using Kind = ScreenStepKind;

// The enum is unsigned while items travel as signed 64-bit values, so the cast keeps comparisons
// and sums in one type.
constexpr std::int64_t v(SubMenuItemType item) { return static_cast<std::int64_t>(item); }

void setPlace(std::vector<ScreenStep>& steps, std::int64_t place, bool shown) {
    steps.push_back({shown ? Kind::ShowPlace : Kind::HidePlace, place});
}

// Places 6, 7, 8, 9, 11, 12, the shown place (or -1 for a bar's screen) and
// places 1, 2, 3 of each screen.
struct ScreenRow {
    bool track, phraseBar, sectionBar, effectBar, section, keyboard;
    std::int64_t place;
    bool frame, frameBar, sectionFrameBar;
};

// Rows are indexed by MainViewType, so their order must follow its values 0 to 8. In the rows with
// place -1 the frame flags go unread, because subScreenPlan decides the frames there.
const ScreenRow kScreens[] = {
    {true, false, false, false, true, false, kMainViewPhrase, true, true, false},
    {true, false, false, false, false, false, kMainViewPhraseSelect, true, false, false},
    {false, true, false, false, false, false, -1, false, false, false},
    {true, false, false, false, false, true, kMainViewPartVoice, true, true, false},
    {true, false, false, false, false, true, kMainViewPartEdit, true, true, false},
    {false, false, true, false, false, false, -1, false, false, false},
    {true, false, false, false, true, false, kMainViewSong, true, true, false},
    {true, false, false, false, true, false, kMainViewMixer, true, true, false},
    {false, false, false, true, false, false, -1, false, false, false},
};

std::int64_t rememberedItem(std::int64_t menu, const ScreenContext& c) {
    switch (menu) {
    case kSubMenuPhraseEdit:
        return c.phraseEditSubMenu;
    case kSubMenuSectionEdit:
        return c.sectionEditSubMenu;
    default:
        return c.effectSubMenu;
    }
}

}  // namespace

std::int64_t subMenuPlace(std::int64_t menu) {
    switch (menu) {
    case kSubMenuPhraseEdit:
        return kMainViewPhraseSubMenu;
    case kSubMenuSectionEdit:
        return kMainViewSectionSubMenu;
    case kSubMenuEffect:
        return kMainViewEffectSubMenu;
    default:
        return -1;
    }
}

// Keeps a bar from opening a sub-screen that its phrase can't use. Remembered voice (2) with voice
// link off becomes remix (0), and so does chord (1) when the phrase has a style file. The other
// bars keep what was remembered.
std::int64_t substitutedSubMenuItem(std::int64_t menu, std::int64_t remembered, const ScreenContext& c) {
    if (menu != kSubMenuPhraseEdit) return remembered;
    if (remembered == v(kSubMenuItemEditVoice)) return c.phrasePartVoiceLink ? remembered : v(kSubMenuItemEditRemix);
    if (remembered == v(kSubMenuItemEditChord)) return c.phraseHasStyleFile ? v(kSubMenuItemEditRemix) : remembered;
    return remembered;
}

// The conditions match those in substitutedSubMenuItem, so an item it returns is never under a
// cover. The tags are 1550 plus the item: 1551 for chord, 1552 for voice.
std::vector<ScreenStep> subMenuCoverSteps(std::int64_t menu, const ScreenContext& c) {
    if (menu != kSubMenuPhraseEdit) return {};
    const std::int64_t bar = kMainViewPhraseSubMenu;
    const bool chordEnabled = !c.phraseHasStyleFile;
    const bool voiceEnabled = c.phrasePartVoiceLink;
    return {{chordEnabled ? Kind::HideCover : Kind::ShowCover, bar, kSubMenuCoverTagBase + v(kSubMenuItemEditChord)},
            {voiceEnabled ? Kind::HideCover : Kind::ShowCover, bar, kSubMenuCoverTagBase + v(kSubMenuItemEditVoice)}};
}

std::vector<ScreenStep> viewSelectionCoverSteps(bool currentPhraseValid, bool currentPartVoiceLink,
                                                bool currentPartHostsInstrumentApp) {
    const std::int64_t bar = kMainViewViewSelection;
    const bool phraseEditEnabled = currentPhraseValid;
    // Voice link blocks part voice only when the part hosts no instrument app.
    const bool partVoiceEnabled = !currentPartVoiceLink || currentPartHostsInstrumentApp;
    return {{phraseEditEnabled ? Kind::HideCover : Kind::ShowCover, bar,
             kViewSelectionCoverTagBase + kMainViewTypePhraseEdit},
            {partVoiceEnabled ? Kind::HideCover : Kind::ShowCover, bar,
             kViewSelectionCoverTagBase + kMainViewTypePartVoice}};
}

// Copies the values out, so later changes to the states don't reach a plan built from this
// context.
ScreenContext screenContextFromStates(const model::ViewStates& states, DeviceClass device, bool phrasePartVoiceLink,
                                      bool phraseHasStyleFile) {
    ScreenContext c;
    c.device = device;
    c.phraseEditSubMenu = states.phraseEditSubMenu();
    c.sectionEditSubMenu = states.sectionEditSubMenu();
    c.effectSubMenu = states.effectSubMenu();
    c.sectionChordKeyboardButton = states.sectionChordKeyboardButton();
    c.phrasePartVoiceLink = phrasePartVoiceLink;
    c.phraseHasStyleFile = phraseHasStyleFile;
    return c;
}

std::vector<ScreenStep> subScreenPlan(std::int64_t menu, std::int64_t t, const ScreenContext& c) {
    std::vector<ScreenStep> steps{{Kind::DismissKeyboard}};
    const std::int64_t bar = subMenuPlace(menu);
    // An unknown menu has no place, so it stops here, before anything is stored or shown. This
    // also leaves the switch's default case to the effect bar alone.
    if (bar < 0) return steps;
    steps.push_back({Kind::StoreSubMenu, bar, t});
    bool frameBar = false;
    bool sectionFrameBar = false;
    switch (menu) {
    case kSubMenuPhraseEdit:
        setPlace(steps, kMainViewKeyboard, t == v(kSubMenuItemEditVoice));
        // The sum needs the phrase-edit places to be numbered in item order, starting at remix. It
        // works without a subtraction because these items start at 0.
        for (std::int64_t item = v(kSubMenuItemEditRemix); item <= v(kSubMenuItemEditSave); ++item)
            setPlace(steps, kMainViewPhraseEditRemix + item, t == item);
        frameBar = t == v(kSubMenuItemEditVoice);
        break;
    case kSubMenuSectionEdit:
        setPlace(steps, kMainViewSection, t == v(kSubMenuItemSectionSelect));
        // Section items start at 5, so that base is taken off first: chord (6) is one place after
        // select.
        for (std::int64_t item = v(kSubMenuItemSectionSelect); item <= v(kSubMenuItemSectionSave); ++item)
            setPlace(steps, kMainViewSectionSelect + (item - v(kSubMenuItemSectionSelect)), t == item);
        // The chord panel uses the plain frame bar on tablets. On phones it uses the section-edit
        // one, and only with the keyboard button on, so the two bars are never shown together.
        frameBar =
            t == v(kSubMenuItemSectionSelect) || (t == v(kSubMenuItemSectionChord) && c.device == DeviceClass::Tablet);
        sectionFrameBar =
            t == v(kSubMenuItemSectionChord) && c.device != DeviceClass::Tablet && c.sectionChordKeyboardButton;
        break;
    default:
        setPlace(steps, kMainViewEffectConnect, t == v(kSubMenuItemEffectConnect));
        // Variation, chorus and reverb share one place, so every item other than connect shows it.
        setPlace(steps, kMainViewEffectVarChoRev, t != v(kSubMenuItemEffectConnect));
        break;
    }
    setPlace(steps, kMainViewFrameImage, true);
    setPlace(steps, kMainViewFrameBarImage, frameBar);
    setPlace(steps, kMainViewSectionEditFrameBarImage, sectionFrameBar);
    return steps;
}

std::vector<ScreenStep> screenPlan(std::int64_t screen, const ScreenContext& c) {
    std::vector<ScreenStep> steps{{Kind::StoreSelectedView, -1, screen},
                                  {Kind::UpdateEditTarget},
                                  {Kind::UpdateTransportButtons},
                                  {Kind::DismissKeyboard},
                                  {Kind::ForgetTouchedControls}};
    // Hiding the full range first means nothing from the former screen stays visible, whatever it
    // was. The loop depends on the place constants running without a break from the first to the
    // last.
    for (std::int64_t place = kMainViewPhrase; place <= kMainViewEffectVarChoRev; ++place)
        setPlace(steps, place, false);
    if (screen < 0 || screen > kMainViewTypeEffect) return steps;
    const ScreenRow& row = kScreens[screen];
    setPlace(steps, kMainViewTrack, row.track);
    setPlace(steps, kMainViewPhraseSubMenu, row.phraseBar);
    setPlace(steps, kMainViewSectionSubMenu, row.sectionBar);
    setPlace(steps, kMainViewEffectSubMenu, row.effectBar);
    setPlace(steps, kMainViewSection, row.section);
    setPlace(steps, kMainViewKeyboard, row.keyboard);
    // A screen with its own place is complete after these steps. Only the bar screens go on to the
    // sub-menu part.
    if (row.place >= 0) {
        setPlace(steps, row.place, true);
        setPlace(steps, kMainViewFrameImage, row.frame);
        setPlace(steps, kMainViewFrameBarImage, row.frameBar);
        setPlace(steps, kMainViewSectionEditFrameBarImage, row.sectionFrameBar);
        return steps;
    }
    const std::int64_t menu = row.phraseBar    ? kSubMenuPhraseEdit
                              : row.sectionBar ? kSubMenuSectionEdit
                                               : kSubMenuEffect;
    const std::int64_t bar = subMenuPlace(menu);
    // The substitution comes before the steps that use the item, so the bar, the stored choice and
    // the panel agree. With voice remembered and voice link off, remix is selected, stored and
    // shown, and the voice button gets its cover.
    const std::int64_t item = substitutedSubMenuItem(menu, rememberedItem(menu, c), c);
    steps.push_back({Kind::MarkBarForUpdate, bar});
    steps.push_back({Kind::BarSelects, bar, item});
    // These steps come after the row's own, so they win: the section-edit row hides the section
    // strip, and the select item shows it again.
    for (const ScreenStep& step : subScreenPlan(menu, item, c)) steps.push_back(step);
    for (const ScreenStep& step : subMenuCoverSteps(menu, c)) steps.push_back(step);
    return steps;
}

// Later steps overwrite earlier ones, so a place hidden by the sweep and then shown ends as true.
// Places that no step shows or hides are absent from the map, which differs from being hidden.
std::map<std::int64_t, bool> placeVisibility(const std::vector<ScreenStep>& steps) {
    std::map<std::int64_t, bool> shown;
    for (const ScreenStep& step : steps) {
        if (step.kind == Kind::ShowPlace) shown[step.place] = true;
        if (step.kind == Kind::HidePlace) shown[step.place] = false;
    }
    return shown;
}

}  // namespace nw::mainscreen::grid
