// The section cell's taps, hold and edit menu: starting and stopping the
// section, selecting it, the drag notifications, and the menu's edits of the
// sections, their phrases and the display order, each after its undo step.
#include <QPointer>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/gestures/GestureRecognizer.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Localization.h"
#include "mainscreen/cells/CellMenus.h"
#include "mainscreen/cells/SectionOrder.h"
#include "mainscreen/grid/GridLayout.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionButtonParts.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "model/ViewStates.h"
#include "model/store/ClipboardManager.h"
#include "model/store/StoreUtility.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {

// Each section has one phrase slot per part, and the loops below rely on this count to reach them
// all.
constexpr int kPartCount = 8;
constexpr std::int32_t kSongViewIndex = 6;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }
model::AppModel& app() { return models().appModel(); }
// The lookups can yield null, so callers test the pointer before they use it.
model::PhraseModel* phrase(std::int64_t index) { return models().phraseModelAtIndex(static_cast<std::int32_t>(index)); }
model::SectionModel* section(std::int64_t index) {
    return models().sectionModelAtIndex(static_cast<std::int32_t>(index));
}

// The current phrase's part (0 when none is current).
std::int64_t currentPart() {
    // A phrase index stands for a part and a section together; the part is taken back out of it
    // here.
    const std::int64_t phrase = app().crPhrase();
    return phrase < 0 ? 0 : model::trackOfPhraseIndex(phrase);
}

// The recogniser's state as the drag notifications carry it.
std::int64_t notifiedState(app::GestureState state) {
    // Observers get these plain numbers; any other recogniser state is sent as 0.
    switch (state) {
        case app::GestureState::Began: return 1;
        case app::GestureState::Changed: return 2;
        case app::GestureState::Ended: return 3;
        case app::GestureState::Cancelled: return 4;
        case app::GestureState::Failed: return 5;
        default: return 0;
    }
}

}  // namespace

namespace sectionstrip {

// The section and its eight phrase slots, nine targets in all. This has to cover everything
// clearSectionAtIndex changes, otherwise an undo would bring back only part of the section.
std::vector<plist::Dictionary> sectionUndoTargets(std::int64_t s) {
    std::vector<plist::Dictionary> targets{model::UndoRedoManager::target(model::kUndoSection, s)};
    for (std::int64_t part = 0; part < kPartCount; ++part)
        targets.push_back(model::UndoRedoManager::target(model::kUndoPhrase, model::phraseIndexOfTrack(part, s)));
    return targets;
}

// The display order lives in the common model, so edits that also move sections need this tenth
// target.
std::vector<plist::Dictionary> sectionAndOrderUndoTargets(std::int64_t s) {
    std::vector<plist::Dictionary> targets = sectionUndoTargets(s);
    targets.push_back(model::UndoRedoManager::target(model::kUndoCommon, 0));
    return targets;
}

// An empty result makes insert and delete stop before they save an undo step or change anything.
std::optional<std::vector<std::int64_t>> modelSectionPositions() {
    return grid::positionMap(models().commonModel().sectionPositions(), grid::kGridSectionCount);
}

// Replaces the whole map; entry i must be the display position of section i, as the readers
// expect.
void storeSectionPositions(const std::vector<std::int64_t>& positions) {
    plist::Array array;
    for (std::int64_t p : positions) array.emplace_back(static_cast<long long>(p));
    models().commonModel().setSectionPositions(array);
}

}  // namespace sectionstrip

// Decides what a lower-half tap does: true stops the playback, false loads the section's phrases.
// One part that is out of step is enough for false, so tapping a partly playing section brings in
// the rest of it.
bool SectionButton::isSectionPlaybackStoppable(std::int64_t s) {
    if (s > cells::kLastSectionPosition) return true;
    if (s != app().activeSection()) return false;
    for (std::int64_t part = 0; part < kPartCount; ++part) {
        const model::PhraseModel* slot = phrase(model::phraseIndexOfTrack(part, s));
        // Empty slots have nothing to play and do not count. An active section without a single
        // valid phrase therefore comes out as stoppable.
        if (!slot || !slot->isValid()) continue;
        const model::TrackModel* track = models().trackModelAtIndex(static_cast<std::int32_t>(part));
        // A missing track is treated like one without an active phrase, and the section is then
        // not fully playing.
        const std::int64_t active = track ? track->activePhrase() : -1;
        if (active < 0 || model::sectionOfPhraseIndex(active) != s) return false;
        if (model::store::trackPlaybackState(part, false) == 0) return false;
    }
    return true;
}

// Both conditions matter: creating writes over the section's slots, and without an active phrase
// there would be nothing to put in them.
bool SectionButton::isSectionCreatable() const {
    if (!model::isSectionEmpty(sectionIndex())) return false;
    for (std::int64_t part = 0; part < kPartCount; ++part) {
        const model::TrackModel* track = models().trackModelAtIndex(static_cast<std::int32_t>(part));
        if (track && track->activePhrase() >= 0) return true;
    }
    return false;
}

// Saves no undo step itself, so callers must save theirs first. If the section model is missing,
// the phrase slots are left alone too.
void SectionButton::clearSectionAtIndex(std::int64_t s) {
    model::SectionModel* model = section(s);
    if (!model) return;
    model->clear();
    // Set after clear() so that four measures is the length that remains.
    model->setSectionLength(model::beatsFromMeasures(4));
    for (std::int64_t part = 0; part < kPartCount; ++part)
        if (model::PhraseModel* slot = phrase(model::phraseIndexOfTrack(part, s))) slot->clear();
}

// ---- Touches ----

void SectionButton::viewDidTap(app::GestureRecognizer& recognizer, bool onUpperHalf) {
    const std::int64_t s = sectionIndex();
    // Must come before the current section changes below, since afterwards the tapped section
    // would be the current one and the test could not tell them apart.
    if (s != app().crSection()) resetDoubleTap();
    if (!onUpperHalf) {
        hideMenu();
        if (isSectionPlaybackStoppable(s)) {
            model::store::stopAllPatternPhrases();
            // Only the chord-assist cell stops the sequencer as well; in the ordinary strip just
            // the pattern phrases are stopped.
            if (forACA_) sequencer::SequenceManager::sharedManager().stop();
        } else {
            // Armed before the phrases are loaded, so that the flag is already set when the load
            // starts.
            if (app().mixdownSyncMode()) model::setMixdownStartArmed(true);
            model::store::reloadSectionPhrases(s);
        }
        // The part is read before the selection changes and is kept across sections: with a phrase
        // of part 3 current, tapping section 5 makes the phrase of part 3 in section 5 current.
        // This happens after a stop as well as after a start.
        const std::int64_t part = currentPart();
        app().setCrSection(s);
        app().setCrPhrase(model::phraseIndexOfTrack(part, s));
        app().setCrTrack(part);
        return;
    }
    // On the upper half the first tap only selects the section; a further tap on the section, now
    // current, toggles the menu.
    if (s != app().crSection()) {
        app().setCrSection(s);
        return;
    }
    if (!canBecomeFirstResponder()) return;
    // The cell takes the focus before its menu is shown, and only if it may become first responder
    // at all.
    setFocus(Qt::OtherFocusReason);
    if (isMenuVisible())
        hideMenu();
    else
        showMenuAtPoint(recognizer.locationIn(this));
}

// The creatable test has to be made here, because createMenuDidSelect writes without asking. The
// menu is hidden first, as the taps may have opened it.
void SectionButton::viewDidDoubleTap(app::GestureRecognizer&) {
    hideMenu();
    if (isSectionCreatable()) createMenuDidSelect();
}

// Runs for each state the recogniser reports, and every report of a draggable section is passed on
// as one notification. The receiver can follow the drag from began to its end through the state
// number.
void SectionButton::viewDidTouchAndHold(app::GestureRecognizer& recognizer) {
    if (forACA_) return;
    hideMenu();
    const std::int64_t s = sectionIndex();
    // Being draggable in either view is enough to go on. Otherwise the hold is reset, unless it
    // has already been cancelled.
    if (!model::canDragSectionOnSongView(s) && !model::canDragSectionOnPhraseView(s)) {
        if (recognizer.state() != app::GestureState::Cancelled) resetTouchAndHold();
        return;
    }
    // The section is made current once, when the hold begins, and not again with each movement.
    if (recognizer.state() == app::GestureState::Began && s != app().crSection()) app().setCrSection(s);
    const bool onSongView = model::ViewStates::sharedInstance().selectedView() == kSongViewIndex;
    // Global coordinates let an observer place the touch without knowing where this cell sits.
    const QPointF global = mapToGlobal(recognizer.locationIn(this));
    plist::Dictionary info;
    // Carries the tag and not the section index: section 3 is sent as 203.
    info["tag"] = plist::Value(static_cast<long long>(app::viewTag(this)));
    info["state"] = plist::Value(static_cast<long long>(notifiedState(recognizer.state())));
    info["x"] = plist::Value(global.x());
    info["y"] = plist::Value(global.y());
    // The view selected at this moment picks the notification's name, so each observer hears only
    // the drags of the view it registered for.
    foundation::NotificationCenter::defaultCenter().post(onSongView ? "section_drag_and_drop" : "section_move",
                                                         static_cast<const void*>(this), std::move(info));
}

// ---- The edit menu ----

std::vector<app::MenuItem> SectionButton::menuItems() const {
    const model::store::ClipboardManager& clipboard = model::store::ClipboardManager::sharedManager();
    cells::SectionMenuInput in;
    // One Paste item serves both kinds of clipboard content; pasteMenuDidSelect tells them apart
    // when it is chosen.
    in.sectionOrChordSetPastable = clipboard.isSectionPastable() || clipboard.isChordSetPastable();
    in.sectionCreatable = isSectionCreatable();
    in.forChordAssist = forACA_;
    // The menu outlives no cell: its actions reach the cell only while it lives.
    QPointer<SectionButton> self(const_cast<SectionButton*>(this));
    // Wraps a member function in a closure that tests the weak pointer when the item is chosen,
    // not when the menu is built.
    auto act = [self](void (SectionButton::*op)()) {
        return [self, op] {
            if (self) (self.data()->*op)();
        };
    };
    std::vector<app::MenuItem> items;
    // Which items appear, and in what order, is decided by sectionMenuItems; this loop only adds
    // titles and actions. An item without an action here is left out.
    for (cells::CellMenuItem item : cells::sectionMenuItems(in)) {
        const QString title = QString::fromStdString(cells::cellMenuItemTitle(item));
        switch (item) {
            case cells::CellMenuItem::Cut: items.push_back({title, "cutMenuDidSelect:", act(&SectionButton::cutMenuDidSelect)}); break;
            case cells::CellMenuItem::Copy: items.push_back({title, "copyMenuDidSelect:", act(&SectionButton::copyMenuDidSelect)}); break;
            case cells::CellMenuItem::Paste: items.push_back({title, "pasteMenuDidSelect:", act(&SectionButton::pasteMenuDidSelect)}); break;
            case cells::CellMenuItem::Insert: items.push_back({title, "insertMenuDidSelect:", act(&SectionButton::insertMenuDidSelect)}); break;
            case cells::CellMenuItem::Delete: items.push_back({title, "deleteMenuDidSelect:", act(&SectionButton::deleteMenuDidSelect)}); break;
            case cells::CellMenuItem::Clear: items.push_back({title, "clearMenuDidSelect:", act(&SectionButton::clearMenuDidSelect)}); break;
            case cells::CellMenuItem::Create: items.push_back({title, "createMenuDidSelect:", act(&SectionButton::createMenuDidSelect)}); break;
            case cells::CellMenuItem::Save: items.push_back({title, "saveMenuDidSelect:", act(&SectionButton::saveMenuDidSelect)}); break;
            default: break;
        }
    }
    return items;
}

// The copy must come first, because deleting clears the section. The delete saves the undo step,
// which therefore does not cover the clipboard.
void SectionButton::cutMenuDidSelect() {
    copyMenuDidSelect();
    deleteMenuDidSelect();
}

void SectionButton::copyMenuDidSelect() {
    model::store::ClipboardManager::sharedManager().copySectionToClipboard(sectionIndex());
}

void SectionButton::pasteMenuDidSelect() {
    model::store::ClipboardManager& clipboard = model::store::ClipboardManager::sharedManager();
    const std::int64_t s = sectionIndex();
    // Any other clipboard content falls through to the default and changes nothing.
    switch (clipboard.sectionPasteDataType()) {
        case model::store::kClipboardSectionChain:
            // Saved before the paste, while the slots still hold what an undo must bring back.
            model::UndoRedoManager::sharedManager().saveWithMessage("pasting a section", sectionstrip::sectionUndoTargets(s));
            clipboard.pasteSectionInIndex(s);
            break;
        case model::store::kClipboardChordSet:
            // A chord set's paste takes no undo step.
            clipboard.pasteChordSetToSectionAtIndex(s);
            break;
        default: break;
    }
}

// The guarded pointer turns null once the dialog is destroyed, and the cast then gives null as
// well.
app::ModalDialogView* SectionButton::insertConfirmation() const {
    return dynamic_cast<app::ModalDialogView*>(insertConfirmation_.data());
}

// The number of sections is fixed, so an insertion reuses the one shown at the last position. If
// section 7 stands at position 25, section 7 is the one that is cleared and moved. When it holds
// phrases they would be lost, so the user is asked first.
void SectionButton::insertMenuDidSelect() {
    const auto positions = sectionstrip::modelSectionPositions();
    if (!positions) return;
    const auto last = cells::sectionAtPosition(*positions, cells::kLastSectionPosition);
    if (!last) return;
    const std::int64_t t = *last;
    if (model::isSectionEmpty(t)) {
        insertSectionAtIndex(t);
        return;
    }
    // Only one dialog may be up; the insertion is then dropped, not queued.
    if (app::ModalDialogView::isDialogShowing()) return;
    auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeConfirmation, QStringLiteral("Insert"),
                                            QStringLiteral("CANCEL"), QStringLiteral("INSERT"), false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString("SectionDeletingForInsertion")));
    insertConfirmation_ = dialog;
    QPointer<SectionButton> self(this);
    // The answer can come after the cell is gone, hence the weak pointer. The section to reuse is
    // fixed when the question is asked, but insertSectionAtIndex reads the display order anew.
    dialog->showWithConfirmationResult([self, t](bool cancelled) {
        if (!cancelled && self) self->insertSectionAtIndex(t);
    });
    // Not shown (no window to show it on): nothing more comes of it.
    if (!dialog->isShown()) {
        insertConfirmation_ = nullptr;
        delete dialog;
    }
}

// With the sections in their natural order, inserting 25 before section 3 puts 25 at position 3
// and shifts sections 3 to 24 to positions 4 to 25. The section indices themselves do not change,
// only the map does.
void SectionButton::insertSectionAtIndex(std::int64_t t) {
    const auto positions = sectionstrip::modelSectionPositions();
    if (!positions) return;
    const std::int64_t s = sectionIndex();
    // Worked out before anything is saved or cleared, so an insertion that cannot be done leaves
    // no undo step behind.
    const auto next = cells::positionsAfterInsert(*positions, s, t);
    if (!next) return;
    // The targets name t and not this cell's section: t loses its contents, while this cell's
    // section only changes its place, which the common model's target covers.
    model::UndoRedoManager::sharedManager().saveWithMessage("inserting a section",
                                                            sectionstrip::sectionAndOrderUndoTargets(t));
    clearSectionAtIndex(t);
    sectionstrip::storeSectionPositions(*next);
    const std::int64_t crPhrase = app().crPhrase();
    const std::int64_t moved = cells::phraseFollowingSection(crPhrase, s, t);
    // Set only when the index really differs. The inserted section then becomes the current one.
    if (moved != crPhrase) app().setCrPhrase(moved);
    app().setCrSection(t);
}

// The section is not removed from the model: it is emptied and the display order rewritten around
// it. The selection goes on to the section that positionsAfterDelete names as next.
void SectionButton::deleteMenuDidSelect() {
    const auto positions = sectionstrip::modelSectionPositions();
    if (!positions) return;
    const std::int64_t s = sectionIndex();
    const auto deletion = cells::positionsAfterDelete(*positions, s);
    if (!deletion) return;
    model::UndoRedoManager::sharedManager().saveWithMessage("deleting a section",
                                                            sectionstrip::sectionAndOrderUndoTargets(s));
    clearSectionAtIndex(s);
    sectionstrip::storeSectionPositions(deletion->positions);
    const std::int64_t n = deletion->nextSection;
    const std::int64_t crPhrase = app().crPhrase();
    const std::int64_t moved = cells::phraseFollowingSection(crPhrase, s, n);
    if (moved != crPhrase) app().setCrPhrase(moved);
    app().setCrSection(n);
    // The rest is needed only if the deleted section was the playing one, whose role passes to the
    // next section.
    if (s != model::playingSectionIndex()) return;
    // The active section can differ from the playing one, so it is moved only if it was the
    // deleted section.
    if (app().activeSection() == s) app().setActiveSection(n);
    model::setPlayingSectionIndex(n);
    // The strip the cell sits in (its content view's scroll view).
    QWidget* content = parentWidget();
    // A cell that does not sit two levels below a SectionView skips this step; the model has been
    // updated by then.
    if (auto* strip = dynamic_cast<SectionView*>(content ? content->parentWidget() : nullptr)) {
        // The deleted section's cell goes to idle and the next one is marked as last played, to
        // match the indices just set.
        if (SectionButton* cell = strip->sectionButtonOfIndex(s)) cell->setState(0);
        if (SectionButton* cell = strip->sectionButtonOfIndex(n)) cell->setState(1);
    }
}

// Unlike a delete, this leaves the display order as it is, so the common model is no undo target.
void SectionButton::clearMenuDidSelect() {
    const std::int64_t s = sectionIndex();
    model::UndoRedoManager::sharedManager().saveWithMessage("clearing a section", sectionstrip::sectionUndoTargets(s));
    clearSectionAtIndex(s);
}

// Fills the section from what is active now. The section's own settings come from the active
// section, while each phrase comes from its part's active phrase, so the phrases may stem from
// several sections.
void SectionButton::createMenuDidSelect() {
    const std::int64_t s = sectionIndex();
    model::UndoRedoManager::sharedManager().saveWithMessage("creating a section", sectionstrip::sectionUndoTargets(s));
    const std::int64_t active = app().activeSection();
    model::SectionModel* target = section(s);
    // Skipped when the section is itself the active one, so that a model is not copied onto
    // itself.
    if (const model::SectionModel* source = section(active); source && target && active != s)
        source->copyModel(*target);
    for (std::int64_t part = 0; part < kPartCount; ++part) {
        const model::TrackModel* track = models().trackModelAtIndex(static_cast<std::int32_t>(part));
        // A part without an active phrase leaves its slot untouched.
        if (!track || track->activePhrase() < 0) continue;
        // A phrase keeps its part: if part 2 has its phrase of section 5 active and section 9 is
        // created, that phrase is copied to the slot of part 2 in section 9.
        const std::int64_t into = model::phraseIndexOfTrack(part, s);
        const model::PhraseModel* from = phrase(track->activePhrase());
        model::PhraseModel* to = phrase(into);
        if (from && to && track->activePhrase() != into) from->copyModel(*to);
    }
}

// The notification carries no section index; it only asks for the save view to be shown.
void SectionButton::saveMenuDidSelect() {
    hideMenu();
    foundation::NotificationCenter::defaultCenter().post("show_section_save_view");
}

}  // namespace nw::mainscreen
