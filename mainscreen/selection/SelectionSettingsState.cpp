/*
 * Turns target codes, mode touches and selection reports into the flags of one
 * SelectionSettingsLook. The mode itself is not stored here: a refresh reads it back through
 * readSingle_, so a change made elsewhere shows after the next refresh. The transport bar's call
 * sets the target first, then applies the code's mode rule, which refreshes the pair when it
 * enables it.
 */
#include "mainscreen/selection/SelectionSettingsState.h"

namespace nw::mainscreen {

SelectionSettingsState::SelectionSettingsState(std::function<bool()> readSingle, std::function<void(bool)> writeSingle)
    : readSingle_(std::move(readSingle)), writeSingle_(std::move(writeSingle)) {
    // readSingle must already be callable here, because the refresh below runs it at once and an
    // empty std::function would throw.
    setTargetView(kSelectionTargetOther);
    updateSelectionModeButtons();
}

void SelectionSettingsState::setTargetView(std::int32_t code) {
    targetView_ = code;
    look_.shown = selectionTargetsForCode(code);
}

void SelectionSettingsState::setSelectionModeEnabled(bool enabled) {
    look_.modeEnabled = enabled;
    look_.modeCoverShown = !enabled;
    // Disabling clears both flags, so enabling has to read the mode again to select one.
    if (enabled) {
        updateSelectionModeButtons();
    } else {
        look_.singleSelected = false;
        look_.additionalSelected = false;
    }
}

void SelectionSettingsState::updateSelectionModeButtons() {
    const bool single = readSingle_();
    look_.singleSelected = single;
    look_.additionalSelected = !single;
}

void SelectionSettingsState::selectionModeDidChange(SelectionModeButton sender) {
    if (sender == SelectionModeButton::Single) writeSingle_(true);
    if (sender == SelectionModeButton::Additional) writeSingle_(false);
    updateSelectionModeButtons();
}

void SelectionSettingsState::selectionDidChange(bool selected) {
    look_.conditionalEnabled = selected;
    look_.conditionalCoversShown = !selected;
}

bool updateSelectionConfigButtonForView(SelectionSettingsState& popup, std::int32_t code) {
    popup.setTargetView(code);
    popup.setSelectionModeEnabled(selectionModeEnabledForCode(code));
    return selectionButtonEnabledForCode(code);
}

std::optional<bool> selectionPresenceFromUserInfo(const plist::Dictionary& userInfo) {
    const auto it = userInfo.find("selected");
    if (it == userInfo.end()) return std::nullopt;
    if (const bool* b = it->second.asBool()) return *b;
    if (const std::int64_t* i = it->second.asInteger()) return *i != 0;
    if (const double* r = it->second.asReal()) return *r != 0;
    // A value of another type, such as a string, gives nothing rather than false.
    return std::nullopt;
}

}  // namespace nw::mainscreen
