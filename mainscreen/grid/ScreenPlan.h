// What a screen switch does, as data: for a top-level screen (MainViewType)
// or a sub-screen (SubMenuItemType) on a device class, the ordered calls on
// the main screen's view places, the remembered choices, the sub-menu bar's
// selection and its disabled-button covers. The main view controller
// replays the steps in order on the main thread; building them is plain
// logic and may run anywhere.
#pragma once

#include "model/AppUtility.h"
#include "model/ViewStates.h"

#include <cstdint>
#include <map>
#include <vector>

namespace nw::mainscreen::grid {

enum MainViewType : std::uint32_t {
    kMainViewTypePhraseView = 0,
    kMainViewTypePhraseSelect = 1,
    kMainViewTypePhraseEdit = 2,
    kMainViewTypePartVoice = 3,
    kMainViewTypePartEdit = 4,
    kMainViewTypeSectionEdit = 5,
    kMainViewTypeSong = 6,
    kMainViewTypeMixer = 7,
    kMainViewTypeEffect = 8,
};

enum SubMenuItemType : std::uint64_t {
    kSubMenuItemEditRemix = 0,
    kSubMenuItemEditChord = 1,
    kSubMenuItemEditVoice = 2,
    kSubMenuItemEditOther = 3,
    kSubMenuItemEditSave = 4,
    kSubMenuItemSectionSelect = 5,
    kSubMenuItemSectionChord = 6,
    kSubMenuItemSectionOther = 7,
    kSubMenuItemSectionSave = 8,
    kSubMenuItemEffectConnect = 9,
    kSubMenuItemEffectVariation = 10,
    kSubMenuItemEffectChorus = 11,
    kSubMenuItemEffectReverb = 12,
};

// The sub-menu bars: 0 phrase edit (place 7), 1 section edit (8), 2 effect (9).
enum SubMenuKind : std::int32_t { kSubMenuPhraseEdit = 0, kSubMenuSectionEdit = 1, kSubMenuEffect = 2 };

inline constexpr std::int64_t kSubMenuButtonTagBase = 1500;
inline constexpr std::int64_t kSubMenuCoverTagBase = 1550;

enum class ScreenStepKind {
    StoreSelectedView,       // value: the screen
    UpdateEditTarget,
    UpdateTransportButtons,  // the transport bar's button visibilities
    DismissKeyboard,
    ForgetTouchedControls,   // empty the list of touched controls
    HidePlace,               // place
    ShowPlace,               // place
    MarkBarForUpdate,        // place: the bar re-selects its button on the next update
    BarSelects,              // place: the bar; value: the item whose button it selects
    StoreSubMenu,            // value: the item, remembered for the menu of `place`'s bar
    ShowCover,               // place: the bar; value: the cover's tag
    HideCover,               // place: the bar; value: the cover's tag
};

struct ScreenStep {
    ScreenStepKind kind;
    std::int64_t place = -1;
    std::int64_t value = -1;
    bool operator==(const ScreenStep&) const = default;
};

// What the plan reads: the device, the remembered sub-screens and the
// section chord panel's keyboard button (ViewStates), and the current phrase.
struct ScreenContext {
    model::DeviceClass device = model::DeviceClass::Tablet;
    std::int64_t phraseEditSubMenu = kSubMenuItemEditRemix;
    std::int64_t sectionEditSubMenu = kSubMenuItemSectionSelect;
    std::int64_t effectSubMenu = kSubMenuItemEffectConnect;
    bool sectionChordKeyboardButton = false;
    bool phrasePartVoiceLink = false;  // the current phrase's part has voice link on
    bool phraseHasStyleFile = false;   // the current phrase has a style file name
};

// The context from the UI state store, with the facts of the current phrase.
ScreenContext screenContextFromStates(const model::ViewStates& states, model::DeviceClass device,
                                      bool phrasePartVoiceLink, bool phraseHasStyleFile);

// A switch to screen `screen`; a value outside 0-8 stops after hiding 13-29.
std::vector<ScreenStep> screenPlan(std::int64_t screen, const ScreenContext& context);

// A switch to sub-screen `item` on bar `menu`; another menu only dismisses
// the keyboard.
std::vector<ScreenStep> subScreenPlan(std::int64_t menu, std::int64_t item, const ScreenContext& context);

// The sub-screen a bar's update selects for the remembered one: voice only
// with voice link on, chord only for a phrase of recorded data, else remix.
std::int64_t substitutedSubMenuItem(std::int64_t menu, std::int64_t remembered, const ScreenContext& context);

// The phrase-edit bar's covers over chord and voice; no steps for the others.
std::vector<ScreenStep> subMenuCoverSteps(std::int64_t menu, const ScreenContext& context);

// The view selector's covers (place 5): phrase edit (tag 1452) is disabled
// without a valid current phrase; part voice (1453) is disabled while the
// current part has voice link on, unless it hosts an instrument app.
inline constexpr std::int64_t kViewSelectionCoverTagBase = 1450;
std::vector<ScreenStep> viewSelectionCoverSteps(bool currentPhraseValid, bool currentPartVoiceLink,
                                                bool currentPartHostsInstrumentApp);

// The place a bar of `menu` lives in (7, 8, 9), or -1.
std::int64_t subMenuPlace(std::int64_t menu);

// The last show or hide of each place the steps touch: true shown.
std::map<std::int64_t, bool> placeVisibility(const std::vector<ScreenStep>& steps);

}  // namespace nw::mainscreen::grid
