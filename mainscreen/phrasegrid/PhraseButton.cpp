/*
 * Builds one cell of the phrase grid from stacked images and labels, and turns taps and menu items
 * into changes of the models and of playback. The cell stores no phrase number: it derives it from
 * its view tag and looks the phrase up again for each action. State, selection, colour and name
 * are pushed in through setters, while the measure text and the lock icons are pulled from the
 * models on request. Edits save an undo step before they touch the slot. The piano roll and the
 * save view are opened by posted notifications that carry no phrase, so the current phrase has to
 * be right beforehand.
 */
#include "mainscreen/phrasegrid/PhraseButton.h"

#include <QFont>
#include <QPointer>

#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/PlaybackButtonStates.h"
#include "mainscreen/cells/CellLabels.h"
#include "mainscreen/cells/CellMenus.h"
#include "mainscreen/cells/CellStates.h"
#include "mainscreen/cells/CellTags.h"
#include "mainscreen/phrasegrid/CellViews.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"
#include "model/store/StoreUtility.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {

using cells::CellImage;
using cells::CellMenuItem;

// Subview frames and fonts, tablet / phone.
struct ButtonGeometry {
    // Frames are relative to the cell's top left corner. buttonGeometry() fills the fields by
    // position, so a change of their order must be made there too.
    QRect nameLabel;
    int nameFontPixels;
    QRect measureLabel;
    int measureFontPixels;
    QPoint readyIcon;
};

ButtonGeometry buttonGeometry(bool tablet) {
    if (tablet) return {QRect(8, 6, 86, 30), 12, QRect(10, 42, 20, 25), 14, QPoint(34, 46)};
    return {QRect(4, 3, 65, 25), 10, QRect(5, 34, 18, 18), 12, QPoint(26, 36)};
}

// Any class other than Tablet gets the phone layout, the short phone included.
bool tabletLayout() { return model::deviceClass() == model::DeviceClass::Tablet; }

QImage namedImage(const std::string& name) { return app::BundleImage::named(name); }

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

model::PhraseModel* phraseModel(std::int64_t phrase) {
    // The range is checked on the 64-bit value, before the cast could wrap a large index into a
    // valid one. Callers must expect null, as a cell without a phrase passes -1.
    if (phrase < 0 || phrase >= cells::kCellPhraseCount) return nullptr;
    return models().phraseModelAtIndex(static_cast<std::int32_t>(phrase));
}

QString spoken(const char* english, const char* japanese) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? japanese : english);
}

// The hub stops the listed phrases at once.
void stopPhraseAtOnce(std::int64_t phrase) {
    sequencer::SequenceManager::sharedManager().disablePatternPhrasePlaybackAtIndexArray(
        {static_cast<std::int32_t>(phrase)}, false);
}

// Call this before the first change to the phrase: undo can bring back only what the slot held
// when the step was saved.
void saveUndoStep(const char* message, std::int64_t phrase) {
    model::UndoRedoManager::sharedManager().saveWithMessage(
        message, {model::UndoRedoManager::target(model::kUndoPhrase, phrase)});
}

}  // namespace

PhraseButton::PhraseButton(const QRect& frame, std::int32_t tag, QWidget* parent)
    : app::TouchEventDetectableView(frame, parent) {
    const bool tablet = tabletLayout();
    const ButtonGeometry g = buttonGeometry(tablet);
    // Set first, because phraseIndex() reads the tag and the model lookups depend on it.
    app::setViewTag(this, tag);

    normalImage_ = namedImage("nw_phrase9_off.png");
    highlightedImage_ = namedImage("nw_phrase9_on.png");
    highlightedDarkImage_ = namedImage("nw_phrase9_on_stop.png");
    disabledImage_ = namedImage("nw_phrase_none.png");

    // Added in this order, later ones on top.
    background_ = new PhraseImageView(this);
    app::setViewTag(background_, kBackgroundTag);
    // Only this call fits the view to its image, and the move below centres it; a cell 100 wide
    // with an image 94 wide puts it at x = 3. Later image changes keep this frame, so the images
    // of a cell should share one size.
    background_->setImage(normalImage_, true);
    background_->move((width() - background_->width()) / 2, (height() - background_->height()) / 2);

    QFont nameFont;
    nameFont.setPixelSize(g.nameFontPixels);
    nameLabel_ = new CellTextLabel(nameFont, CellTextLabel::Fit::TwoLinesTail, this);
    app::setViewTag(nameLabel_, kNameLabelTag);
    nameLabel_->setGeometry(g.nameLabel);
    nameLabel_->setText(QString::fromStdString(cells::initialPhraseName(tag)));

    styleLockIcon_ = new PhraseImageView(this);
    styleLockIcon_->setImage(namedImage("nw_icon_PHRASE_VIEW_preset.png"), true);
    styleLockIcon_->move(0, 0);
    styleLockIcon_->hide();
    remixLockIcon_ = new PhraseImageView(this);
    remixLockIcon_->setImage(namedImage("nw_icon_PHRASE_VIEW_remix.png"), true);
    remixLockIcon_->move(0, 0);
    remixLockIcon_->hide();

    QFont measureFont;
    measureFont.setPixelSize(g.measureFontPixels);
    measureFont.setBold(true);
    measureLabel_ = new CellTextLabel(measureFont, CellTextLabel::Fit::ShrinkToWidth, this);
    app::setViewTag(measureLabel_, kMeasureLabelTag);
    measureLabel_->setGeometry(g.measureLabel);

    readyIcon_ = new PhraseImageView(this);
    readyIcon_->setImage(namedImage("nw_icon_PHRASE_VIEW_ready.png"), true);
    readyIcon_->move(g.readyIcon);
    readyIcon_->hide();

    selectedFrame_ = new PhraseImageView(this);
    app::setViewTag(selectedFrame_, kSelectedFrameTag);
    selectedFrame_->setImage(namedImage("nw_phrase_selected.png"), true);
    selectedFrame_->move(0, 0);
    selectedFrame_->hide();

    setAccessibleName(QString());
    // Has to come last: it swaps the background and shows or hides the labels and the ready icon,
    // which must exist by then. It takes effect only if state_ starts out as something else, since
    // setState() skips an unchanged state.
    setState(kPhraseButtonEmpty);
}

// A tag that belongs to no phrase gives -1, which phraseModel() turns into null and viewDidTap()
// ignores.
std::int64_t PhraseButton::phraseIndex() const {
    return cells::phraseOfPhraseButtonTag(app::viewTag(this)).value_or(-1);
}

void PhraseButton::setState(std::int32_t state) {
    // Because of this early return, setting the same state again does not refresh the picture. A
    // change of the images has to go through showImageOfState().
    if (state == state_) return;
    state_ = state;
    const cells::PhraseCellLook look = cells::phraseCellLook(state);
    switch (look.image) {
        case CellImage::Disabled: background_->setImage(disabledImage_); break;
        case CellImage::Off: background_->setImage(normalImage_); break;
        case CellImage::On: background_->setImage(highlightedImage_); break;
        case CellImage::OnStop: background_->setImage(highlightedDarkImage_); break;
        // The picture of the state before stays; only the labels and the ready icon follow the new
        // state.
        case CellImage::Keep: break;
    }
    nameLabel_->setVisible(look.labelsShown);
    measureLabel_->setVisible(look.labelsShown);
    readyIcon_->setVisible(look.readyShown);
}

void PhraseButton::setSelected(bool selected) {
    selected_ = selected;
    selectedFrame_->setVisible(selected);
    // The selection is spoken as the description, so it does not disturb the accessible name that
    // setPhraseName() sets.
    setAccessibleDescription(selected ? spoken("Selected", "選択中") : QString());
}

void PhraseButton::updateImagesWithTrackColorIndex(std::int64_t colorIndex) {
    const auto names = cells::phraseColorImages(colorIndex, tabletLayout());
    if (!names) return;  // -1: the images stay
    // Empty names store -2 and load null images, and the background then paints nothing for the
    // states that use them. The disabled image is not among the coloured ones and stays as it was.
    colorIndex_ = names->off.empty() ? -2 : colorIndex;
    // The colour images carry their device prefix in their names.
    auto load = [](const std::string& name) { return name.empty() ? QImage() : app::BundleImage::unprefixed(name); };
    normalImage_ = load(names->off);
    highlightedImage_ = load(names->on);
    highlightedDarkImage_ = load(names->onStop);
    showImageOfState();
}

void PhraseButton::showImageOfState() {
    // Asks a table of its own, not the one in setState(), since only the picture may change here.
    // Disabled and Keep leave the background alone.
    switch (cells::phraseImageAfterColorChange(state_)) {
        case CellImage::Off: background_->setImage(normalImage_); break;
        case CellImage::On: background_->setImage(highlightedImage_); break;
        case CellImage::OnStop: background_->setImage(highlightedDarkImage_); break;
        case CellImage::Disabled:
        case CellImage::Keep: break;
    }
}

void PhraseButton::setPhraseName(const QString& name) {
    nameLabel_->setText(name);
    // Reads the state as it is now, and setState() does not refresh the spoken name. When both
    // change, the state has to be set first, or an emptied cell is still read out with its old
    // kind of name.
    if (state_ == kPhraseButtonEmpty) setAccessibleName(spoken("Disabled Phrase", "無効フレーズ"));
    else if (!nameLabel_->text().isEmpty()) setAccessibleName(name + spoken(" Phrase", " フレーズ"));
    else setAccessibleName(spoken("Nameless Phrase", "無名フレーズ"));
}

void PhraseButton::updateMeasureLabel() {
    const model::PhraseModel* phrase = phraseModel(phraseIndex());
    if (!phrase || !phrase->isValid()) return;  // an empty slot keeps its old text
    // The measure length comes from the time signature shared by the whole project, so the label
    // goes stale when that changes, even if the phrase does not.
    const double measureLength =
        model::ModelManager::measureLengthOfTimeSignatureIndex(models().commonModel().commonTimeSig());
    measureLabel_->setText(QString::fromStdString(cells::phraseMeasureLabel(phrase->phraseLength(), measureLength)));
}

void PhraseButton::updateLockIcons() {
    const model::PhraseModel* phrase = phraseModel(phraseIndex());
    const bool valid = phrase && phrase->isValid();
    // An empty slot passes false and -1 for the variations, and the valid flag also keeps a null
    // phrase from being read.
    const cells::LockIconPlacement at =
        cells::lockIconPlacement(valid, valid && phrase->phraseFile().has_value(), valid ? phrase->remixVariation() : -1,
                                 valid ? phrase->remix2Variation() : -1, tabletLayout());
    const int x = static_cast<int>(at.x);
    // A marker is moved only while it is to be shown; a hidden one keeps its last frame, so its
    // frame says nothing about the present placement.
    if (at.presetShown) styleLockIcon_->move(x, static_cast<int>(at.presetY));
    if (at.remixShown) remixLockIcon_->move(x, static_cast<int>(at.remixY));
    styleLockIcon_->setVisible(at.presetShown);
    remixLockIcon_->setVisible(at.remixShown);
}

// ---- Taps ----

void PhraseButton::viewDidTap(app::GestureRecognizer& recognizer, bool onUpperHalf) {
    // The upper half, and the whole of an empty cell, selects on the first tap and toggles the
    // menu on the next. The lower half of a filled cell selects and plays or stops in a single
    // tap.
    model::AppModel& app = models().appModel();
    const std::int64_t p = phraseIndex();
    if (p < 0) return;
    // Compared before setCrPhrase() below; afterwards the tap would no longer look like a move to
    // another phrase.
    if (p != app.crPhrase()) resetDoubleTap();
    if (state_ == kPhraseButtonEmpty || onUpperHalf) {
        if (p != app.crPhrase()) {
            app.setCrPhrase(p);
        } else if (canBecomeFirstResponder()) {
            setFocus(Qt::OtherFocusReason);
            // A tap while the menu is open closes it, so repeated taps open and close in turn.
            if (isMenuVisible()) hideMenu();
            else showMenuAtPoint(recognizer.locationIn(this));
        }
    } else {
        app.setCrPhrase(p);
        hideMenu();
        // Only the playing state stops; any other non-empty state, a waiting one too, reloads the
        // phrase.
        if (state_ == kPhraseButtonPlaying) {
            stopPhraseAtOnce(p);
        } else {
            // Armed before the reload, so that whatever the reload sets off already finds the
            // flag.
            if (app.mixdownSyncMode()) model::setMixdownStartArmed(true);
            model::store::reloadPatternPhrase(p);
        }
    }
    // Runs on all paths past the index check, so the current part follows the tapped phrase even
    // when the tap only opened or closed the menu.
    app.setCrTrack(model::trackOfPhraseIndex(p));
}

void PhraseButton::viewDidDoubleTap(app::GestureRecognizer&) {
    const std::int64_t p = phraseIndex();
    const model::PhraseModel* phrase = phraseModel(p);
    // An empty slot passes as well, since it has no phrase file, so a double tap on it creates a
    // phrase.
    if (phrase && !phrase->phraseFile()) postNotificationOfShowingPianoRollForPhrase(p);
}

void PhraseButton::postNotificationOfShowingPianoRollForPhrase(std::int64_t p) {
    hideMenu();
    model::PhraseModel* phrase = phraseModel(p);
    // The notification below names no phrase, so this goes on only for the current one. A phrase
    // that comes from a file is not opened. The menu has been closed by now in any case.
    if (!phrase || p != models().appModel().crPhrase() || phrase->phraseFile()) return;
    if (!phrase->isValid()) {
        const model::TrackModel* track = models().trackModelAtIndex(static_cast<std::int32_t>(model::trackOfPhraseIndex(p)));
        // Saved while the slot is still empty, so that undo takes the whole new phrase away.
        saveUndoStep("creating a phrase", p);
        phrase->setPhraseFile(std::nullopt);
        // The length is kept in beats, hence the conversion of the four measures.
        phrase->setPhraseLength(model::beatsFromMeasures(4));
        if (track) {
            // A new phrase starts with its part's voice, bank and program together, as the three
            // name a voice only as a set.
            phrase->setPhraseVceLSB(track->trackVceLSB());
            phrase->setPhraseVceMSB(track->trackVceMSB());
            phrase->setPhraseVcePgm(track->trackVcePgm());
        }
        // Marked valid last: code that checks the flag first, as updateMeasureLabel() does, then
        // finds the length and voice already filled in.
        phrase->setIsValid(true);
    }
    foundation::NotificationCenter::defaultCenter().post("show_piano_roll");
}

// ---- The edit menu ----

std::vector<app::MenuItem> PhraseButton::menuItems() const {
    const model::PhraseModel* phrase = phraseModel(phraseIndex());
    cells::PhraseMenuInput in;
    in.state = state_;
    in.slotValid = phrase && phrase->isValid();
    in.hasPhraseFile = phrase && phrase->phraseFile().has_value();
    in.phrasePastable = model::store::ClipboardManager::sharedManager().isPhrasePastable();
    // The menu outlives a tap; an item of a cell that went does nothing.
    QPointer<PhraseButton> self(const_cast<PhraseButton*>(this));
    std::vector<app::MenuItem> items;
    for (const CellMenuItem item : cells::phraseMenuItems(in)) {
        const QString title = QString::fromStdString(cells::cellMenuItemTitle(item));
        switch (item) {
            case CellMenuItem::Cut: items.push_back({title, "cutMenuDidSelect:", [self] { if (self) self->cutMenuDidSelect(); }}); break;
            case CellMenuItem::Copy: items.push_back({title, "copyMenuDidSelect:", [self] { if (self) self->copyMenuDidSelect(); }}); break;
            case CellMenuItem::Delete:
                items.push_back({title, "deleteMenuDidSelect:", [self] { if (self) self->deleteMenuDidSelect(); }});
                break;
            case CellMenuItem::Paste:
                items.push_back({title, "pasteMenuDidSelect:", [self] { if (self) self->pasteMenuDidSelect(); }});
                break;
            // Both titles lead to one action, which creates the phrase first if the slot is empty.
            case CellMenuItem::PianoRoll:
            case CellMenuItem::Create:
                items.push_back({title, "pianoRollMenuDidSelect:", [self] { if (self) self->pianoRollMenuDidSelect(); }});
                break;
            case CellMenuItem::Save: items.push_back({title, "saveMenuDidSelect:", [self] { if (self) self->saveMenuDidSelect(); }}); break;
            // An item without an action here is left out of the menu.
            default: break;
        }
    }
    return items;
}

// The copy must come first, as the delete empties the slot it reads from. The undo step is the one
// the delete saves, so it carries the delete's message.
void PhraseButton::cutMenuDidSelect() {
    copyMenuDidSelect();
    deleteMenuDidSelect();
}

void PhraseButton::copyMenuDidSelect() { model::store::ClipboardManager::sharedManager().copyPhraseToClipboard(phraseIndex()); }

void PhraseButton::deleteMenuDidSelect() {
    const std::int64_t p = phraseIndex();
    model::PhraseModel* phrase = phraseModel(p);
    if (!phrase) return;
    const model::TrackModel* track = models().trackModelAtIndex(static_cast<std::int32_t>(model::trackOfPhraseIndex(p)));
    // Read before the clear: the part's active phrase is the one that stops.
    const bool active = track && track->activePhrase() == p;
    // The step has to hold the phrase as it was, so it comes before the clear.
    saveUndoStep("deleting a phrase", p);
    phrase->clear();
    // Uses the flag read above. Deleting a phrase that is not its part's active one leaves the
    // playback alone.
    if (active) stopPhraseAtOnce(p);
}

void PhraseButton::pasteMenuDidSelect() {
    const std::int64_t p = phraseIndex();
    // Saved first, because the paste overwrites what the slot holds.
    saveUndoStep("pasting a phrase", p);
    model::store::ClipboardManager::sharedManager().pastePhraseInIndex(p);
}

void PhraseButton::pianoRollMenuDidSelect() { postNotificationOfShowingPianoRollForPhrase(phraseIndex()); }

void PhraseButton::saveMenuDidSelect() {
    hideMenu();
    foundation::NotificationCenter::defaultCenter().post("show_phrase_save_view");
}

// ---- Read-only views ----

QString PhraseButton::phraseName() const { return nameLabel_->text(); }
QString PhraseButton::measureLabelText() const { return measureLabel_->text(); }
// These queries use isHidden() and not isVisible(): they tell what the cell itself has hidden,
// whether or not its window is on screen.
bool PhraseButton::nameLabelShown() const { return !nameLabel_->isHidden(); }
bool PhraseButton::measureLabelShown() const { return !measureLabel_->isHidden(); }
bool PhraseButton::readyIconShown() const { return !readyIcon_->isHidden(); }
bool PhraseButton::presetMarkerShown() const { return !styleLockIcon_->isHidden(); }
bool PhraseButton::remixMarkerShown() const { return !remixLockIcon_->isHidden(); }
QRect PhraseButton::presetMarkerFrame() const { return styleLockIcon_->geometry(); }
QRect PhraseButton::remixMarkerFrame() const { return remixLockIcon_->geometry(); }
// The image last handed to the background, which is null after a colour change to empty names if
// the state uses a coloured image.
QImage PhraseButton::shownImage() const { return background_->image(); }

}  // namespace nw::mainscreen
