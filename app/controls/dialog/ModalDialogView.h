// The app's one kind of modal dialog, with the frame every type shares and
// the four simple types (message, confirmation, checkable confirmation, file
// name). A screen creates one with its type, title and captions, fills it,
// and shows it with the show operation of its type; the answer comes back
// through the handler kept until it closes. While any dialog is up,
// isDialogShowing() is true. A shown dialog lies over the key window's root
// and deletes itself (deleteLater) once it closes: keep a QPointer to look at
// it afterwards. One never shown belongs to its creator. Main thread only.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/dialog/ModalDialogHandlers.h"
#include "platform/foundation/PropertyList.h"
#include "app/controls/views/TouchBlockingView.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::app {

class ModalDialogForm;

class ModalDialogView : public TouchBlockingView {
public:
    // Tags of the dialog's parts.
    enum Tag {
        kPanelTag = 2000,
        kTitleTag = 2001,
        kMessageTag = 2002,
        kNameFieldTag = 2003,
        kCheckboxTag = 2012,
        kCheckboxCaptionTag = 2013,
    };

    ModalDialogView(ModalDialogType type, const QString& title, const std::optional<QString>& cancelButtonTitle,
                    const std::optional<QString>& okButtonTitle, bool okButtonDestructive);
    ~ModalDialogView() override;

    ModalDialogType type() const { return type_; }

    // Show operations; each but the first does nothing on a dialog of another type.
    void showWithCompletion(std::function<void()> completion);
    void showWithConfirmationResult(std::function<void(bool cancelled)> result);
    void showWithCheckableConfirmationResult(std::function<void(bool cancelled, bool checked)> result);
    void showWithFileNameResult(std::function<void(bool cancelled, std::optional<QString> name)> result);

    // The form types' show operations, each for its own type only.
    void showWithExportResult(std::function<void(bool cancelled, bool song, bool toCantor, std::int64_t format)> result);
    void showWithNormalTrackSettingsResult(
        std::function<void(bool cancelled, std::optional<QString> name, std::int64_t color, bool voiceLink)> result);
    // `update` hears every change of the channel (0 to 15) before OK or Cancel.
    void showWithInstAppTrackSettingsUpdate(std::function<void(std::int64_t channel)> update,
                                            std::function<void(bool cancelled, std::int64_t color)> result);
    void showWithSectionLoadConfigResult(std::function<void(bool loadPhrases, bool loadChords)> result);
    // Only once a conflict list is set; row 0 comes selected.
    void showWithConflictResolutionResult(std::function<void(std::optional<plist::Value> entry)> result);
    void showWithNewProjectResult(std::function<void(std::int64_t sectionLengthBeats, bool voiceLink)> result);

    // The form types' setters; each does nothing on a type without its control.
    void setSectionExportFirstSectionID(char first, char last);
    void updateExportMessageLebelAndOKButton();
    void setTrackColorIndex(std::int64_t index);
    void setVoiceLinkButtonSelected(bool selected);
    void setTransmitChannel(std::int64_t channel);
    void setPhraseLoadable(bool phrase, bool chord);
    // None and an empty list are ignored; the rows are a copy, newest first.
    void setConflictDataList(const std::optional<plist::Array>& list);
    // 32 selects the 8-measure length, 16 the 4-measure one; others nothing.
    void setSectionLength(std::int64_t beats);
    ModalDialogForm* form() const { return form_.get(); }

    // Whether the cloud-storage link is signed in, for the export message;
    // the shell names the uploader's answer, NO until it does.
    static void setCloudLinkSignedInQuery(std::function<bool()> query);
    static bool cloudLinkSignedIn();

    void show();
    void hide();
    bool isShown() const { return shown_; }
    static bool isDialogShowing();

    void setMessageLabelText(const QString& text);
    void setCheckboxText(const QString& text);
    void setCheckboxChecked(bool checked);
    void setNameFieldText(const std::optional<QString>& text);
    void setInputtingNameForCantor(bool cantor);
    bool inputtingNameForCantor() const { return inputtingNameForCantor_; }

    void okButtonDidTap();
    void cancelButtonDidTap();
    bool accessibilityPerformEscape();

    CustomButton* okButton() const { return okButton_; }
    CustomButton* cancelButton() const { return cancelButton_; }
    QLabel* panel() const { return panel_; }
    QLineEdit* nameField() const { return nameField_; }
    // Where the panel rests (it slides away from it while the name is edited).
    QPoint panelHome() const { return panelHome_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textFieldDidChange();
    void textFieldDidBeginEditing();
    void textFieldDidEndEditing();
    void slidePanelTo(int y);
    void checkboxDidTap();

    ModalDialogType type_;
    ModalDialogHandlers handlers_;
    bool inputtingNameForCantor_ = false;
    bool shown_ = false;
    bool editing_ = false;
    QSizeF originalMessageLabelSize_;
    QLabel* panel_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    CustomButton* checkbox_ = nullptr;
    QLabel* checkboxCaption_ = nullptr;
    CustomButton* okButton_ = nullptr;
    CustomButton* cancelButton_ = nullptr;
    QPoint panelHome_;
    std::shared_ptr<dispatch::Timer> slide_;
    std::unique_ptr<ModalDialogForm> form_;
};

}  // namespace nw::app
