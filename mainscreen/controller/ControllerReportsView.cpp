/*
 * Forwards each report to the widget that shows it. A method looks its widget up through parts_ by
 * place and class, then makes the matching call; when the lookup gives null, a command does
 * nothing and a query returns a neutral value. The lookup's last argument decides who is reached:
 * true means only a visible widget, false also a hidden one, as for button states and undo.
 * Mixdown mode and the busy overlay come from shared objects instead of places. No widget pointer
 * is kept between calls.
 */
#include "mainscreen/controller/ControllerReportsView.h"

#include <QLabel>

#include "app/controls/chordinfo/ChordInfoView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "chordassist/AudioChordAssistView.h"
#include "content/views/ContentListView.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/ViewStates.h"
#include "panels/PartEditView.h"
#include "panels/PhraseEditRemixView.h"
#include "panels/RecView.h"
#include "panels/SectionChordFlowView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

// Uses the untyped lookup, so the answer depends on the place alone and not on the widget's class.
bool ControllerReportsView::isPlaceShown(MainViewIndex place) const { return parts_.widgetAt(place, true) != nullptr; }

// The switch finds the drawing view that carries the locator, and one call at the end moves it.
// The song view is itself that view, the piano roll holds it as its data view, and the two chord
// panels hold it as their chord flow view. With the piano roll hidden, for example, view stays
// null and nothing moves.
void ControllerReportsView::updateLocator(MainViewIndex place, bool onlyIfPlaying) {
    timeline::DataDrawingView* view = nullptr;
    switch (place) {
    case kMainViewSong: view = parts_.widget<timeline::SongView>(place, true); break;
    case kMainViewPianoRoll:
        if (auto* roll = parts_.widget<timeline::PianoRollView>(place, true)) view = &roll->dataView();
        break;
    case kMainViewSectionEditChord:
        if (auto* panel = parts_.widget<panels::SectionEditChordView>(place, true)) view = panel->chordFlowView();
        break;
    case kMainViewSectionEditOther:
        if (auto* panel = parts_.widget<panels::SectionEditOtherView>(place, true)) view = panel->chordFlowView();
        break;
    case kMainViewAudioChordAssist:
        // This screen moves its own locator and takes no onlyIfPlaying, so the flag has no effect
        // here and the shared call below is skipped.
        if (auto* assist = parts_.widget<chordassist::AudioChordAssistView>(place, true))
            assist->updateLocator();
        return;
    default: return;
    }
    // Null covers a hidden place as well as a chord panel that has no flow view to offer.
    if (view) view->updateLocatorByTransportButton(false, onlyIfPlaying);
}

void ControllerReportsView::drawSongData() {
    if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true)) song->drawData();
}

// The recording time is shown by the chord info bar, not by the transport bar.
void ControllerReportsView::updateRecordingTime() {
    if (auto* bar = parts_.widget<app::ChordInfoView>(kMainViewChordInfo, true)) bar->updateRecordingTime();
}

// Read from the shared view states, so the answer does not depend on which places exist.
bool ControllerReportsView::mixdownModeOn() const { return model::ViewStates::sharedInstance().mixdownMode(); }

// A hidden bar still reports its type; 0 is the answer when there is no bar.
std::int32_t ControllerReportsView::transportBarType() const {
    auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false);
    return bar ? bar->type() : 0;
}

// Needs a visible bar: text sent while it is hidden is dropped here, not stored for later.
void ControllerReportsView::setTransportPositionText(const std::string& text) {
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, true)) bar->setTimeLabelValue(text);
}

void ControllerReportsView::updateTransportTimeLabel() {
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, true)) bar->updateTimeLabel();
}

void ControllerReportsView::updateTransportPlayButtonState() {
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, true)) bar->updatePlayButtonState();
}

// Asks the bar even when it is hidden, and answers false when there is none.
bool ControllerReportsView::transportSequencerUndoable() const {
    auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false);
    return bar && bar->sequencerUndoable();
}

// Reaches a hidden bar too, so its undo button is already right when the bar is shown again. The
// redo button below follows the same rule.
void ControllerReportsView::setTransportUndoEnabled(bool enabled) {
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false)) bar->setUndoButtonEnabled(enabled);
}

void ControllerReportsView::setTransportRedoEnabled(bool enabled) {
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false)) bar->setRedoButtonEnabled(enabled);
}

// Adding, removing and updating events reach only a visible piano roll. Changes made while it is
// hidden are not queued here, so the roll must get its events some other way when it appears, for
// instance through pianoRollSetEvents.
void ControllerReportsView::pianoRollAddEvent(const sequencer::SongEventRef& event, std::int32_t phrase) {
    if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true)) roll->addEvent(event, phrase);
}

void ControllerReportsView::pianoRollRemoveEvent(const sequencer::SongEventRef& event, std::int32_t phrase) {
    if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true)) roll->removeEvent(event, phrase);
}

void ControllerReportsView::pianoRollUpdateEvent(const sequencer::SongEventRef& event, std::int32_t phrase) {
    if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true)) roll->updateEvent(event, phrase);
}

// The selection belongs to the data view inside the roll, so the call goes there directly.
void ControllerReportsView::pianoRollSelectionDidUpdate() {
    if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true))
        roll->dataView().selectionDidUpdate();
}

void ControllerReportsView::pianoRollSetEvents(const sequencer::EventList& events, sequencer::SongEventType type,
                                               sequencer::SeqMode mode, std::int64_t index) {
    if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true))
        roll->setEvents(events, type, mode, index);
}

// The block index is passed on unchecked; any range check is left to the song view.
void ControllerReportsView::setNoteEventsToBlockView(const sequencer::EventList& events, std::int64_t block) {
    if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true)) song->setNoteEvents(events, block);
}

// Reports the empty state both when the grid has not been made and when it has no button for the
// index, so callers need not tell these cases apart.
std::int32_t ControllerReportsView::phraseButtonState(std::int64_t phrase) const {
    auto* grid = parts_.widget<PhraseView>(kMainViewPhrase, false);
    const PhraseButton* cell = grid ? grid->phraseButtonOfIndex(phrase) : nullptr;
    return cell ? cell->state() : kPhraseButtonEmpty;
}

// Works on a hidden grid as well, so a state change is not lost while another screen is in front.
// An index without a button is ignored.
void ControllerReportsView::setPhraseButtonState(std::int64_t phrase, std::int32_t state) {
    auto* grid = parts_.widget<PhraseView>(kMainViewPhrase, false);
    if (PhraseButton* cell = grid ? grid->phraseButtonOfIndex(phrase) : nullptr) cell->setState(state);
}

void ControllerReportsView::setSectionButtonState(std::int64_t section, std::int32_t state) {
    // The main strip whether shown or not (the chord-assist strip joins with its screen).
    if (auto* strip = parts_.widget<SectionView>(kMainViewSection, false))
        if (SectionButton* cell = strip->sectionButtonOfIndex(section)) cell->setState(state);
}

// Like the button state, the measure label is set on a hidden strip too.
void ControllerReportsView::setSectionMeasureLabel(std::int64_t section, std::int64_t measure) {
    if (auto* strip = parts_.widget<SectionView>(kMainViewSection, false))
        if (SectionButton* cell = strip->sectionButtonOfIndex(section)) cell->updateMeasureInfoLabelWithCurrentMeasure(measure);
}

// The phrase list and the section list are the same class, so the place given to the lookup is
// what chooses between them. Mixing up the two places would compile and update the wrong list.
void ControllerReportsView::phraseSelectListPlaybackState(std::int32_t state) {
    if (auto* list = parts_.widget<content::views::standin::ContentListView>(kMainViewPhraseSelect, true))
        list->updatePlaybackStateWithState(state);
}

void ControllerReportsView::remixPanelPlaybackState(std::int32_t state) {
    if (auto* panel = parts_.widget<panels::PhraseEditRemixView>(kMainViewPhraseEditRemix, true))
        panel->updatePlaybackStateWithTrackState(state);
}

void ControllerReportsView::remixPanelFramePosition(std::int64_t measure) {
    if (auto* panel = parts_.widget<panels::PhraseEditRemixView>(kMainViewPhraseEditRemix, true))
        panel->updateCurrentFramePositionWithMeasureIndex(measure);
}

// Passes no state, unlike sectionListPlaybackState below, which hands the list the state to show.
void ControllerReportsView::sectionListRefreshPlaybackState() {
    if (auto* list = parts_.widget<content::views::standin::ContentListView>(kMainViewSectionSelect, true))
        list->updateSectionPlayBackState();
}

void ControllerReportsView::sectionListPlaybackState(std::int32_t state) {
    if (auto* list = parts_.widget<content::views::standin::ContentListView>(kMainViewSectionSelect, true))
        list->updatePlaybackStateWithState(state);
}

// Only the chord info bar and the chord assist screen show this; another place is ignored. The two
// classes are unrelated here, so each needs its own typed lookup.
void ControllerReportsView::updateChordInfoAtMeasureBeat(MainViewIndex place, std::int64_t measure, std::int64_t beat) {
    if (place == kMainViewChordInfo) {
        if (auto* bar = parts_.widget<app::ChordInfoView>(place, true)) bar->updateChordInfoAtMeasure(measure, beat);
    } else if (place == kMainViewAudioChordAssist) {
        if (auto* assist = parts_.widget<chordassist::AudioChordAssistView>(place, true))
            assist->updateChordInfoAtMeasureBeat(measure, beat);
    }
}

// Handles the transport bar and the recording panel and ignores other places.
void ControllerReportsView::updateWithRecState(MainViewIndex place, std::int32_t recState) {
    if (place == kMainViewTransportTool) {
        if (auto* bar = parts_.widget<TransportToolView>(place, true)) bar->updateWithRecState(recState);
    } else if (place == kMainViewRec) {
        if (auto* rec = parts_.widget<panels::RecView>(place, true)) {
            rec->updateWithRecState(recState);
            // The part edit view inside the panel is told separately. Both calls sit under one
            // visibility check, so a hidden panel and its inner view are skipped together.
            rec->partEditView().updateWithRecState(recState);
        }
    }
}

void ControllerReportsView::updateModulationWithValue(std::uint8_t value) {
    if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true)) rec->updateModulationWithValue(value);
}

// The panel is looked up whether visible or not, because the answer is its own record of where it
// is shown; without a panel the answer is false.
bool ControllerReportsView::recordingPanelShownOnPianoRoll() const {
    auto* rec = parts_.widget<panels::RecView>(kMainViewRec, false);
    return rec && rec->shownOnPianoRoll();
}

// The overlay is a single shared view outside the places, so it is hidden without a lookup.
void ControllerReportsView::hideBusyOverlay() { app::FullScreenIndicatorView::sharedView().hide(); }

// Both bytes have the same type, so swapping them would compile; the order is low byte first, here
// and in the panel's method.
void ControllerReportsView::updatePitchBendWithLsbMsb(std::uint8_t lsb, std::uint8_t msb) {
    if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true)) rec->updatePitchBendWithLsbMsb(lsb, msb);
}

}  // namespace nw::mainscreen
