/*
 * Carries out taps and notices of the main screen: opening the recording panel and the editors'
 * delayed close, the settings balloon, the selection tools, and the voice or instrument app of a
 * part. The handlers reach the panels through parts_, and read and write the shared models and the
 * sequencer hub, which hold the song's state. What is edited, a phrase or a song block, is taken
 * from the current edit target when a handler runs. Work put off to a queue carries a weak
 * reference to alive_ when it needs this object, and does nothing once the object has gone. The
 * settings balloon relies on order: the song length kept at its opening is compared at its
 * closing.
 */
#include "mainscreen/controller/ControllerHandlers.h"

#include <QApplication>
#include <QString>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Accessibility.h"
#include "app/shell/Localization.h"
#include "content/CloudManager.h"
#include "content/Standins.h"
#include "content/views/ContentListView.h"
#include "content/views/VoiceSelectView.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/selection/SelectionTargets.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/store/StoreUtility.h"
#include "panels/RecView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SongPhrase.h"
#include "sequencer/SongSeq.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/audio/RemoteAU.h"
#include "sequencer/hub/SequenceManager.h"
#include "timeline/DataDrawingView.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

namespace {

constexpr std::int64_t kSongBlockCount = 256;
// In measures; recKeyboardButtonDidTap turns it into beats before it is stored as a phrase length.
constexpr double kRecordedPhraseMeasures = 4;
// The busy overlay stays this long after the loop blocks were recomputed.
constexpr double kLoopBlocksOverlayDelay = 0.5;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

// The text field being edited, if any, gives up its keyboard.
void dismissKeyboard() {
    // This acts on whichever widget has the focus, text field or not; with no focus nothing
    // happens.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
}

// A missing track counts as 0, so callers can add or compare the result without a check of their
// own.
std::uint64_t trackEventCount(const std::shared_ptr<sequencer::SongTrackRec>& track) {
    return track ? track->eventCount() : 0;
}

// A block that loops up to the song's end: valid, looping, and no later block on its part.
bool hasLoopingLastBlock(sequencer::SequenceManager& hub) {
    // Stops at the first match. For example, with looping blocks 3 and 7 on one part, block 3 has
    // 7 after it and is passed over, while 7 has none and gives true.
    for (std::int64_t b = 0; b < kSongBlockCount; ++b) {
        const model::SongPhraseModel* block = models().songPhraseModelAtIndex(b);
        if (!block || !block->isValid() || !block->loopSwitch()) continue;
        // Reset for each block, since -1 is what stands for "no later block" after the call. The
        // previous block is not wanted, hence the null pointer.
        int next = -1;
        hub.prevPhraseIndex(nullptr, &next, static_cast<int>(b));
        if (next == -1) return true;
    }
    return false;
}

}  // namespace

ControllerHandlers::ControllerHandlers(ControllerParts& parts) : parts_(parts) {}

// A callback may hold its own strong reference at this moment, which keeps the flag itself in
// existence, so the flag is also set to false. Callbacks test both the lock and the value.
ControllerHandlers::~ControllerHandlers() { *alive_ = false; }

// Adds up the events in the active phrases of the eight parts, leaving out exceptPhrase. With 100,
// 200 and 300 events in active phrases 4, 9 and 17, leaving out 9 gives 400. Passing -1 leaves out
// nothing, because parts without an active phrase are skipped anyway.
std::uint64_t ControllerHandlers::activePhraseEventCount(sequencer::SequenceManager& hub, std::int64_t exceptPhrase) {
    std::uint64_t count = 0;
    for (std::int64_t p = 0; p < 8; ++p) {
        const model::TrackModel* part = models().trackModelAtIndex(p);
        const std::int64_t active = part ? part->activePhrase() : -1;
        if (active < 0 || active == exceptPhrase) continue;
        if (sequencer::PatternPhrase* phrase = hub.patternPhraseAtIndex(static_cast<int>(active)))
            count += trackEventCount(phrase->songTrack());
    }
    return count;
}

std::uint64_t ControllerHandlers::songBlockEventCount(sequencer::SequenceManager& hub, std::int64_t block) {
    // A negative index means that no block is selected; 0 events then keeps the busy overlay away
    // in scheduleEditorClose.
    if (block < 0) return 0;
    sequencer::SongPhrase* phrase = hub.songPhraseAtIndex(static_cast<int>(block));
    return phrase ? trackEventCount(phrase->songTrack()) : 0;
}

// Both the sync mode and the armed flag are required. recKeyboardButtonDidTap clears both, so a
// start of playback after it begins no mixdown unless they are set again.
void ControllerHandlers::playbackDidStartWithPlayButton() {
    if (models().appModel().mixdownSyncMode() && model::isMixdownStartArmed())
        sequencer::AudioMixdownRecorder::sharedRecorder().startRecording();
}

// Makes sure there is a phrase or block to record into, puts the recording panel in place, enters
// recording in the sequencer unless the piano roll is open, and last sets the bar's buttons from
// the sequence's undo counts.
void ControllerHandlers::recKeyboardButtonDidTap(TransportToolView& bar) {
    sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    model::ModelManager& mm = models();
    // Read before the panels are moved, because the later steps depend on what was shown at the
    // tap.
    const bool pianoRollShown = parts_.widgetAt(kMainViewPianoRoll, true) != nullptr;
    const std::int32_t target = model::currentEditTarget();
    std::int64_t index = target == model::kEditTargetMidiData ? mm.appModel().crPhrase()
                                                               : model::selectedSongPhraseIndex();
    sequencer::SongSeq* seq = nullptr;
    if (target == model::kEditTargetMidiData) {
        seq = hub.pattSeq().get();
        model::PhraseModel* phrase = mm.phraseModelAtIndex(index);
        // An unused phrase is made ready here. The undo step is saved before the first change, so
        // that undoing brings back the phrase as it was, not yet valid.
        if (phrase && !phrase->isValid()) {
            model::UndoRedoManager::sharedManager().saveWithMessage(
                    "creating a phrase", {model::UndoRedoManager::target(model::kUndoPhrase, index)});
            const model::TrackModel* part = mm.trackModelAtIndex(model::trackOfPhraseIndex(index));
            phrase->setPhraseFile(std::nullopt);
            phrase->setPhraseLength(model::beatsFromMeasures(kRecordedPhraseMeasures));
            // The new phrase starts with its part's voice; without a part it keeps the voice
            // values it already has.
            if (part) {
                phrase->setPhraseVceMSB(part->trackVceMSB());
                phrase->setPhraseVceLSB(part->trackVceLSB());
                phrase->setPhraseVcePgm(part->trackVcePgm());
            }
            phrase->setIsValid(true);
        }
    } else if (target == model::kEditTargetSongBlock) {
        seq = hub.songSeq().get();
        auto* song = parts_.widget<timeline::SongView>(kMainViewSong, false);
        bool created = true;
        // Nothing is selected, so the song view makes a block and selects it. The index has to be
        // read again afterwards, or it would still be negative and the panel would not open.
        if (index < 0 && song) {
            created = song->createAndSelectEmptySongPhrase();
            index = model::selectedSongPhraseIndex();
        }
        const model::SongPhraseModel* block = mm.songPhraseModelAtIndex(index);
        // The snapshot is saved only for a looping block, and before the sequencer enters
        // recording, so it holds the block as it was at the tap.
        if (block && block->loopSwitch())
            model::UndoRedoManager::sharedManager().saveWithMessage(
                    "resizing a song data block", {model::UndoRedoManager::target(model::kUndoSongPhrase, index)});
        // All 256 blocks in use (or no song view to make one): the panel stays closed.
        if (!created || index < 0) return;
    }
    // Reached only when there is something to record into: the early return above leaves the
    // mixdown settings as they were. Clearing both keeps playbackDidStartWithPlayButton from
    // starting the mixdown recorder.
    mm.appModel().setMixdownSyncMode(false);
    model::setMixdownStartArmed(false);
    dismissKeyboard();

    parts_.defaultView.moveTransportBarIntoPlace(kMainViewRec);
    if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, false)) rec->setShownOnPianoRoll(pianoRollShown);
    // exitButtonDidTap reads this type back: 2 leads to the closing of the recording panel, while
    // 1 on a device other than a phone closes the piano roll.
    bar.setType(2);
    bar.setPhraseTransport(target == model::kEditTargetMidiData);
    bar.updateTimeLabel();

    // Over an open piano roll this whole step is skipped, so the sequence keeps its undo list and
    // the buttons below can still offer its steps.
    if (!pianoRollShown) {
        if (model::isEditTargetMidiData()) {
            if (target == model::kEditTargetMidiData && activePhraseEventCount(hub, index) > kBusyEventCountLimit)
                app::FullScreenIndicatorView::sharedView().show();
            // The overlay goes up before this call. The events counted for it are those of the
            // other parts' active phrases; the phrase at index is left out.
            hub.recEntryWithSeqMode(target == model::kEditTargetMidiData ? sequencer::kSeqModePattern
                                                                         : sequencer::kSeqModeSong,
                                    static_cast<std::int32_t>(index));
        }
        // Has to come before the undo and redo buttons are set, as they read the counts of this
        // same list. seq stays null for a target that is neither a phrase nor a song block.
        if (seq) seq->clearSeqUndo();
    }
    bar.setSequencerUndoable(true);
    bar.setUndoButtonEnabled(seq && seq->availableUndoCount() != 0);
    bar.setRedoButtonEnabled(seq && seq->availableRedoCount() != 0);
    app::Accessibility::postScreenChanged(nullptr);
}

void ControllerHandlers::configBalloonDidAppear(bool projectSettings) {
    dismissKeyboard();
    // Kept for configBalloonDidDisappear, which recomputes the looping blocks only if the length
    // differs by then.
    if (projectSettings) previousSongLength_ = models().commonModel().songLength();
    // One balloon at a time: the other panel went with the balloon's last closing.
    parts_.places.setViewAtIndex(projectSettings ? kMainViewAppConfig : kMainViewProjectConfig, false);
    // The panel shown here also tells configBalloonDidDisappear which kind of settings is closing.
    parts_.places.setViewAtIndex(projectSettings ? kMainViewProjectConfig : kMainViewAppConfig, true);
    if (!projectSettings && model::store::isCloudUsable())
        content::CloudManager::instance().startMonitoring();
}

// Refreshes the lists a setting may have affected, applies a changed song length or ends the cloud
// monitoring, and only then takes the panels away.
void ControllerHandlers::configBalloonDidDisappear() {
    for (MainViewIndex place : {kMainViewPhraseSelect, kMainViewSectionSelect})
        if (auto* list = parts_.widget<content::views::standin::ContentListView>(place, true)) list->updateList();
    for (MainViewIndex place : {kMainViewPhraseVoice, kMainViewPartVoice})
        if (auto* voices = parts_.widget<content::views::standin::VoiceSelectView>(place, true)) voices->updateList();
    // Must be asked before both places are emptied at the end, since the presence of this panel is
    // the only record of which settings were open.
    const bool projectSettingsWereOpen = parts_.widgetAt(kMainViewProjectConfig, true) != nullptr;
    if (projectSettingsWereOpen) {
        if (models().commonModel().songLength() != previousSongLength_) {
            sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
            // A block that loops up to the song's end changes its extent with the song length; if
            // there is none, the recomputation and its overlay are left out.
            if (hasLoopingLastBlock(hub)) {
                auto& overlay = app::FullScreenIndicatorView::sharedView();
                overlay.show();
                hub.updateLoopSongBlocks();
                // This callback uses the shared overlay and nothing of this object, so it needs no
                // check of alive_.
                dispatch::mainQueue()->after(kLoopBlocksOverlayDelay,
                                             [] { app::FullScreenIndicatorView::sharedView().hide(); });
            }
            // Applies to any change of length, with or without looping blocks, but only while the
            // song view is the visible data view.
            if (parts_.places.visibleDataViewIndex() == kMainViewSong)
                if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, false)) song->updateSongDuration();
        }
    } else {
        content::CloudManager::instance().stopMonitoring();
    }
    parts_.places.setViewAtIndex(kMainViewProjectConfig, false);
    parts_.places.setViewAtIndex(kMainViewAppConfig, false);
}

// Applies one selection command to the views that are present. Views that are absent stay null and
// are skipped, so a command may reach several views or none.
void ControllerHandlers::selectionToolDidTap(SelectionTool tool) {
    auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true);
    auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true);
    timeline::DataDrawingView* lanes[2] = {nullptr, nullptr};
    if (auto* chord = parts_.widget<panels::SectionEditChordView>(kMainViewSectionEditChord, true))
        lanes[0] = chord->chordFlowView();
    if (auto* other = parts_.widget<panels::SectionEditOtherView>(kMainViewSectionEditOther, true))
        lanes[1] = other->chordFlowView();
    // Without this a shared lane would get each command twice, and a second inversion would cancel
    // the first.
    if (lanes[0] == lanes[1]) lanes[1] = nullptr;  // the two panels share one lane
    if (roll && tool != SelectionTool::None) roll->setDrawable(false);
    timeline::DataDrawingView* data = roll ? &roll->dataView() : nullptr;
    // The three flags choose song view, piano roll and chord lanes, in that order. For example,
    // false, true, true reaches the roll and the lanes but leaves the song's selection alone.
    auto each = [&](auto op, bool onSong, bool onRoll, bool onLanes) {
        if (onSong && song) op(*song);
        if (onRoll && data) op(*data);
        if (onLanes)
            for (timeline::DataDrawingView* lane : lanes)
                if (lane) op(*lane);
    };
    switch (tool) {
    case SelectionTool::ToStart:
        each([](timeline::DataDrawingView& v) { v.selectAllBlocksOnLeftOfSelectedBlock(); }, false, true, true);
        break;
    case SelectionTool::ToEnd:
        each([](timeline::DataDrawingView& v) { v.selectAllBlocksOnRightOfSelectedBlock(); }, false, true, true);
        break;
    // The same row operation as for Note: on the song view it is limited to a part, on the piano
    // roll to a note.
    case SelectionTool::Part:
        each([](timeline::DataDrawingView& v) { v.selectAllBlocksAtSameRowAsSelectedBlock(); }, true, false, false);
        break;
    case SelectionTool::Note:
        each([](timeline::DataDrawingView& v) { v.selectAllBlocksAtSameRowAsSelectedBlock(); }, false, true, false);
        break;
    case SelectionTool::Invert:
        each([](timeline::DataDrawingView& v) { v.invertSelection(); }, true, true, true);
        break;
    case SelectionTool::All:
        each([](timeline::DataDrawingView& v) { v.selectAllBlocks(); }, true, true, true);
        break;
    case SelectionTool::None:
        each([](timeline::DataDrawingView& v) { v.deselectAllBlocks(); }, true, true, true);
        if (roll) roll->setDrawable(false);
        break;
    }
}

void ControllerHandlers::chordButtonDidTap(app::CustomButton& button) {
    if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true)) rec->showChordBalloonWithChordButton(&button);
}

// Shows the busy overlay if much data is involved, then closes the editor in a later turn of the
// main queue. The caller, often a button of the bar, has returned by then, and the overlay can be
// drawn before the work begins.
void ControllerHandlers::scheduleEditorClose(bool pianoRoll) {
    sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    const std::int32_t target = model::currentEditTarget();
    std::uint64_t events = 0;
    // No phrase is left out here, unlike at the opening, so the edited phrase counts too if it is
    // active.
    if (target == model::kEditTargetMidiData) events = activePhraseEventCount(hub, -1);
    if (target == model::kEditTargetSongBlock) events = songBlockEventCount(hub, model::selectedSongPhraseIndex());
    if (events > kBusyEventCountLimit) app::FullScreenIndicatorView::sharedView().show();
    dispatch::mainQueue()->async([this, alive = std::weak_ptr<bool>(alive_), pianoRoll] {
        // The object may have gone between the tap and this turn of the queue; parts_ must not be
        // touched before this check.
        const auto a = alive.lock();
        if (!a || !*a) return;
        if (pianoRoll)
            parts_.defaultView.dismissPianoRollView();
        else
            parts_.defaultView.dismissRecView();
    });
}

void ControllerHandlers::exitButtonDidTap(TransportToolView& bar) {
    // On a phone this is false whatever the bar's type, so the exit goes through dismissRecView
    // there.
    scheduleEditorClose(!model::isPhone() && bar.type() == 1);
}

void ControllerHandlers::songViewBlockDidSelectAtTrackIndex(std::int64_t part) {
    model::AppModel& app = models().appModel();
    // Part numbers outside 0 to 7 are ignored, and choosing the current part again does not write
    // the model.
    if (part >= 0 && part < 8 && part != app.crTrack()) app.setCrTrack(part);
}

void ControllerHandlers::pianoRollViewDidChangeFrontViewWithType(std::int32_t type) {
    auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false);
    if (!bar) return;
    // 0 notes, 1 velocities, 3 the voice list, 2 or any other a control lane.
    const std::int32_t code = type == 0 || type == 1 ? kSelectionTargetPianoRollNotes
                              : type == 3            ? kSelectionTargetPianoRollVoices
                                                     : kSelectionTargetPianoRollControls;
    bar->updateSelectionConfigButtonForView(code);
}

void ControllerHandlers::recViewChordBalloonWillDisappear() {
    if (!model::isPhone()) return;
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false)) bar->setChordButtonOn(false);
}

void ControllerHandlers::recViewControlChangeButtonDidTap(app::CustomButton& controlChangeButton) {
    if (!model::isPhone()) return;
    // The chord button can be used exactly while the control change button is not selected.
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false))
        bar->setChordButtonEnabled(!controlChangeButton.isSelected());
}

// By now the models hold the undone or redone values, but the sound source still has to be told
// the voice. Each part in the snapshot therefore has its bank and program sent again; other kinds
// of entry need nothing here.
void ControllerHandlers::undoRedoManagerDidUndoRedoWithArray(model::UndoRedoManager&,
                                                             const model::UndoSnapshot& applied) {
    model::ModelManager& mm = models();
    for (const model::UndoSnapshotEntry& entry : applied) {
        if (entry.type != model::kUndoTrack) continue;
        const model::TrackModel* part = mm.trackModelAtIndex(entry.index);
        if (!part) continue;
        const std::int64_t channel = mm.commonModel().channelOfTrackAtIndex(entry.index);
        // MIDI channels run from 0 to 15 here. The test comes before the narrowing cast, which
        // would turn -1 into 255.
        if (channel < 0 || channel > 15) continue;
        model::store::sendBankAndProgram(static_cast<std::uint8_t>(channel), part->trackVceMSB(), part->trackVceLSB(),
                                         part->trackVcePgm(), false);
    }
}

// Loads the instrument app named in the track's model into the slot of that part. The track is
// read only before the load starts; the completion finds the model again by part number, so the
// reference need not outlive this call.
void ControllerHandlers::setInstrumentAppToTrackAtIndex(std::int64_t part, model::TrackModel& track) {
    sequencer::AudioComponentDescription desc;
    desc.componentType = track.interAppAudioType();
    desc.componentSubType = track.interAppAudioSubType();
    desc.componentManufacturer = track.interAppAudioManufacturer();
    std::shared_ptr<const sequencer::RemoteAU> unit = sequencer::remoteAUFromDescription(desc);
    sequencer::ExternalInstrumentManager* manager = sequencer::ExternalInstrumentManager::sharedInstance();
    // With no matching unit, no manager or a part outside 0 to 7, the call ends without a message
    // and the model keeps its settings.
    if (!unit || !manager || part < 0 || part > 7) return;
    // Completion: the manager's queue; the rest runs on the main queue.
    manager->addRemoteUnit(unit, static_cast<int>(part), [this, alive = std::weak_ptr<bool>(alive_), unit, part,
                                                         manager](bool ok) {
        // The manager's queue only passes the values on. Views, models and this object are touched
        // on the main queue, after the check that the object still exists.
        dispatch::mainQueue()->async([this, alive, unit, part, manager, ok] {
            const auto a = alive.lock();
            if (!a || !*a) return;
            if (ok) {
                // The slot is switched on first; the strip and the voice list are refreshed after
                // it.
                manager->setEnableExternalInstrumentOnTGSlot(static_cast<int>(part), true);
                // The part strip shows the part as its model now says.
                if (auto* strip = parts_.places.viewAtIndex(kMainViewTrack, true)) strip->update();
                if (auto* voices = parts_.widget<content::views::standin::VoiceSelectView>(kMainViewPartVoice, true))
                    voices->updateSelectedVoice();
                return;
            }
            QString text = QString::fromStdString(app::localizedString("InstrumentAppLoadError"));
            // Puts the unit's name where the localized text has its placeholder; a text without
            // one is shown unchanged.
            text.replace(QStringLiteral("%@"), QString::fromStdString(unit->_name));
            auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeMessage,
                                                    QStringLiteral("Error"), std::nullopt, QStringLiteral("OK"), false);
            dialog->setMessageLabelText(text);
            instrumentAppErrorDialog_ = dialog;
            dialog->showWithCompletion([] {});
            // If the dialog did not come up, it is deleted here at once.
            if (!dialog->isShown()) delete dialog;
            // The part plays the built-in tone generator again.
            if (model::TrackModel* model = models().trackModelAtIndex(part)) {
                // As an unsigned 32-bit value -1 is 4294967295, all bits set. All three fields get
                // it, so no part of the failed app's description stays in the model.
                model->setInterAppAudioType(static_cast<std::uint32_t>(-1));
                model->setInterAppAudioSubType(static_cast<std::uint32_t>(-1));
                model->setInterAppAudioManufacturer(static_cast<std::uint32_t>(-1));
            }
        });
    });
}

}  // namespace nw::mainscreen
