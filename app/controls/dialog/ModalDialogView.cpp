/*
 * Builds a modal dialog from images and fixed measures, lays it over the key window's root and
 * closes it with an answer. A show operation stores its handler in handlers_ and calls show(),
 * which counts the dialog in gShownDialogs. OK, Cancel or Escape gathers the controls' values,
 * runs the handler while the dialog is still up, and then calls hide(), which takes the count back
 * and schedules the deletion. Meanwhile focus on the name field moves the panel up and back
 * through one timer, slide_, and a change of its text decides whether OK is enabled.
 */
#include "app/controls/dialog/ModalDialogView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

#include "app/controls/ControlImages.h"
#include "app/controls/dialog/FileNameRule.h"
#include "app/controls/dialog/ModalDialogForm.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/BundleImage.h"
#include "model/AppUtility.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {

namespace {

// Dialogs on screen now: the flag is up while any is, so an OK handler that
// opens a second dialog keeps it up after the first one's hide.
int gShownDialogs = 0;

constexpr double kSlideSeconds = 0.3;
constexpr double kSlideFrameSeconds = 1.0 / 60;

const char* panelImageName(ModalDialogType type) {
    switch (type) {
    case ModalDialogType::ModalDialogTypeFileName: return "nw_bg_popup_filesave.png";
    case ModalDialogType::ModalDialogTypeExport:
    case ModalDialogType::ModalDialogTypeConflictResolution: return "nw_bg_popup_notice_icloud.png";
    case ModalDialogType::ModalDialogTypeNormalTrackSettings:
    case ModalDialogType::ModalDialogTypeInstAppTrackSettings: return "nw_bg_popup_partsetting.png";
    default: return "nw_bg_popup_notice.png";
    }
}

// The numbers are values of ModalDialogType, so the order of that enum matters here as it does in
// the constructor's range tests. Values 3, 5 and 7 get no message label, and message_ then stays
// null.
bool hasMessage(ModalDialogType t) {
    const int v = static_cast<int>(t);
    return v == 0 || v == 1 || v == 2 || v == 4 || v == 6 || v == 8 || v == 9;
}

bool hasNameField(ModalDialogType t) {
    return t == ModalDialogType::ModalDialogTypeFileName || t == ModalDialogType::ModalDialogTypeNormalTrackSettings;
}

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel geometry
// whatever resolution Qt assumes for fonts.
QFont systemFont(int pixels, bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

// Lays the parts out once, with one set of measures for a phone and one for larger devices. The
// dialog has no parent until show() gives it one. The labels, field and buttons are children of
// the panel, so sliding the panel carries them along.
ModalDialogView::ModalDialogView(ModalDialogType type, const QString& title,
                                 const std::optional<QString>& cancelButtonTitle,
                                 const std::optional<QString>& okButtonTitle, bool okButtonDestructive)
    : TouchBlockingView(nullptr, QColor(0, 0, 0, 128)), type_(type) {
    const bool phone = model::isPhone();
    resize(AppWindow::rootSizeForDeviceClass());
    setFocusPolicy(Qt::StrongFocus);

    const QImage panelImage = deviceImage(panelImageName(type));
    panel_ = new QLabel(this);
    panel_->setPixmap(QPixmap::fromImage(panelImage));
    panel_->resize(panelImage.size());
    panelHome_ = QPoint((width() - panelImage.width()) / 2, (height() - panelImage.height()) / 2);
    panel_->move(panelHome_);
    setViewTag(panel_, kPanelTag);
    const int pw = panel_->width(), ph = panel_->height();

    title_ = new QLabel(title, panel_);
    title_->setFont(systemFont(phone ? 16 : 26, true));
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    const int titleInset = phone ? 10 : 20;
    // The inset counts on both sides: a phone panel 300 wide gives a title 280 wide. std::max
    // keeps the width from going negative when the panel is narrower than its insets.
    title_->setGeometry(titleInset, phone ? 5 : 6, std::max(0, pw - 2 * titleInset), phone ? 20 : 40);
    setViewTag(title_, kTitleTag);

    if (hasMessage(type)) {
        message_ = new QLabel(panel_);
        message_->setFont(systemFont(phone ? 13 : 20, false));
        message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        message_->setWordWrap(true);
        message_->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        const int inset = phone ? 20 : 40;
        // On a phone the export and conflict messages start at 34, six pixels above the 40 of the
        // other types; larger devices use 70 for both.
        const bool lowTop = phone && (type == ModalDialogType::ModalDialogTypeExport ||
                                      type == ModalDialogType::ModalDialogTypeConflictResolution);
        message_->setGeometry(inset, phone ? (lowTop ? 34 : 40) : 70, std::max(0, pw - 2 * inset), phone ? 50 : 80);
        originalMessageLabelSize_ = message_->size();
        setViewTag(message_, kMessageTag);
    }

    if (hasNameField(type)) {
        nameField_ = new QLineEdit(panel_);
        nameField_->setFont(systemFont(phone ? 14 : 20, true));
        nameField_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        nameField_->setClearButtonEnabled(true);
        nameField_->setFrame(false);
        nameField_->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: rgba(255, 255, 255, 90); }"));
        const int inset = phone ? 20 : 40;
        nameField_->setGeometry(inset, phone ? 45 : 90, std::max(0, pw - 2 * inset), phone ? 28 : 50);
        setViewTag(nameField_, kNameFieldTag);
        connect(nameField_, &QLineEdit::textChanged, this, [this] { textFieldDidChange(); });
        // The return key ("Done") ends editing.
        connect(nameField_, &QLineEdit::returnPressed, this, [this] { nameField_->clearFocus(); textFieldDidEndEditing(); });
        // QLineEdit has no signal for gaining focus, so eventFilter() watches the field and turns
        // focus changes into the begin and end of editing.
        nameField_->installEventFilter(this);
    }

    if (type == ModalDialogType::ModalDialogTypeCheckableConfirmation) {
        checkbox_ = new CustomButton(panel_);
        checkbox_->setNormalImage(deviceImage("nw_btn_checkbox_off.png"), deviceImage("nw_btn_checkbox_on.png"));
        const QSize box = deviceImage("nw_btn_checkbox_off.png").size();
        const int left = phone ? 20 : 40;
        const int top = phone ? 88 : 160;
        checkbox_->setGeometry(QRect(QPoint(left, top), box));
        setViewTag(checkbox_, kCheckboxTag);
        checkboxCaption_ = new QLabel(panel_);
        checkboxCaption_->setFont(systemFont(phone ? 10 : 16, false));
        checkboxCaption_->setWordWrap(true);
        checkboxCaption_->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        // The caption keeps the checkbox's left margin on its right side too. With a box 24 wide
        // on a phone panel 300 wide it starts at 20 + 24 + 5 = 49 and is 300 - 49 - 20 = 231 wide.
        const int captionLeft = left + box.width() + (phone ? 5 : 10);
        checkboxCaption_->setGeometry(captionLeft, top, std::max(0, pw - captionLeft - left), box.height());
        setViewTag(checkboxCaption_, kCheckboxCaptionTag);
        // A clear button over the caption makes the caption a part of the checkbox.
        auto* captionButton = new CustomButton(panel_);
        captionButton->setNormalImage(BundleImage::unprefixed("common_nw_btn_clear.png"), QImage());
        captionButton->setGeometry(checkboxCaption_->geometry());
        checkbox_->setAction([this](CustomButton&) { checkboxDidTap(); });
        captionButton->setAction([this](CustomButton&) { checkboxDidTap(); });
    }

    const QFont buttonFont = systemFont(phone ? 14 : 24, true);
    const QImage plainOff = deviceImage("nw_btn_popup_plain_off.png");
    // Values 1 to 6 have a Cancel button. For the others cancelButton_ stays null and OK stands
    // alone in the middle.
    const int hasCancel = static_cast<int>(type) >= 1 && static_cast<int>(type) <= 6;
    const QSize buttonSize = plainOff.size();
    const int bottomGap = phone ? 8 : 16, between = phone ? 10 : 20;
    const int y = ph - bottomGap - buttonSize.height();
    if (hasCancel) {
        cancelButton_ = new CustomButton(panel_);
        cancelButton_->setNormalImage(plainOff, deviceImage("nw_btn_popup_plain_on.png"));
        cancelButton_->setFont(buttonFont);
        cancelButton_->setText(cancelButtonTitle.value_or(QString()));
        cancelButton_->setGeometry(QRect(QPoint(pw / 2 - between / 2 - buttonSize.width(), y), buttonSize));
        cancelButton_->setAction([this](CustomButton&) { cancelButtonDidTap(); });
    }
    okButton_ = new CustomButton(panel_);
    if (okButtonDestructive) {
        okButton_->setNormalImage(deviceImage("nw_btn_popup_plainred_off.png"), deviceImage("nw_btn_popup_plainred_on.png"));
    } else {
        okButton_->setNormalImage(plainOff, deviceImage("nw_btn_popup_plain_on.png"));
        okButton_->setImage(deviceImage("nw_btn_popup_plain_dis.png"), CustomButton::State::Disabled);
    }
    okButton_->setFont(buttonFont);
    okButton_->setText(okButtonTitle.value_or(QString()));
    okButton_->setTitleColor(Qt::white, CustomButton::State::Normal);
    okButton_->setTitleColor(QColor(255, 255, 255, 128), CustomButton::State::Disabled);
    // With a phone panel 300 wide and buttons 120 wide, Cancel starts at 150 - 5 - 120 = 25 and OK
    // at 150 + 5 = 155; alone, OK starts at 90.
    const int okX = hasCancel ? pw / 2 + between / 2 : (pw - buttonSize.width()) / 2;
    okButton_->setGeometry(QRect(QPoint(okX, y), buttonSize));
    okButton_->setAction([this](CustomButton&) { okButtonDidTap(); });
    // Types from the export one upwards have a form. It comes last because it is handed this
    // dialog and its panel, whose common parts exist by now. On the lower types form_ stays null,
    // hence the tests before its use.
    if (static_cast<int>(type) >= static_cast<int>(ModalDialogType::ModalDialogTypeExport))
        form_ = std::make_unique<ModalDialogForm>(*this, panel_);
}

ModalDialogView::~ModalDialogView() {
    if (slide_) slide_->cancel();
    // The base class deletes the child widgets after this body, so the filter comes off first and
    // no late focus event of the field comes back to a half-destroyed dialog.
    if (nameField_) nameField_->removeEventFilter(this);
    if (shown_) --gShownDialogs;
}

bool ModalDialogView::isDialogShowing() { return gShownDialogs > 0; }

void ModalDialogView::showWithCompletion(std::function<void()> completion) {
    handlers_.completion = std::move(completion);
    show();
}

void ModalDialogView::showWithConfirmationResult(std::function<void(bool)> result) {
    if (type_ != ModalDialogType::ModalDialogTypeConfirmation) return;
    handlers_.confirmationResult = std::move(result);
    show();
}

void ModalDialogView::showWithCheckableConfirmationResult(std::function<void(bool, bool)> result) {
    if (type_ != ModalDialogType::ModalDialogTypeCheckableConfirmation) return;
    handlers_.checkableConfirmationResult = std::move(result);
    show();
}

void ModalDialogView::showWithFileNameResult(std::function<void(bool, std::optional<QString>)> result) {
    if (type_ != ModalDialogType::ModalDialogTypeFileName) return;
    handlers_.fileNameResult = std::move(result);
    show();
    // show() gives up without a key window; there is then nothing to focus or slide.
    if (!shown_) return;
    nameField_->setFocus();
    // Focus may not arrive at once, for instance in an inactive window, so editing is begun here
    // as well. If the focus event did come, editing_ makes this call do nothing.
    textFieldDidBeginEditing();
    // A field left empty has never sent textChanged, so the name is judged once by hand; an empty
    // one starts with OK disabled.
    textFieldDidChange();
}

// Does nothing without a root view or when already shown, so a dialog is counted once. setParent()
// hides a widget, which is why QWidget::show() has to follow it. The dialog takes the focus itself
// so that Escape reaches keyPressEvent().
void ModalDialogView::show() {
    AppWindow* window = AppWindow::keyWindow();
    QWidget* root = window ? window->rootView() : nullptr;
    if (!root || shown_) return;
    setParent(root);
    setGeometry(root->rect());
    QWidget::show();
    raise();
    setFocus();
    shown_ = true;
    ++gShownDialogs;
    Accessibility::postScreenChanged(nameField_ ? static_cast<QWidget*>(nameField_) : message_);
}

void ModalDialogView::hide() {
    // A dialog not on screen changes and posts nothing.
    if (!shown_) return;
    // Clears editing_ before QWidget::hide(), whose focus loss would otherwise start a new slide
    // after the timer is gone. This call starts a slide itself, so the cancel must come after it.
    if (editing_) textFieldDidEndEditing();
    if (slide_) slide_->cancel();
    slide_.reset();
    // A handler that has not run is dropped here unheard: calling hide() directly reports no
    // answer.
    handlers_.clear();
    // Cleared together with the count, so the destructor does not take this dialog off a second
    // time.
    shown_ = false;
    --gShownDialogs;
    QWidget::hide();
    Accessibility::postScreenChanged(nullptr);
    // The call often comes from a button's own action, so the dialog and its buttons must live
    // until control is back in the event loop.
    deleteLater();
}

// The width stays and the height becomes what the wrapped text needs at that width, so a long text
// makes the label grow downwards. The export type first goes back to the size the constructor gave
// the label.
void ModalDialogView::setMessageLabelText(const QString& text) {
    if (!message_) return;
    if (type_ == ModalDialogType::ModalDialogTypeExport) message_->resize(originalMessageLabelSize_.toSize());
    message_->setText(text);
    message_->resize(message_->width(), message_->heightForWidth(message_->width()));
}

void ModalDialogView::setCheckboxText(const QString& text) {
    if (checkboxCaption_) checkboxCaption_->setText(text);
}

void ModalDialogView::setCheckboxChecked(bool checked) {
    if (checkbox_) checkbox_->setSelected(checked);
}

void ModalDialogView::checkboxDidTap() { checkbox_->setSelected(!checkbox_->isSelected()); }

void ModalDialogView::setNameFieldText(const std::optional<QString>& text) {
    if (nameField_) nameField_->setText(text.value_or(QString()));
}

// Only stores the flag; the name is judged by it at the next text change or when the dialog is
// shown. Other types with a name field keep it false.
void ModalDialogView::setInputtingNameForCantor(bool cantor) {
    if (type_ == ModalDialogType::ModalDialogTypeFileName) inputtingNameForCantor_ = cantor;
}

void ModalDialogView::textFieldDidChange() {
    if (!nameField_) return;
    const auto verdict = FileNameRule::check(nameField_->text(), inputtingNameForCantor_);
    if (verdict.colour != FileNameRule::Colour::Unchanged) {
        QPalette p = nameField_->palette();
        p.setColor(QPalette::Text, verdict.colour == FileNameRule::Colour::Red ? Qt::red : Qt::black);
        nameField_->setPalette(p);
        // A colour in a style sheet wins over the palette, so the red or black has to be written
        // here as well to be seen.
        nameField_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: rgba(255, 255, 255, 90); }")
                                      .arg(verdict.colour == FileNameRule::Colour::Red ? "red" : "black"));
    }
    okButton_->setEnabled(verdict.acceptable);
}

void ModalDialogView::textFieldDidBeginEditing() {
    if (editing_) return;
    editing_ = true;
    const bool phone = model::isPhone();
    // With the panel at rest at 200, a phone's file-name dialog slides to 200 - 90 = 110. The
    // target counts from panelHome_, not from the present place, so repeated editing does not add
    // up.
    const int by = type_ == ModalDialogType::ModalDialogTypeFileName ? (phone ? 90 : 110) : (phone ? 60 : 160);
    slidePanelTo(panelHome_.y() - by);
}

void ModalDialogView::textFieldDidEndEditing() {
    if (!editing_) return;
    editing_ = false;
    slidePanelTo(panelHome_.y());
}

void ModalDialogView::slidePanelTo(int y) {
    // 0.3 s on the main queue's clock, one frame a sixtieth of a second.
    if (slide_) slide_->cancel();
    // Starting from where the panel is now lets a slide that interrupts another go on without a
    // jump.
    const double from = panel_->y();
    const double start = platform::clock().now();
    QPointer<ModalDialogView> self(this);
    slide_ = dispatch::scheduleTimer(dispatch::mainQueue(), kSlideFrameSeconds, true,
                                     [self, from, y, start](dispatch::Timer& t) {
                                         if (!self) return t.cancel();
                                         // The share comes from elapsed time, not from counted
                                         // frames, so late frames do not stretch the slide. From
                                         // 200 to 110, after 0.15 s it is 0.5 and the panel is at
                                         // 155; the cap at 1.0 makes the last frame land exactly
                                         // on the target.
                                         const double f = std::min(1.0, (platform::clock().now() - start) / kSlideSeconds);
                                         self->panel_->move(self->panelHome_.x(),
                                                            static_cast<int>(std::lround(from + (y - from) * f)));
                                         if (f >= 1.0) t.cancel();
                                     });
}

// The values are read before the handler runs, because the handler may delete the dialog; the
// QPointer then skips hide(). If the handler has already closed it, hide() finds shown_ false and
// returns.
void ModalDialogView::okButtonDidTap() {
    ModalDialogHandlers::Values v;
    if (form_) form_->fillValues(v);
    if (checkbox_) v.checked = checkbox_->isSelected();
    if (nameField_) v.name = nameField_->text();
    QPointer<ModalDialogView> self(this);
    handlers_.ok(v);
    if (self) hide();
}

// Works as OK does but leaves the name unread; a cancelled file-name dialog reports none.
void ModalDialogView::cancelButtonDidTap() {
    ModalDialogHandlers::Values v;
    if (form_) form_->fillValues(v);
    if (checkbox_) v.checked = checkbox_->isSelected();
    QPointer<ModalDialogView> self(this);
    handlers_.cancel(v);
    if (self) hide();
}

// Answers as the type's escape rule says: OK for values 0 and 8, Cancel for the rest, even where
// no Cancel button exists.
bool ModalDialogView::accessibilityPerformEscape() {
    if (ModalDialogHandlers::escapeFor(type_) == ModalDialogHandlers::Escape::Ok)
        okButtonDidTap();
    else
        cancelButtonDidTap();
    return true;
}

void ModalDialogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && shown_) {
        accessibilityPerformEscape();
        event->accept();
        return;
    }
    TouchBlockingView::keyPressEvent(event);
}

// Only listens: the event goes on to the base class, so the field still handles its own focus.
bool ModalDialogView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nameField_) {
        if (event->type() == QEvent::FocusIn) textFieldDidBeginEditing();
        if (event->type() == QEvent::FocusOut) textFieldDidEndEditing();
    }
    return TouchBlockingView::eventFilter(watched, event);
}

}  // namespace nw::app
