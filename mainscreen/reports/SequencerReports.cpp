// The screen timer, the notice drain, the measure and beat display, the
// recording, events, undo and error reports.
#include "mainscreen/reports/SequencerReports.h"

#include "mainscreen/transport/TransportLogic.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/store/StoreUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongTrack.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

// A null mixdown recorder is allowed: startMixdownIfArmed then uses the shared one.
SequencerReports::SequencerReports(sequencer::SequenceManager& hub, model::ModelManager& models,
                                   ToneGeneratorMessages& messages, ReportsView& view, ReportDialogs& dialogs,
                                   SongViewRedrawFlag& needsRedrawingSongView,
                                   sequencer::AudioMixdownRecorder* mixdownRecorder)
    : hub_(hub),
      models_(models),
      messages_(messages),
      view_(view),
      dialogs_(dialogs),
      needsRedrawingSongView_(needsRedrawingSongView),
      mixdownRecorder_(mixdownRecorder) {}

// Tells a delayed block still in the main queue that this object is gone, so it does not touch the
// view through it.
SequencerReports::~SequencerReports() { *alive_ = false; }

// One tick of the screen timer: moves the locators, drains the hub's notices and redraws the song
// if asked. Nothing runs during launch, so notices stay queued until the first tick after it.
void SequencerReports::onTimer() {
    if (launching_) return;
    for (MainViewIndex place : {kMainViewSong, kMainViewPianoRoll, kMainViewSectionEditChord, kMainViewSectionEditOther})
        if (shown(place)) view_.updateLocator(place, true);
    if (view_.mixdownModeOn() && shown(kMainViewChordInfo)) view_.updateRecordingTime();
    checkMidiEventUpdate();
    // The take comes before the visibility test so that it runs on every tick. With the two
    // swapped, a request made while the song view is hidden would wait until it is shown.
    if (needsRedrawingSongView_.take() && shown(kMainViewSong)) view_.drawSongData();
}

void SequencerReports::checkMidiEventUpdate() {
    // Read once before the loop, so one batch of notices is either handed over whole or dropped
    // whole.
    const bool pianoRoll = shown(kMainViewPianoRoll);
    bool handed = false;
    while (const auto notice = hub_.dequeSongTrackNotice()) {
        if (!pianoRoll) continue;  // taken all the same: none pile up for a later piano roll
        switch (notice->noticeType) {
            case sequencer::kSongTrackNoticeAdded: view_.pianoRollAddEvent(notice->event, notice->phraseIndex); break;
            case sequencer::kSongTrackNoticeRemoved:
                view_.pianoRollRemoveEvent(notice->event, notice->phraseIndex);
                break;
            default: view_.pianoRollUpdateEvent(notice->event, notice->phraseIndex); break;
        }
        handed = true;
    }
    // Sent once after the batch: three notices give three event calls but a single selection
    // update. A drain that handed nothing over sends none.
    if (handed) view_.pianoRollSelectionDidUpdate();
}

void SequencerReports::sequenceManagerMeasure(sequencer::SequenceManager& hub, std::int64_t measure,
                                              std::int64_t beat, sequencer::SeqMode mode) {
    if (shown(kMainViewTransportTool)) {
        // A recording bar shows the position of the sequence being recorded, so reports from the
        // other mode are ignored. With MIDI data as the edit target, pattern reports write the
        // text and song reports do not.
        if (view_.transportBarType() == kTransportRecording) {
            const sequencer::SeqMode recorded =
                model::currentEditTarget() == model::kEditTargetMidiData ? sequencer::kSeqModePattern
                                                                         : sequencer::kSeqModeSong;
            if (mode == recorded) view_.setTransportPositionText(reportedPositionText(measure, beat));
        } else {
            view_.updateTransportTimeLabel();
        }
    }
    if (mode == sequencer::kSeqModeSong) {
        // During song playback the timer moves these locators, so measure reports move them just
        // when the song is not playing, such as after a change of position.
        if (!hub.isPlaying())
            for (MainViewIndex place : {kMainViewSong, kMainViewPianoRoll})
                if (shown(place)) view_.updateLocator(place, false);
        return;
    }
    for (MainViewIndex place : {kMainViewChordInfo, kMainViewAudioChordAssist})
        if (shown(place)) view_.updateChordInfoAtMeasureBeat(place, measure, beat);
    // Measures count from zero and the label from one, so measure 0 is shown as 1. The section
    // state reports write 0 for a section that is stopped or waiting.
    if (model::store::patternPlaybackState(false) == sequencer::kTrackStatePlaying)
        view_.setSectionMeasureLabel(model::playingSectionIndex(), measure + 1);
    if (shown(kMainViewPhraseEditRemix)) view_.remixPanelFramePosition(measure);
}

void SequencerReports::sequenceManagerDidChangeRecState(sequencer::SequenceManager&, std::int32_t recState,
                                                        sequencer::SeqMode, std::int64_t) {
    for (MainViewIndex place : {kMainViewTransportTool, kMainViewRec})
        if (shown(place)) view_.updateWithRecState(place, recState);
}

void SequencerReports::sequenceManagerSongEvents(sequencer::SequenceManager&, const sequencer::EventList& events,
                                                 sequencer::SongEventType type, sequencer::SeqMode mode,
                                                 std::int64_t index) {
    // The song view's blocks take note-on lists of the song alone, while the piano roll below is
    // given every type and mode along with the values that tell them apart.
    if (type == sequencer::kSongEventNoteOn && mode == sequencer::kSeqModeSong && shown(kMainViewSong))
        view_.setNoteEventsToBlockView(events, index);
    if (shown(kMainViewPianoRoll)) view_.pianoRollSetEvents(events, type, mode, index);
}

void SequencerReports::sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(sequencer::SequenceManager& hub,
                                                                                 const std::vector<std::int32_t>&) {
    const bool pianoRoll = shown(kMainViewPianoRoll);
    const bool recordingPanel = shown(kMainViewRec);
    // With neither place shown, the undo history is kept and no hiding of the overlay is
    // scheduled.
    if (!pianoRoll && !recordingPanel) return;
    sequencer::SongSeq& pattern = *hub.pattSeq();
    // A recording panel over the piano roll keeps the piano roll's edits undoable.
    if (pianoRoll || !view_.recordingPanelShownOnPianoRoll()) pattern.clearSeqUndo();
    // The counts are read after the possible clear, so the buttons match what is left: after a
    // clear nothing can be undone, while kept edits leave undo enabled.
    view_.setTransportUndoEnabled(pattern.availableUndoCount() != 0);
    view_.setTransportRedoEnabled(pattern.availableRedoCount() != 0);
    // The block holds a weak pointer, so it does not keep the flag alive. It checks that the flag
    // exists and is still true before using this object, which may have been destroyed during the
    // delay.
    std::weak_ptr<bool> alive = alive_;
    dispatch::mainQueue()->after(kBusyOverlayHideDelay, [this, alive] {
        if (const auto a = alive.lock(); a && *a) view_.hideBusyOverlay();
    });
}

void SequencerReports::sequenceManagerDidChangeUndoBuf(sequencer::SequenceManager&, std::uint32_t count,
                                                       sequencer::SeqMode) {
    // Buffer reports reach the button just while the bar's undo belongs to the sequencer.
    // Otherwise a count from here would overwrite a state that comes from another source.
    if (view_.transportSequencerUndoable()) view_.setTransportUndoEnabled(count != 0);
}

void SequencerReports::sequenceManagerDidChangeRedoBuf(sequencer::SequenceManager&, std::uint32_t count,
                                                       sequencer::SeqMode) {
    if (view_.transportSequencerUndoable()) view_.setTransportRedoEnabled(count != 0);
}

// ---- Errors ----

void SequencerReports::showError(const char* textKey) {
    if (dialogs_.isDialogShowing()) return;  // a second failure is dropped
    dialogs_.showMessage("Error", textKey, "OK");
}

// The error code is not looked at: every failure reported this way shows the same general text.
void SequencerReports::sequenceManagerDidFailWithError(sequencer::SequenceManager&, std::int32_t,
                                                       sequencer::SeqMode) {
    showError("SequencerError");
}

// Separates one cause from the rest: reaching the event limit gets its own text, and any other
// code falls back to the general one. The phrase index does not affect the message.
void SequencerReports::sequenceManagerDidFailWithErrorPhraseIndex(sequencer::SequenceManager&, std::int32_t error,
                                                                  sequencer::SeqMode, std::int64_t) {
    // A track already holds its most events.
    showError(error == sequencer::kTrackErrorEventLimit ? "MidiEventCreationErrorLimitation" : "SequencerError");
}

}  // namespace nw::mainscreen
