/*
 * Shows one track of the part column as a cell and turns taps, holds, menu choices and dialog
 * results into changes of the shared models. The cell's view tag is its identity: the track index
 * and the part are worked out from it each time, and actions that need a part do nothing when the
 * tag has none. The code that writes to the models does not update the labels or buttons itself;
 * the setters do that, and the cell's owner has to call them. Selection and dragging are announced
 * through the notification center.
 */
#include "mainscreen/partcolumn/TrackButton.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/gestures/GestureRecognizer.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/cells/CellLabels.h"
#include "mainscreen/cells/CellMenus.h"
#include "mainscreen/cells/CellTags.h"
#include "mainscreen/cells/MuteSolo.h"
#include "mainscreen/grid/GridLayout.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"
#include "model/store/StoreUtility.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/audio/ExternalInstrumentManager.h"

namespace nw::mainscreen {

namespace {

using model::DeviceClass;

// The subviews' frames and fonts: tablet, short phone, other phone.
struct CellLayout {
    // `cellLayout` fills these fields by position and they are all integers, so a field added or
    // moved here silently shifts the values after it. Change the three rows together with this
    // list.
    int numberX, numberHeight, numberFont;
    int nameX, nameWidth, nameHeight, nameFont;
    int voiceNameHeight, voiceNameFont;
    int voiceLinkX, voiceLinkY;
    int appIconX, appIconY, appIconSide;
    int channelX, channelY, channelWidth, channelHeight, channelFont;
};

// Each row follows the field order of `CellLayout`: in the tablet row 24, 103, 22, 18 are `nameX`,
// `nameWidth`, `nameHeight` and `nameFont`. `Phone` leaves the switch and takes the last row, as
// would a value outside the enum.
CellLayout cellLayout(DeviceClass device) {
    switch (device) {
    case DeviceClass::Tablet: return {9, 30, 15, 24, 103, 22, 18, 16, 13, 22, 39, 24, 10, 50, 78, 38, 50, 22, 17};
    case DeviceClass::ShortPhone: return {2, 8, 10, 13, 54, 11, 10, 10, 8, 11, 22, 13, 8, 27, 41, 22, 28, 14, 9};
    case DeviceClass::Phone: break;
    }
    return {3, 8, 10, 14, 68, 11, 10, 10, 8, 13, 23, 14, 8, 27, 43, 21, 36, 14, 12};
}

// The parent owns the label, so the cell never deletes it. The caller chooses only the horizontal
// alignment, since the text is always centred vertically.
QLabel* textLabel(QWidget* parent, int tag, const QRect& frame, int pixelSize, bool bold, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    app::setViewTag(label, tag);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // A transparent background lets the track image painted by `paintEvent` show through.
    label->setStyleSheet("background: transparent; color: black;");
    return label;
}

// A null image leaves the label without a pixmap but still in place, to be filled later.
QLabel* imageLabel(QWidget* parent, int tag, const QRect& frame, const QImage& image) {
    auto* label = new QLabel(parent);
    app::setViewTag(label, tag);
    label->setGeometry(frame);
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
    return label;
}

// The button takes the size of its normal image. The constructor places mute and solo by their
// width and height, so this resize has to come first.
app::CustomButton* imageButton(QWidget* parent, int tag, const char* off, const char* on) {
    auto* button = new app::CustomButton(parent);
    app::setViewTag(button, tag);
    button->setNormalImage(app::BundleImage::named(off), app::BundleImage::named(on));
    button->resize(button->image(app::CustomButton::State::Normal).size());
    return button;
}

QSize imageSize(const QImage& image) { return image.isNull() ? QSize(0, 0) : image.size(); }

// The recogniser's state as the drag notification carries it.
std::int64_t stateNumber(app::GestureState state) {
    // These numbers go out in the drag notification, so receivers depend on them. Spelling them
    // out keeps them fixed if the enum is reordered.
    switch (state) {
    case app::GestureState::Possible: return 0;
    case app::GestureState::Began: return 1;
    case app::GestureState::Changed: return 2;
    case app::GestureState::Ended: return 3;
    case app::GestureState::Cancelled: return 4;
    case app::GestureState::Failed: return 5;
    }
    return 0;
}

// The result can be null, and the callers test it before use.
model::TrackModel* trackModel(std::int64_t part) {
    return model::ModelManager::sharedManager().trackModelAtIndex(static_cast<std::int32_t>(part));
}

std::int64_t currentTrack() { return model::ModelManager::sharedManager().appModel().crTrack(); }

}  // namespace

// Children made later lie above earlier ones, so the selection frame, made first, stays beneath
// the labels and buttons.
TrackButton::TrackButton(const QRect& frame, std::int32_t tag, QWidget* parent)
    : app::TouchEventDetectableView(frame, parent) {
    // The tag is the only record of which track this cell shows; `trackIndex` and `part` read it
    // back.
    app::setViewTag(this, tag);
    const DeviceClass device = model::deviceClass();
    const CellLayout l = cellLayout(device);
    const bool phone = device != DeviceClass::Tablet;

    background_ = app::BundleImage::named("nw_track.png");
    voiceLinkIconImageEnabled_ = app::BundleImage::named("nw_track_btn_voicelink_on.png");
    voiceLinkIconImageDisabled_ = app::BundleImage::named("nw_track_btn_voicelink_off.png");

    const QImage selected = app::BundleImage::named("nw_track_selected.png");
    selectedFrame_ = imageLabel(this, kSelectedFrameTag, QRect(0, 0, width(), height()), QImage());
    // Stretched once to the size the cell has now; a later resize does not scale it again.
    if (!selected.isNull())
        selectedFrame_->setPixmap(QPixmap::fromImage(
                selected.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    // This label's hidden state is also the selection state that `isSelected` reads.
    selectedFrame_->hide();

    // Centred by height: in a tablet cell 60 high the label starts at (60 - 30) / 2 = 15.
    number_ = textLabel(this, kNumberLabelTag,
                        QRect(l.numberX, (height() - l.numberHeight) / 2, 10, l.numberHeight), l.numberFont, true,
                        Qt::AlignHCenter);
    number_->setText(QString::fromStdString(cells::initialTrackNumber(tag)));

    name_ = textLabel(this, kNameLabelTag, QRect(l.nameX, 6, l.nameWidth, l.nameHeight), l.nameFont, true,
                      Qt::AlignLeft);
    // Starts where the name label ends, which is 6 + 22 = 28 on a tablet.
    voiceName_ = textLabel(this, kVoiceNameLabelTag,
                           QRect(l.nameX, 6 + l.nameHeight, l.nameWidth, l.voiceNameHeight), l.voiceNameFont, false,
                           Qt::AlignLeft);
    // The frame is sized from the "off" image, and `setVoiceLinkEnabled` swaps the image without
    // resizing. The two images should therefore be of equal size.
    voiceLink_ = imageLabel(this, kVoiceLinkIconTag,
                            QRect(QPoint(l.voiceLinkX, l.voiceLinkY), imageSize(voiceLinkIconImageDisabled_)),
                            voiceLinkIconImageDisabled_);
    appIcon_ = imageLabel(this, kInstrumentAppIconTag, QRect(l.appIconX, l.appIconY, l.appIconSide, l.appIconSide),
                          QImage());
    // Icons may come in any size; this stretches them to the square.
    appIcon_->setScaledContents(true);
    // `setUsingInstrumentApp` returns early when its flag does not change, so the first visibility
    // of the icon and channel has to agree with the flag's first value.
    appIcon_->hide();
    channel_ = textLabel(this, kChannelLabelTag, QRect(l.channelX, l.channelY, l.channelWidth, l.channelHeight),
                         l.channelFont, true, Qt::AlignLeft);
    channel_->hide();

    const bool japanese = model::isJapaneseLanguage();
    mute_ = imageButton(this, kMuteButtonTag, "nw_track_btn_mute_off.png", "nw_track_btn_mute_on.png");
    // On phones mute sits in the lower left corner with solo to its right; on a tablet mute is at
    // the upper right with solo below it. Solo is placed from mute's position, so mute must be
    // moved first.
    if (phone)
        mute_->move(2, height() - mute_->height());
    else
        mute_->move(width() - mute_->width() - 2, 0);
    mute_->setAccessibleName(japanese ? QString::fromUtf8("ミュート") : QString("Mute"));
    // Capturing `this` is fine for the lifetime, because the button is a child of the cell and
    // goes with it.
    mute_->setAction([this](app::CustomButton&) { muteButtonDidTap(); });

    solo_ = imageButton(this, kSoloButtonTag, "nw_track_btn_solo_off.png", "nw_track_btn_solo_on.png");
    if (phone)
        solo_->move(mute_->x() + mute_->width(), mute_->y());
    else
        solo_->move(mute_->x(), mute_->y() + mute_->height());
    solo_->setAccessibleName(japanese ? QString::fromUtf8("ソロ") : QString("Solo"));
    solo_->setAction([this](app::CustomButton&) { soloButtonDidTap(); });
}

// A plain difference with no range check. Code that reaches into a track model uses `part`
// instead, which can be empty.
std::int64_t TrackButton::trackIndex() const { return app::viewTag(this) - cells::kTrackButtonTagBase; }

std::optional<std::int64_t> TrackButton::part() const { return cells::partOfTrackButtonTag(app::viewTag(this)); }

// Asks for `isHidden` because `isVisible` would also be false whenever the cell or one of its
// ancestors is not on screen.
bool TrackButton::isSelected() const { return !selectedFrame_->isHidden(); }

// The selection is also put in the accessible description of both name labels, and emptied again
// when the cell is deselected.
void TrackButton::setSelected(bool selected) {
    selectedFrame_->setVisible(selected);
    const QString trait = selected ? QString("selected") : QString();
    name_->setAccessibleDescription(trait);
    voiceName_->setAccessibleDescription(trait);
}

bool TrackButton::muteShown() const { return mute_->isSelected(); }
bool TrackButton::soloShown() const { return solo_->isSelected(); }

// The cell has two faces: name, voice name and voice link for an ordinary track, app icon and
// channel for an instrument app. The flag also changes the menu, the double tap and the settings
// dialog.
void TrackButton::setUsingInstrumentApp(bool using_) {
    if (using_ == usingInstrumentApp_) return;
    usingInstrumentApp_ = using_;
    name_->setVisible(!using_);
    voiceName_->setVisible(!using_);
    voiceLink_->setVisible(!using_);
    appIcon_->setVisible(using_);
    channel_->setVisible(using_);
}

// A missing name shows as empty text, and the accessible name follows whatever is shown.
void TrackButton::setTrackName(const std::optional<std::string>& name) {
    name_->setText(name ? QString::fromStdString(*name) : QString());
    name_->setAccessibleName(name_->text());
}

void TrackButton::setVoiceName(const std::optional<std::string>& name) {
    voiceName_->setText(name ? QString::fromStdString(*name) : QString());
}

void TrackButton::setVoiceLinkEnabled(bool enabled) {
    voiceLinkEnabled_ = enabled;
    const QImage& image = enabled ? voiceLinkIconImageEnabled_ : voiceLinkIconImageDisabled_;
    if (image.isNull())
        voiceLink_->clear();
    else
        voiceLink_->setPixmap(QPixmap::fromImage(image));
}

void TrackButton::setInstrumentAppIcon(const QImage& icon, const QString& name) {
    if (icon.isNull())
        appIcon_->clear();
    else
        appIcon_->setPixmap(QPixmap::fromImage(icon));
    appIcon_->setAccessibleName(name);
}

// The channel counts from 0, while the spoken name counts from 1: channel 0 is read out as
// "Channel 1".
void TrackButton::setTransmitChannel(std::int64_t channel) {
    channel_->setText(QString::fromStdString(cells::transmitChannelText(channel)));
    channel_->setAccessibleName(model::isJapaneseLanguage()
                                        ? QString::fromUtf8("チャンネル%1").arg(channel + 1)
                                        : QString("Channel %1").arg(channel + 1));
}

void TrackButton::setMute(bool on) { mute_->setSelected(on); }
void TrackButton::setSolo(bool on) { solo_->setSelected(on); }

// If the positions give no map, or the map has no number for this track, the label keeps its
// present text.
void TrackButton::updateTrackNumberLabelWithInfo(const plist::Array& trackPositions) {
    const auto map = grid::positionMap(trackPositions, cells::kCellPartCount);
    if (!map) return;
    if (auto text = cells::trackNumberFromPositions(*map, trackIndex()))
        number_->setText(QString::fromStdString(*text));
}

// The order matters to observers: at the first notification the model still holds the old track,
// at the second it holds the new one.
void TrackButton::updateSelectedTrack() {
    auto& centre = foundation::NotificationCenter::defaultCenter();
    centre.post(kTrackWillSelectNotification);
    model::ModelManager::sharedManager().appModel().setCrTrack(trackIndex());
    centre.post(kTrackDidSelectNotification);
}

QString TrackButton::numberText() const { return number_->text(); }
QString TrackButton::trackNameText() const { return name_->text(); }
QString TrackButton::voiceNameText() const { return voiceName_->text(); }
QString TrackButton::channelText() const { return channel_->text(); }

// A tap on a cell that is not current only selects it. On the current cell a tap shows the menu at
// the touched point, or hides it if it is already up.
void TrackButton::viewDidTap(app::GestureRecognizer& recognizer, bool) {
    if (trackIndex() != currentTrack()) {
        // The tap that selects must not count as the first half of a double tap, which would go on
        // to open the settings or the instrument app.
        resetDoubleTap();
        updateSelectedTrack();
        return;
    }
    setFocus(Qt::OtherFocusReason);
    if (!canBecomeFirstResponder()) return;
    if (isMenuVisible())
        hideMenu();
    else
        showMenuAtPoint(recognizer.locationIn(this));
}

void TrackButton::viewDidDoubleTap(app::GestureRecognizer&) {
    if (usingInstrumentApp_)
        launchInstrumentApp();
    else
        showTrackSettingsDialog();
}

// Runs for each state change of the hold, not just its start, and passes each one on to whoever
// carries out the drag.
void TrackButton::viewDidTouchAndHold(app::GestureRecognizer& recognizer) {
    hideMenu();
    const std::int64_t track = trackIndex();
    // The second call made by the reset arrives in a cancelled state, so it does not pass the test
    // for began or changed and the nesting ends there.
    if (!model::canDragTrack(track)) {
        // Switching the recogniser off reports a cancel, which lands here again.
        if (recognizer.state() == app::GestureState::Began || recognizer.state() == app::GestureState::Changed)
            resetTouchAndHold();
        return;
    }
    // A hold also makes its track current, but by setting the model directly, so the select
    // notifications of `updateSelectedTrack` are not posted.
    if (recognizer.state() == app::GestureState::Began && track != currentTrack())
        model::ModelManager::sharedManager().appModel().setCrTrack(track);
    // Passed every state, because the ended, cancelled and failed ones are what give the scroll
    // view its pan back.
    holdEnclosingScroll(recognizer.state());
    // Global coordinates, so that a receiver can map the point into its own view without knowing
    // this cell's place.
    const QPointF global = mapToGlobal(recognizer.locationIn(this));
    plist::Dictionary info;
    info["tag"] = plist::Value(static_cast<std::int64_t>(app::viewTag(this)));
    info["state"] = plist::Value(stateNumber(recognizer.state()));
    info["x"] = plist::Value(global.x());
    info["y"] = plist::Value(global.y());
    foundation::NotificationCenter::defaultCenter().post(kTrackMoveNotification, static_cast<const void*>(this),
                                                         std::move(info));
}

// A hold that has begun owns its touch: the enclosing scroll view's pan,
// which would otherwise begin on the first 10 points of the drag and cancel
// the hold, stays off until the hold ends.
void TrackButton::holdEnclosingScroll(app::GestureState state) {
    if (state == app::GestureState::Began) {
        // Climbs the parents and stops at the nearest scroll view; one further out keeps its pan.
        // With none found, nothing is held.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* scroll = dynamic_cast<app::ScrollView*>(w)) {
                heldScroll_ = scroll;
                scroll->panGestureRecognizer()->setEnabled(false);
                return;
            }
        }
        return;
    }
    if (state != app::GestureState::Changed && heldScroll_) {
        // Goes back to the view's own scroll setting and not simply to true, so a view whose
        // scrolling was turned off during the hold stays that way.
        heldScroll_->panGestureRecognizer()->setEnabled(heldScroll_->isScrollEnabled());
        heldScroll_.clear();
    }
}

std::vector<QWidget*> TrackButton::ignorableViews() const { return {mute_, solo_}; }

// The const_cast is needed because the method is const while the actions it hands out change the
// cell.
std::vector<app::MenuItem> TrackButton::menuItems() const {
    // The menu outlives a tap; an item of a cell that went does nothing.
    QPointer<TrackButton> self(const_cast<TrackButton*>(this));
    // The paste state and the instrument app flag are read when the list is built, and
    // `trackMenuItems` decides from them which items appear and in what order. An item without a
    // case below is left out, so a new kind needs its own case here.
    const cells::TrackMenuInput in{model::store::ClipboardManager::sharedManager().isTrackPastable(),
                                   usingInstrumentApp_};
    std::vector<app::MenuItem> items;
    for (cells::CellMenuItem item : cells::trackMenuItems(in)) {
        const QString title = QString::fromStdString(cells::cellMenuItemTitle(item));
        switch (item) {
        case cells::CellMenuItem::Copy:
            items.push_back({title, "copyMenuDidSelect:", [self] {
                if (self) self->copyMenuDidSelect();
            }});
            break;
        case cells::CellMenuItem::Paste:
            items.push_back({title, "pasteMenuDidSelect:", [self] {
                if (self) self->pasteMenuDidSelect();
            }});
            break;
        case cells::CellMenuItem::Clear:
            items.push_back({title, "clearMenuDidSelect:", [self] {
                if (self) self->clearMenuDidSelect();
            }});
            break;
        case cells::CellMenuItem::Edit:
            items.push_back({title, "editMenuDidSelect:", [self] {
                if (self) self->editMenuDidSelect();
            }});
            break;
        case cells::CellMenuItem::SwitchToInstApp:
            items.push_back({title, "openMenuDidSelect:", [self] {
                if (self) self->openMenuDidSelect();
            }});
            break;
        default: break;
        }
    }
    return items;
}

// Takes no undo step, unlike paste and clear.
void TrackButton::copyMenuDidSelect() {
    if (auto p = part()) model::store::ClipboardManager::sharedManager().copyTrackToClipboard(*p);
}

// Sends the part's stored bank and program to its channel, so that the sound follows a track that
// was just pasted or cleared.
void TrackButton::sendVoiceOfPart(std::int64_t part) const {
    const std::int64_t channel = model::ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(part);
    const model::TrackModel* track = trackModel(part);
    // The range test must come before the narrowing below: a channel of -1 would otherwise turn
    // into 255.
    if (channel < 0 || channel > 15 || !track) return;
    model::store::sendBankAndProgram(static_cast<std::uint8_t>(channel), track->trackVceMSB(), track->trackVceLSB(),
                                     track->trackVcePgm(), false);
}

void TrackButton::pasteMenuDidSelect() {
    const auto p = part();
    if (!p) return;
    // Saved before the paste, so that the undo step holds the track as it was.
    model::UndoRedoManager::sharedManager().saveWithMessage(
            "pasting a part", {model::UndoRedoManager::target(model::kUndoTrack, *p)});
    model::store::ClipboardManager::sharedManager().pasteTrackInIndex(*p);
    // Has to follow the paste, because it reads the voice from the track model.
    sendVoiceOfPart(*p);
}

void TrackButton::clearMenuDidSelect() {
    const auto p = part();
    // A non-null track implies that the part is set, so `*p` needs no further test below.
    model::TrackModel* track = p ? trackModel(*p) : nullptr;
    if (!track) return;
    model::UndoRedoManager::sharedManager().saveWithMessage(
            "clearing a part", {model::UndoRedoManager::target(model::kUndoTrack, *p)});
    track->clear();
    sendVoiceOfPart(*p);
}

void TrackButton::editMenuDidSelect() { showTrackSettingsDialog(); }
void TrackButton::openMenuDidSelect() { launchInstrumentApp(); }

// One tap can change both the mute switch and the solo track. `muteButtonTap` works out both from
// the present state, and the solo track is written only if it differs.
void TrackButton::muteButtonDidTap() {
    const auto p = part();
    model::TrackModel* track = p ? trackModel(*p) : nullptr;
    if (!track) return;
    model::CommonModel& common = model::ModelManager::sharedManager().commonModel();
    const cells::MuteTap tap = cells::muteButtonTap(*p, track->muteSwitch(), common.soloTrack());
    track->setMuteSwitch(tap.muteSwitch);
    if (tap.soloTrack != common.soloTrack()) common.setSoloTrack(tap.soloTrack);
}

void TrackButton::soloButtonDidTap() {
    const auto p = part();
    if (!p) return;
    model::CommonModel& common = model::ModelManager::sharedManager().commonModel();
    const cells::SoloTap tap = cells::soloButtonTap(*p, currentTrack(), common.soloTrack());
    // When the tap calls for it, the part becomes current before the solo track is set, so
    // observers of the solo change already see the new selection.
    if (tap.selectPartFirst) updateSelectedTrack();
    common.setSoloTrack(tap.soloTrack);
}

// Opens one of two dialogs: transmit channel and color for an instrument app, or name, color and
// voice link for an ordinary track.
void TrackButton::showTrackSettingsDialog() {
    const auto p = part();
    model::TrackModel* track = p ? trackModel(*p) : nullptr;
    // One dialog at a time.
    if (!track || app::ModalDialogView::isDialogShowing()) return;
    hideMenu();
    // The callbacks below capture this number and not the cell or the track pointer. They look the
    // track up again when they run, so they do not depend on either still being there.
    const std::int64_t part = *p;
    // A stored color of -1 means none was chosen, and the part number is used in its place: part 3
    // starts with color 3.
    const std::int64_t colour = track->trackColor() == -1 ? part : track->trackColor();
    const QString title = QString::fromStdString(cells::trackSettingsTitle(
            model::ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(part)));
    if (usingInstrumentApp_) {
        auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeInstAppTrackSettings, title,
                                                QString("CANCEL"), QString("OK"), false);
        // The channel is written to the track while the dialog is open, so the opening value is
        // kept for a cancel. Opened at 2 and changed to 5, the track goes back to 2 on cancel. The
        // color is written only on OK.
        const std::int64_t openedChannel = track->interAppAudioOutChannel();
        dialog->setTransmitChannel(openedChannel);
        dialog->setTrackColorIndex(colour);
        dialog->showWithInstAppTrackSettingsUpdate(
                [part](std::int64_t channel) {
                    if (model::TrackModel* t = trackModel(part)) t->setInterAppAudioOutChannel(channel);
                },
                [part, openedChannel](bool cancelled, std::int64_t chosen) {
                    model::TrackModel* t = trackModel(part);
                    if (!t) return;
                    if (cancelled)
                        t->setInterAppAudioOutChannel(openedChannel);
                    else
                        t->setTrackColor(chosen);
                });
        // A dialog that did not come up is deleted here at once. One that is shown must be left
        // alone, as it is still in use after this method returns.
        if (!dialog->isShown()) delete dialog;
        return;
    }
    auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeNormalTrackSettings, title,
                                            QString("CANCEL"), QString("OK"), false);
    const model::OptString name = track->trackName();
    // A track without a name passes no text at all, which is kept distinct from an empty name.
    dialog->setNameFieldText(name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt);
    dialog->setTrackColorIndex(colour);
    dialog->setVoiceLinkButtonSelected(track->voiceLink());
    dialog->showWithNormalTrackSettingsResult(
            [part](bool cancelled, std::optional<QString> newName, std::int64_t chosen, bool voiceLink) {
                // Nothing is written until the dialog closes, so a cancel has nothing to undo.
                model::TrackModel* t = trackModel(part);
                if (cancelled || !t) return;
                t->setTrackName(newName ? model::OptString(newName->toStdString()) : std::nullopt);
                t->setTrackColor(chosen);
                t->setVoiceLink(voiceLink);
            });
    if (!dialog->isShown()) delete dialog;
}

// Reached from the double tap and from the menu. It tests the flag again because a menu can stay
// open while the cell changes to an ordinary track.
void TrackButton::launchInstrumentApp() {
    const auto p = part();
    if (!usingInstrumentApp_ || !p) return;
    hideMenu();
    sequencer::ExternalInstrumentManager::sharedInstance()->appSwitchToExternalInstrumentOnTGSlot(
            static_cast<int>(*p));
}

// Draws the image centred at its own size, without scaling: 80 wide in a cell of 100 starts at 10.
// A wider image gets a negative start and is cut off on both sides.
void TrackButton::paintEvent(QPaintEvent*) {
    if (background_.isNull()) return;
    QPainter p(this);
    const QSize s = background_.size();
    p.drawImage(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), background_);
}

}  // namespace nw::mainscreen
