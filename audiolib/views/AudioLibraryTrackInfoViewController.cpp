/*
 * Shows a track's details as a form: a bar with two buttons above a scrolling page of labelled
 * rows. The page builds a label and a control for each row once, then lays them out again for the
 * form type, device, orientation and width. Values live in both the controls and form_:
 * applyFormToControls writes them out, and readControlsIntoForm must run before the form is read
 * or its type changes, or typed text would be missed. The outer widget presents and dismisses the
 * page and passes button taps to its delegate. Between viewWillAppear and viewWillDisappear the
 * page also follows the on-screen keyboard and shrinks its scroll area around the field being
 * edited.
 */
#include "audiolib/views/AudioLibraryTrackInfoViewController.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/controls/views/ViewTags.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/SegmentedControl.h"
#include "audiolib/views/AudioLibraryImageView.h"
#include "audiolib/views/AudioLibraryURLButton.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PreferredLanguages.h"

namespace nw::audiolib {
namespace {

using namespace trackinfo;

QFont systemFont(int pixels) {
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixels);
    return f;
}

QRect rectOf(const TrackInfoRect& r) { return {r.x, r.y, r.w, r.h}; }

// A row's label: black 14-point text, right-aligned beside its control or
// left-aligned above it.
class TrackInfoLabel : public QWidget {
public:
    TrackInfoLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setFont(systemFont(14));
        setAccessibleName(text);
        // The label texts are marked as English whatever the system language is, while the fields
        // beside them take the user's own language in buildRows.
        setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void setAlignment(Qt::Alignment a) {
        alignment_ = a;
        update();
    }
    Qt::Alignment alignment() const { return alignment_; }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter), text_);
    }

private:
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignRight;
};

// Both styles share the same border, radius and padding, so text does not shift when layoutViews
// swaps one for the other.
const QString kEditableStyle = QStringLiteral(
    "QLineEdit { background: white; color: black; border: 1px solid rgb(190,190,190); border-radius: 6px;"
    " padding: 0 4px; }");
const QString kReadOnlyStyle = QStringLiteral(
    "QLineEdit { background: transparent; color: black; border: 1px solid rgb(190,190,190);"
    " border-radius: 6px; padding: 0 4px; }");

}  // namespace

// ---- Bar button -----------------------------------------------------------

AudioLibraryTrackInfoBarButton::AudioLibraryTrackInfoBarButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    setFont(systemFont(17));
    setAccessibleName(title);
    // A tap on the button leaves the focus in the field being edited, so no end of editing can be
    // counted on before the tap is handled. The page reads the controls directly when it is asked
    // for the result.
    setFocusPolicy(Qt::NoFocus);
}

QSize AudioLibraryTrackInfoBarButton::sizeHint() const {
    // The 20 extra points leave 10 at each side of the title. The width follows the current text,
    // so a new title needs a new layout of the bar.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 20, kNavigationBarHeight};
}

void AudioLibraryTrackInfoBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    QColor c = isEnabled() ? QColor(Qt::white) : QColor(120, 120, 120);
    if (isDown()) c = QColor(170, 170, 170);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Switch ---------------------------------------------------------------

AudioLibraryTrackInfoSwitch::AudioLibraryTrackInfoSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(QStringLiteral("Downloadable"));
}

QSize AudioLibraryTrackInfoSwitch::sizeHint() const { return {kSwitchWidth, kSwitchHeight}; }

QColor AudioLibraryTrackInfoSwitch::onTintColor() { return QColor::fromRgbF(0.08f, 0.39f, 0.98f); }

void AudioLibraryTrackInfoSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point is taken off each side so that the outline is not cut at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    QColor track = isChecked() ? onTintColor() : QColor(229, 229, 234);
    if (!isEnabled()) track.setAlphaF(0.5f);
    p.setPen(isChecked() ? Qt::NoPen : QPen(QColor(210, 210, 214), 1.5));
    p.setBrush(track);
    p.drawRoundedRect(r, radius, radius);
    // The knob keeps 2 points from the track on each side. In a widget 30 high the track is 29
    // high and the knob 25 wide, starting 2 points from the left when off and ending 2 points from
    // the right when on.
    const double knob = r.height() - 4;
    const double x = isChecked() ? r.right() - 2 - knob : r.left() + 2;
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 2, knob, knob));
}

// ---- Page -----------------------------------------------------------------

AudioLibraryTrackInfoViewControllerPrivate::AudioLibraryTrackInfoViewControllerPrivate(QWidget* parent)
    : QWidget(parent) {
    backgroundView_ = new QScrollArea(this);
    backgroundView_->setFrameShape(QFrame::NoFrame);
    // The content keeps the size that setContentHeight gives it instead of being stretched to the
    // viewport.
    backgroundView_->setWidgetResizable(false);
    // No bars over the rows: the area scrolls under the finger or the wheel.
    backgroundView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    backgroundView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    backgroundView_->setAutoFillBackground(false);
    backgroundView_->viewport()->setAutoFillBackground(false);
    // The filter lets the page swallow wheel events while scrolling is switched off.
    backgroundView_->viewport()->installEventFilter(this);
    content_ = new QWidget;
    // The scroll area takes ownership of the content widget, which is why it is made without a
    // parent.
    backgroundView_->setWidget(content_);
    // This has to follow setWidget, which turns the background fill on for the widget it is given.
    content_->setAutoFillBackground(false);  // the page's background shows through
    // The rows must exist before applyFormToControls runs, since it uses the link, switch, sharing
    // and artwork pointers without checking them.
    buildRows();
    form_.updateTrackInfo(nullptr);
    form_.setType(kTrackInfoTypeUpload);
    applyFormToControls();
}

void AudioLibraryTrackInfoViewControllerPrivate::buildRows() {
    const std::vector<std::string> languages = foundation::preferredLanguages();
    const QLocale fieldLocale =
        languages.empty() ? QLocale::system() : QLocale(QString::fromStdString(languages.front()));
    // Labels and controls are indexed by row number, and the constants such as kTitle index the
    // same arrays. A row that a type does not show still has its widgets; they are only hidden.
    for (int row = 0; row < kRowCount; ++row) {
        const TrackInfoRowSpec& spec = rows()[static_cast<std::size_t>(row)];
        auto* label = new TrackInfoLabel(QString::fromUtf8(spec.label), content_);
        app::setViewTag(label, kLabelTagBase + row);
        labels_[static_cast<std::size_t>(row)] = label;
        QWidget* control = nullptr;
        switch (spec.control) {
            case TrackInfoControl::TextField:
            case TrackInfoControl::ReadOnlyText: {
                // Editable and read-only rows are built alike; layoutViews decides for each type
                // which of them accept typing.
                auto* field = new QLineEdit(content_);
                field->setFont(systemFont(16));
                field->setClearButtonEnabled(true);
                field->setLocale(fieldLocale);
                field->setAccessibleName(QString::fromUtf8(spec.label));
                // The return key ("Done") ends editing.
                QObject::connect(field, &QLineEdit::returnPressed, field, [field] { field->clearFocus(); });
                // Focus events seen through this filter keep activeTextField_ up to date, which
                // the keyboard handling depends on.
                field->installEventFilter(this);
                control = field;
                break;
            }
            case TrackInfoControl::Switch:
                switch_ = new AudioLibraryTrackInfoSwitch(content_);
                control = switch_;
                break;
            case TrackInfoControl::Sharing:
                sharing_ = new app::SegmentedControl({kPrivate, kPublic}, content_);
                app::AppDelegate::applyLegacySegmentCtrlView(*sharing_);
                sharing_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
                sharing_->setAccessibleName(QStringLiteral("Sharing"));
                control = sharing_;
                break;
            case TrackInfoControl::Link:
                link_ = AudioLibraryURLButton::urlButton(content_);
                link_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
                link_->setAccessibleDescription(QStringLiteral("link"));
                control = link_;
                break;
            case TrackInfoControl::Artwork:
                // The picture scaled into its square, nothing without one.
                artwork_ = new AudioLibraryImageView(content_);
                control = artwork_;
                break;
        }
        // The tag is a base plus the row number, with separate bases for labels and controls.
        app::setViewTag(control, kControlTagBase + row);
        controls_[static_cast<std::size_t>(row)] = control;
    }
}

QLineEdit* AudioLibraryTrackInfoViewControllerPrivate::textField(int row) const {
    if (row < 0 || row >= kRowCount) return nullptr;
    // The cast gives null for rows whose control is not a line edit. The loops below use that to
    // pick out the text rows.
    return qobject_cast<QLineEdit*>(controls_[static_cast<std::size_t>(row)]);
}

QWidget* AudioLibraryTrackInfoViewControllerPrivate::label(int row) const {
    return row >= 0 && row < kRowCount ? labels_[static_cast<std::size_t>(row)] : nullptr;
}

QWidget* AudioLibraryTrackInfoViewControllerPrivate::control(int row) const {
    return row >= 0 && row < kRowCount ? controls_[static_cast<std::size_t>(row)] : nullptr;
}

// This overwrites whatever the user has typed, so it runs only when the form takes on new track
// data.
void AudioLibraryTrackInfoViewControllerPrivate::applyFormToControls() {
    for (int row = 0; row < kRowCount; ++row) {
        if (QLineEdit* field = textField(row)) field->setText(QString::fromStdString(form_.text(row)));
    }
    link_->setTitle(QString::fromStdString(form_.text(kURL)));
    switch_->setChecked(form_.downloadable());
    sharing_->setSelectedSegmentIndex(form_.sharingIndex());
    showArtwork();
}

void AudioLibraryTrackInfoViewControllerPrivate::showArtwork() {
    QImage art = givenArtwork_;
    // A picture handed in through setArtworkImage wins over the bytes held by the form. Bytes that
    // cannot be decoded give a null image, the same as having no artwork.
    if (art.isNull() && !form_.artworkBytes().empty()) {
        art = QImage::fromData(form_.artworkBytes().data(), static_cast<int>(form_.artworkBytes().size()));
    }
    artwork_->setImage(art);
}

// The link and the artwork are not read back, because the user cannot change them in the controls.
void AudioLibraryTrackInfoViewControllerPrivate::readControlsIntoForm() {
    for (int row = 0; row < kRowCount; ++row) {
        if (QLineEdit* field = textField(row)) form_.setText(row, field->text().toStdString());
    }
    form_.setDownloadable(switch_->isChecked());
    form_.setSharingIndex(sharing_->selectedSegmentIndex());
}

void AudioLibraryTrackInfoViewControllerPrivate::updateViewForType(std::int32_t type) {
    // What the user typed is saved first, while the form still has its old type. The type is not
    // checked here; the outer widget decides what an unknown one means for the bar.
    readControlsIntoForm();
    form_.setType(type);
    layoutViews();
}

void AudioLibraryTrackInfoViewControllerPrivate::updateTrackInfo(const TrackRecord* info) {
    // When the form reports false the controls stay as they are, together with any typed text.
    if (!form_.updateTrackInfo(info)) return;
    // Otherwise the picture given for the previous track would still win over the new track's
    // artwork.
    givenArtwork_ = {};
    applyFormToControls();
}

plist::Dictionary AudioLibraryTrackInfoViewControllerPrivate::editedInfo() {
    readControlsIntoForm();
    return form_.editedInfo();
}

void AudioLibraryTrackInfoViewControllerPrivate::setArtworkImage(const QImage& image) {
    givenArtwork_ = image;
    showArtwork();  // what the user typed meanwhile stays
}

void AudioLibraryTrackInfoViewControllerPrivate::setTitleText(const std::string& title) {
    // The field and the form are set together so that neither holds an older title. The row must
    // be a text row, as the pointer is used unchecked.
    textField(kTitle)->setText(QString::fromStdString(title));
    form_.setText(kTitle, title);
}

void AudioLibraryTrackInfoViewControllerPrivate::setSharingIndex(int index) {
    // Segment 1 is the public choice; any other index selects the private one.
    sharing_->setSelectedSegmentIndex(index == 1 ? 1 : 0);
    form_.setSharingIndex(index);
}

TrackInfoDevice AudioLibraryTrackInfoViewControllerPrivate::device() const {
    switch (model::deviceClass()) {
        case model::DeviceClass::Tablet: return TrackInfoDevice::Tablet;
        case model::DeviceClass::Phone: return TrackInfoDevice::Phone;
        case model::DeviceClass::ShortPhone: return TrackInfoDevice::ShortPhone;
    }
    return TrackInfoDevice::Tablet;
}

bool AudioLibraryTrackInfoViewControllerPrivate::portrait() const {
    const std::int64_t o = app::AppDelegate::getInterfaceOrientation();
    // A known orientation that is not portrait counts as landscape.
    if (o != app::kInterfaceOrientationUnknown) return o == app::kInterfaceOrientationPortrait;
    // No key window (a form built alone): the top-level widget's shape.
    const QWidget* top = window();
    // A square window counts as landscape, since the height must be the larger. With no parent,
    // window() returns the page itself and is never null.
    return top->height() > top->width();
}

QRect AudioLibraryTrackInfoViewControllerPrivate::scrollFrame() const {
    // The inset is taken at the top and again at the bottom: an inset of 10 in a page 560 high
    // leaves 540. A page too low for both gets a height of 0.
    const int inset = scrollInset(device());
    return {0, inset, width(), std::max(0, height() - 2 * inset)};
}

void AudioLibraryTrackInfoViewControllerPrivate::layoutViews() {
    const std::int32_t type = form_.type();
    const TrackInfoDevice dev = device();
    const bool port = portrait();
    layout_ = trackinfo::layout(type, dev, port, width());
    // While a field is being edited on a shown page, the scroll area may be shortened to clear the
    // keyboard. Resetting its frame then would put the field back behind the keyboard, so it is
    // left alone until editing ends.
    if (!observingKeyboard_ || !activeTextField_) backgroundView_->setGeometry(scrollFrame());
    const bool phonePortrait = dev != TrackInfoDevice::Tablet && port;
    for (int row = 0; row < kRowCount; ++row) {
        const TrackInfoRowFrame& f = layout_.rows[static_cast<std::size_t>(row)];
        // The cast holds because buildRows stores nothing but TrackInfoLabel objects in labels_.
        auto* label = static_cast<TrackInfoLabel*>(labels_[static_cast<std::size_t>(row)]);
        QWidget* control = controls_[static_cast<std::size_t>(row)];
        label->setGeometry(rectOf(f.label));
        label->setAlignment(phonePortrait ? Qt::AlignLeft : Qt::AlignRight);
        label->setVisible(f.labelShown);
        control->setGeometry(rectOf(f.control));
        control->setVisible(f.controlShown);
        if (QLineEdit* field = textField(row)) {
            const bool editable = isRowEditable(type, row);
            // Title, genre and tags are greyed where the type keeps them
            // from the user; the rows no type edits stay enabled, read-only.
            const bool readOnlyRow = rows()[static_cast<std::size_t>(row)].control == TrackInfoControl::ReadOnlyText;
            field->setReadOnly(!editable);
            field->setEnabled(editable || readOnlyRow);
            field->setStyleSheet(editable ? kEditableStyle : kReadOnlyStyle);
            field->setClearButtonEnabled(editable);
            // Rows that cannot be edited refuse the focus, so they do not become the active field
            // for the keyboard handling.
            field->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
            field->setPlaceholderText(row == kTags && editable ? QString::fromUtf8(kTagsPlaceholder) : QString());
        }
    }
    switch_->setEnabled(isRowEditable(type, kDownloadable));
    sharing_->setEnabled(isRowEditable(type, kSharing));
    // This uses the width from layout_, so it must come after the new layout has been stored.
    setContentHeight(layout_.contentHeight);
    // Assistive technology hears that the rows moved (Qt's nearest notice
    // to a layout change is a reorder of the content's children).
    QAccessibleEvent changed(content_, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

void AudioLibraryTrackInfoViewControllerPrivate::setContentHeight(int height) {
    // The size is set on each call because the width can change alone, for instance on rotation.
    // The scroll position is reset only when the height differs, so an ordinary relayout does not
    // make the page jump.
    content_->resize(layout_.contentWidth, height);
    if (height == lastContentHeight_) return;
    lastContentHeight_ = height;
    // Back to the top on the next turn of the main queue.
    QPointer<QScrollArea> area = backgroundView_;
    dispatch::mainQueue()->async([area] {
        // The page may be destroyed before the queue gets to this block; the guarded pointer is
        // null by then.
        if (area) area->verticalScrollBar()->setValue(0);
    });
}

void AudioLibraryTrackInfoViewControllerPrivate::keyboardDidShowWithHeight(int height) {
    if (!observingKeyboard_) return;
    QPointer<AudioLibraryTrackInfoViewControllerPrivate> self = this;
    dispatch::mainQueue()->async([self, height] {
        // The conditions are tested again because the page can be destroyed, dismissed or lose its
        // active field between the signal and this turn of the queue.
        if (!self || !self->observingKeyboard_ || !self->activeTextField_) return;
        const TrackInfoDevice dev = self->device();
        const QRect frame = self->backgroundView_->geometry();
        const KeyboardAvoidance k = trackinfo::keyboardDidShow(dev, self->height(), frame.y(), height);
        self->backgroundView_->setGeometry(frame.x(), frame.y(), frame.width(), std::max(0, k.scrollHeight));
        self->scrollEnabled_ = k.scrollEnabled;
        // The area is shortened first, so that visible means above the keyboard here. The field is
        // kept 10 points clear of the upper and lower edges and 0 at the sides.
        self->backgroundView_->ensureWidgetVisible(self->activeTextField_, 0, 10);
    });
}

void AudioLibraryTrackInfoViewControllerPrivate::keyboardWillHide() {
    const KeyboardAvoidance k = trackinfo::keyboardDidHide(device(), height());
    const QRect frame = backgroundView_->geometry();
    // The frame goes back to its inset position and full width, with the height taken from the
    // rules. Calling this with no keyboard up is normal, as viewWillDisappear does so each time.
    backgroundView_->setGeometry(frame.x(), scrollInset(device()), width(), std::max(0, k.scrollHeight));
    scrollEnabled_ = k.scrollEnabled;
}

void AudioLibraryTrackInfoViewControllerPrivate::viewWillAppear() {
    // The flag allows one connection at a time, so presenting the form again while it is already
    // shown does not handle each keyboard change twice.
    if (!observingKeyboard_) {
        observingKeyboard_ = true;
        QInputMethod* im = QGuiApplication::inputMethod();
        keyboardConnection_ = QObject::connect(im, &QInputMethod::visibleChanged, this, [this, im] {
            if (im->isVisible()) {
                // Only the height of the keyboard is passed on; its place on the screen is not
                // used.
                keyboardDidShowWithHeight(static_cast<int>(im->keyboardRectangle().height()));
            } else {
                keyboardWillHide();
            }
        });
    }
    layoutViews();
}

void AudioLibraryTrackInfoViewControllerPrivate::viewWillDisappear() {
    if (observingKeyboard_) {
        QObject::disconnect(keyboardConnection_);
        observingKeyboard_ = false;
    }
    // The signal is disconnected by now, so a keyboard that closes later would not be noticed.
    // Restoring the frame here leaves the page ready for its next showing.
    keyboardWillHide();
}

bool AudioLibraryTrackInfoViewControllerPrivate::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the event, so the wheel cannot move the rows while the keyboard rules
    // have switched scrolling off.
    if (watched == backgroundView_->viewport() && event->type() == QEvent::Wheel && !scrollEnabled_) return true;
    if (auto* field = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) activeTextField_ = field;
        // Only the field that is recorded as active may clear the record, so a late event from
        // another field does no harm.
        if (event->type() == QEvent::FocusOut && activeTextField_ == field) activeTextField_ = nullptr;
    }
    // The focus events are only observed; they go on to the field, which needs them for its cursor
    // and editing.
    return QWidget::eventFilter(watched, event);
}

void AudioLibraryTrackInfoViewControllerPrivate::resizeEvent(QResizeEvent*) { layoutViews(); }

void AudioLibraryTrackInfoViewControllerPrivate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Grey 0.85 on a phone; the system's white on a tablet.
    p.fillRect(rect(), device() == TrackInfoDevice::Tablet ? QColor(Qt::white) : QColor::fromRgbF(0.85f, 0.85f, 0.85f));
}

// ---- Form -----------------------------------------------------------------

AudioLibraryTrackInfoViewController::AudioLibraryTrackInfoViewController(QWidget* parent) : QWidget(parent) {
    page_ = new AudioLibraryTrackInfoViewControllerPrivate(this);
    cancelButton_ = new AudioLibraryTrackInfoBarButton(QStringLiteral("Cancel"), this);
    doneButton_ = new AudioLibraryTrackInfoBarButton(QStringLiteral("Save"), this);
    // A tap is only reported. The form neither saves nor closes itself, so the delegate has to
    // call dismiss, and with no delegate the tap has no effect.
    connect(doneButton_, &QAbstractButton::clicked, this, [this] {
        if (delegate_) delegate_->doneButtonDidTap(*this, doneButton_);
    });
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        if (delegate_) delegate_->cancelButtonDidTap(*this, cancelButton_);
    });
    // The form must be able to hold the focus for keyPressEvent to receive Escape when no field is
    // being edited.
    setFocusPolicy(Qt::StrongFocus);
    if (model::deviceClass() == model::DeviceClass::Tablet) {
        resize(kTabletPageWidth, kTabletPageHeight + kNavigationBarHeight);
    } else {
        resize(app::AppWindow::rootSizeForDeviceClass());
    }
    // Qt delays the resize event of a widget that is not shown, so the bar and the page are placed
    // here directly.
    layoutBar();
    hide();  // made with the screen's views, shown only when presented
}

AudioLibraryTrackInfoViewController::~AudioLibraryTrackInfoViewController() = default;

void AudioLibraryTrackInfoViewController::layoutBar() {
    const int w = width();
    const QSize c = cancelButton_->sizeHint(), d = doneButton_->sizeHint();
    // The buttons take their width from their titles and sit 4 points from the edges, so each
    // change of title has to end in this method.
    cancelButton_->setGeometry(4, 0, c.width(), kNavigationBarHeight);
    doneButton_->setGeometry(w - 4 - d.width(), 0, d.width(), kNavigationBarHeight);
    // A tablet's page is 480 x 560; a phone's fills the rest of the screen.
    const bool tablet = model::deviceClass() == model::DeviceClass::Tablet;
    const int pageHeight = tablet ? kTabletPageHeight : std::max(0, height() - kNavigationBarHeight);
    page_->setGeometry(0, kNavigationBarHeight, tablet ? kTabletPageWidth : w, pageHeight);
}

void AudioLibraryTrackInfoViewController::updateViewForType(std::int32_t type) {
    page_->updateViewForType(type);
    // For an unknown type the page has already been given the type, but the bar keeps its former
    // title and buttons.
    if (!isKnownType(type)) return;
    doneButton_->setText(QString::fromStdString(doneButtonTitle(type)));
    // The accessible name was fixed when the button was made and does not follow setText, so it is
    // set again with the title.
    doneButton_->setAccessibleName(doneButton_->text());
    cancelButton_->setVisible(cancelButtonShown(type));
    layoutBar();
    update();
}

void AudioLibraryTrackInfoViewController::updateTrackInfo(const TrackRecord* info) { page_->updateTrackInfo(info); }

plist::Dictionary AudioLibraryTrackInfoViewController::editedInfo() { return page_->editedInfo(); }

void AudioLibraryTrackInfoViewController::setDoneButtonEnabled(bool enabled) { doneButton_->setEnabled(enabled); }

QSize AudioLibraryTrackInfoViewController::contentSize() const {
    // The size comes from the page's latest layout, so ask for it after the type has been set.
    const TrackInfoRect r = trackinfo::contentSize(page_->currentLayout(), page_->device());
    return {r.w, r.h};
}

bool AudioLibraryTrackInfoViewController::showUploadViewFromViewControllerToUploadTrackWithTitle(
    QWidget* controller, const std::filesystem::path& file, const std::string& title) {
    // A refused call returns before anything is changed, so a form that is already filled in stays
    // as it was.
    if (!controller || file.empty()) return false;
    uploadFile_ = file;
    // The order matters: loading the empty track info can rewrite the controls, so the title and
    // the sharing choice are set after it.
    updateTrackInfo(nullptr);
    updateViewForType(kTrackInfoTypeUpload);
    page_->setTitleText(title);
    page_->setSharingIndex(0);
    QRect frame = controller->rect();
    // On a tablet the form floats at its fixed size in the middle of the controller: a page 480
    // wide in a controller 1024 wide starts at 272. On a phone it covers the whole controller.
    if (model::deviceClass() == model::DeviceClass::Tablet) {
        const QSize s(kTabletPageWidth, kTabletPageHeight + kNavigationBarHeight);
        frame = QRect(QPoint(0, 0), s);
        frame.moveCenter(controller->rect().center());
    }
    presentInView(controller, frame);
    return true;
}

void AudioLibraryTrackInfoViewController::presentInView(QWidget* host, const QRect& frame) {
    // Changing the parent hides a widget in Qt, so the show call below is needed even if the form
    // was visible in its former host.
    if (host && parentWidget() != host) setParent(host);
    setGeometry(frame);
    // The page needs its final width before viewWillAppear lays out the rows, and the resize event
    // of a hidden form would come too late for that.
    layoutBar();
    // The delegate is told before the page lays itself out, so changes it makes to the form here
    // are included in the first layout shown.
    if (delegate_) delegate_->audioLibraryTrackInfoViewWillAppear(*this);
    page_->viewWillAppear();
    show();
    // The form is a plain child of its host and would otherwise stay behind siblings added after
    // it.
    raise();
}

void AudioLibraryTrackInfoViewController::dismiss() {
    // The keyboard handling is stopped before the form disappears. The form is only hidden, keeps
    // its parent and its contents, and does not inform the delegate.
    page_->viewWillDisappear();
    hide();
}

// isHidden looks at the form's own flag, so a form inside a host that is itself hidden still
// counts as presented.
bool AudioLibraryTrackInfoViewController::isPresented() const { return !isHidden() && parentWidget(); }

void AudioLibraryTrackInfoViewController::didReceiveMemoryWarning() {
    if (model::isPhone() && isPresented()) dismiss();
}

void AudioLibraryTrackInfoViewController::accessibilityPerformEscape() {
    // Escape counts as Cancel even for types that show no Cancel button. There is no button behind
    // it, so the delegate must be ready for a null one.
    if (delegate_) delegate_->cancelButtonDidTap(*this, nullptr);
}

void AudioLibraryTrackInfoViewController::resizeEvent(QResizeEvent*) { layoutBar(); }

void AudioLibraryTrackInfoViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only the strip behind the two buttons is painted here; the page below fills its own
    // background.
    p.fillRect(QRect(0, 0, width(), kNavigationBarHeight), Qt::black);
    p.setPen(QColor(60, 60, 60));
    p.drawLine(0, kNavigationBarHeight - 1, width(), kNavigationBarHeight - 1);
}

void AudioLibraryTrackInfoViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        accessibilityPerformEscape();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

}  // namespace nw::audiolib
