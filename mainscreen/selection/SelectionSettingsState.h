// The selection pop-up's state without its widget: the target code and
// the conditional action buttons it shows, the mode pair and its cover, and
// whether anything is selected (the conditional buttons' covers). The mode
// itself (single or additional) lives in the UI state, which the pop-up
// reads and writes through the two functions it is given. Main thread only.
#pragma once

#include "mainscreen/selection/SelectionTargets.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace nw::mainscreen {

inline constexpr const char* kSelectionDidChangeNotification = "selection_did_change";

// What the widget shows.
struct SelectionSettingsLook {
    bool singleSelected = false;
    bool additionalSelected = false;
    bool modeEnabled = false;
    bool modeCoverShown = true;            // until the first setSelectionModeEnabled
    SelectionTargets shown;                // to start, to end, part, note
    bool conditionalEnabled = false;       // the four shown or not
    bool conditionalCoversShown = true;    // until the first selection report
    bool operator==(const SelectionSettingsLook&) const = default;
};

enum class SelectionModeButton { Single, Additional, Other };

class SelectionSettingsState {
public:
    SelectionSettingsState(std::function<bool()> readSingle, std::function<void(bool)> writeSingle);

    std::int32_t targetView() const { return targetView_; }
    void setTargetView(std::int32_t code);
    void setSelectionModeEnabled(bool enabled);
    void updateSelectionModeButtons();
    // A touch on a mode button: single writes YES, additional NO, anything
    // else nothing; then the pair follows the UI state again, so the touched
    // button ends up selected even when it already was.
    void selectionModeDidChange(SelectionModeButton sender);
    // Whether anything is selected now (the "selection_did_change" report).
    void selectionDidChange(bool selected);

    const SelectionSettingsLook& look() const { return look_; }

private:
    std::function<bool()> readSingle_;
    std::function<void(bool)> writeSingle_;
    std::int32_t targetView_ = kSelectionTargetOther;
    SelectionSettingsLook look_;
};

// The transport bar's side of a target code: the pop-up takes the code and
// its mode rule; the answer is whether the bar's selection button is enabled.
bool updateSelectionConfigButtonForView(SelectionSettingsState& popup, std::int32_t code);

// The report's "selected" boolean from its user information (a boolean, or
// a number where non-zero is YES); nothing when it is missing.
std::optional<bool> selectionPresenceFromUserInfo(const plist::Dictionary& userInfo);

}  // namespace nw::mainscreen
