/*
 * Delivers the dialog's outcome to one waiting handler per call. OK and Cancel walk the slots in a
 * fixed order and stop at the first one set, so if two are set the later one stays in place for
 * another call. The return value tells the caller whether anything ran.
 */
#include "app/controls/dialog/ModalDialogHandlers.h"

#include <utility>

namespace nw::app {

bool ModalDialogHandlers::ok(const Values& v) {
    if (completion) {
        // The handler moves to a local first, which keeps its captures alive during the call even
        // if it clears or refills the slots. No member is read after the call, and the branches
        // below follow the same pattern.
        auto h = std::exchange(completion, nullptr);
        h();
    } else if (confirmationResult) {
        auto h = std::exchange(confirmationResult, nullptr);
        h(false);
    } else if (checkableConfirmationResult) {
        auto h = std::exchange(checkableConfirmationResult, nullptr);
        h(false, v.checked);
    } else if (fileNameResult) {
        auto h = std::exchange(fileNameResult, nullptr);
        h(false, v.name);
    } else if (exportResult) {
        auto h = std::exchange(exportResult, nullptr);
        h(false, v.song, v.toCantor, v.formatIndex);
    } else if (normalTrackSettingsResult) {
        auto h = std::exchange(normalTrackSettingsResult, nullptr);
        h(false, v.name, v.colorIndex, v.voiceLink);
    } else if (instAppTrackSettingsResult) {
        auto h = std::exchange(instAppTrackSettingsResult, nullptr);
        h(false, v.colorIndex);
    } else if (sectionLoadConfigResult) {
        auto h = std::exchange(sectionLoadConfigResult, nullptr);
        h(v.loadPhrases, v.loadChords);
    } else if (conflictResolutionResult) {
        auto h = std::exchange(conflictResolutionResult, nullptr);
        // The entry is passed on as it is, so the handler must cope with an empty optional when no
        // conflict was chosen.
        h(v.conflict);
    } else if (newProjectResult) {
        auto h = std::exchange(newProjectResult, nullptr);
        h(v.sectionLength, v.voiceLink);
    } else {
        return false;
    }
    return true;
}

// Looks only at the slots whose handlers take a cancelled flag. If just a section load, conflict
// or new project handler is set, nothing runs, the slot stays filled and the answer is false.
bool ModalDialogHandlers::cancel(const Values& v) {
    // The completion is never called on Cancel.
    if (confirmationResult) {
        auto h = std::exchange(confirmationResult, nullptr);
        h(true);
    } else if (checkableConfirmationResult) {
        auto h = std::exchange(checkableConfirmationResult, nullptr);
        h(true, v.checked);
    } else if (fileNameResult) {
        auto h = std::exchange(fileNameResult, nullptr);
        h(true, std::nullopt);
    } else if (exportResult) {
        auto h = std::exchange(exportResult, nullptr);
        // A cancelled handler gets fillers, with -1 for an index, so it must test the flag before
        // using the other arguments.
        h(true, false, false, -1);
    } else if (normalTrackSettingsResult) {
        auto h = std::exchange(normalTrackSettingsResult, nullptr);
        h(true, std::nullopt, -1, false);
    } else if (instAppTrackSettingsResult) {
        auto h = std::exchange(instAppTrackSettingsResult, nullptr);
        h(true, -1);
    } else {
        return false;
    }
    return true;
}

// Drops the handlers without calling them, so whoever waits for a result hears nothing.
void ModalDialogHandlers::clear() {
    completion = nullptr;
    confirmationResult = nullptr;
    checkableConfirmationResult = nullptr;
    fileNameResult = nullptr;
    exportResult = nullptr;
    normalTrackSettingsResult = nullptr;
    instAppTrackSettingsResult = nullptr;
    sectionLoadConfigResult = nullptr;
    conflictResolutionResult = nullptr;
    newProjectResult = nullptr;
}

bool ModalDialogHandlers::anySet() const {
    return completion || confirmationResult || checkableConfirmationResult || fileNameResult || exportResult ||
           normalTrackSettingsResult || instAppTrackSettingsResult || sectionLoadConfigResult ||
           conflictResolutionResult || newProjectResult;
}

// The message and conflict types go to OK because cancel() never looks at completion or
// conflictResolutionResult.
ModalDialogHandlers::Escape ModalDialogHandlers::escapeFor(ModalDialogType type) {
    return type == ModalDialogType::ModalDialogTypeMessage || type == ModalDialogType::ModalDialogTypeConflictResolution
               ? Escape::Ok
               : Escape::Cancel;
}

}  // namespace nw::app
