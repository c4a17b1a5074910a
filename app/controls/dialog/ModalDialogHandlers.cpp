#include "app/controls/dialog/ModalDialogHandlers.h"

#include <utility>

namespace nw::app {

bool ModalDialogHandlers::ok(const Values& v) {
    if (completion) {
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
    } else {
        return false;
    }
    return true;
}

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
    } else {
        return false;
    }
    return true;
}

void ModalDialogHandlers::clear() {
    completion = nullptr;
    confirmationResult = nullptr;
    checkableConfirmationResult = nullptr;
    fileNameResult = nullptr;
}

bool ModalDialogHandlers::anySet() const {
    return completion || confirmationResult || checkableConfirmationResult || fileNameResult;
}

ModalDialogHandlers::Escape ModalDialogHandlers::escapeFor(ModalDialogType type) {
    return type == ModalDialogType::ModalDialogTypeMessage || type == ModalDialogType::ModalDialogTypeConflictResolution
               ? Escape::Ok
               : Escape::Cancel;
}

}  // namespace nw::app
