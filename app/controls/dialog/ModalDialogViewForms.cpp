// ModalDialogView's operations of the form types: each forwards to the
// form's controls and shows the dialog with its handler.
#include <utility>

#include "app/controls/dialog/ModalDialogForm.h"
#include "app/controls/dialog/ModalDialogView.h"

namespace nw::app {

namespace {

using T = ModalDialogType;

// The static inside the function is built at the first call, so the query can be set at any time,
// even during static initialisation. The reference lets the setter and the reader share one
// object.
std::function<bool()>& cloudLinkQuery() {
    static std::function<bool()> query;
    return query;
}

}  // namespace

void ModalDialogView::setCloudLinkSignedInQuery(std::function<bool()> query) { cloudLinkQuery() = std::move(query); }

// The query runs anew at each call, so a later sign-in is seen; with none set the answer is false.
bool ModalDialogView::cloudLinkSignedIn() { return cloudLinkQuery() ? cloudLinkQuery()() : false; }

void ModalDialogView::showWithExportResult(std::function<void(bool, bool, bool, std::int64_t)> result) {
    // The type test also protects form_, which is null on the simple types.
    if (type_ != T::ModalDialogTypeExport) return;
    handlers_.exportResult = std::move(result);
    // Applied before show(), so the stored choice is in place when the dialog appears.
    form_->applyStoredExportType();
    show();
}

void ModalDialogView::showWithNormalTrackSettingsResult(
    std::function<void(bool, std::optional<QString>, std::int64_t, bool)> result) {
    if (type_ != T::ModalDialogTypeNormalTrackSettings) return;
    handlers_.normalTrackSettingsResult = std::move(result);
    show();
}

void ModalDialogView::showWithInstAppTrackSettingsUpdate(std::function<void(std::int64_t)> update,
                                                         std::function<void(bool, std::int64_t)> result) {
    if (type_ != T::ModalDialogTypeInstAppTrackSettings) return;
    // The update goes to the form and not to handlers_, since it may run many times while a result
    // handler runs once.
    form_->setTransmitChannelUpdate(std::move(update));
    handlers_.instAppTrackSettingsResult = std::move(result);
    show();
}

void ModalDialogView::showWithSectionLoadConfigResult(std::function<void(bool, bool)> result) {
    if (type_ != T::ModalDialogTypeSectionLoadConfig) return;
    handlers_.sectionLoadConfigResult = std::move(result);
    show();
}

void ModalDialogView::showWithConflictResolutionResult(std::function<void(std::optional<plist::Value>)> result) {
    // The type is tested first, because only then is form_ certain to exist. Without a list there
    // is no row to select, so the dialog stays closed and the handler is not kept.
    if (type_ != T::ModalDialogTypeConflictResolution || !form_->hasConflictList()) return;
    handlers_.conflictResolutionResult = std::move(result);
    form_->selectFirstConflict();
    show();
}

void ModalDialogView::showWithNewProjectResult(std::function<void(std::int64_t, bool)> result) {
    if (type_ != T::ModalDialogTypeNewProject) return;
    handlers_.newProjectResult = std::move(result);
    show();
}

void ModalDialogView::setSectionExportFirstSectionID(char first, char last) {
    if (type_ == T::ModalDialogTypeExport) form_->setSectionLetters(first, last);
}

// Here and in the setters below, form_ is null on the four simple types and the call does nothing.
void ModalDialogView::updateExportMessageLebelAndOKButton() {
    if (form_) form_->updateExportMessageAndOKButton();
}

void ModalDialogView::setTrackColorIndex(std::int64_t index) {
    if (form_) form_->setTrackColorIndex(index);
}

void ModalDialogView::setVoiceLinkButtonSelected(bool selected) {
    if (form_) form_->setVoiceLinkButtonSelected(selected);
}

void ModalDialogView::setTransmitChannel(std::int64_t channel) {
    if (form_) form_->setTransmitChannel(channel);
}

void ModalDialogView::setPhraseLoadable(bool phrase, bool chord) {
    if (form_) form_->setPhraseLoadable(phrase, chord);
}

// Has to come before showWithConflictResolutionResult(), which refuses to show without a list.
void ModalDialogView::setConflictDataList(const std::optional<plist::Array>& list) {
    if (form_) form_->setConflictDataList(list);
}

void ModalDialogView::setSectionLength(std::int64_t beats) {
    if (form_) form_->setSectionLength(beats);
}

}  // namespace nw::app
