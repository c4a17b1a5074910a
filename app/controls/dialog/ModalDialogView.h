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
#include "app/controls/views/TouchBlockingView.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::app {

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
};

}  // namespace nw::app
