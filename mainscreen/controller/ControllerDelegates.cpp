/*
 * Passes the reports of the widgets and the mixdown recorder straight on to the part of the screen
 * that acts on them, on the caller's thread and before the call returns. It holds nothing but the
 * reference to those parts, so the order of reports is the order in which they take effect. The
 * sender is dropped unless the receiver works with it. Two reports get more than forwarding: a
 * moved playback location is spread over several places, and a finished mixdown gets its folder
 * added.
 */
#include "mainscreen/controller/ControllerDelegates.h"

#include "mainscreen/controller/ControllerParts.h"
#include "panels/SectionChordFlowView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "timeline/DataDrawingView.h"
#include "model/ViewStates.h"

namespace nw::mainscreen {

void ControllerDelegates::viewDidSelect(std::int32_t viewType) { parts_.screens.viewDidSelect(viewType); }

// The item becomes unsigned on the way: 2 stays 2, but -1 would turn into a huge number, so
// callers have to pass a page number from 0 up.
void ControllerDelegates::viewDidSelectOnSubMenu(std::int32_t item, std::int32_t menu) {
    parts_.screens.viewDidSelectOnSubMenu(static_cast<std::uint64_t>(item), menu);
}

// Several of the four places can be up together, so the loop does not stop at the first. A place
// for which the lookup gives no widget is skipped.
void ControllerDelegates::transportToolViewDidChangePlaybackLocation(TransportToolView&) {
    for (MainViewIndex place : {kMainViewSong, kMainViewPianoRoll, kMainViewSectionEditChord, kMainViewSectionEditOther})
        if (parts_.widgetAt(place, true)) parts_.reportsView.updateLocator(place, false);
}

void ControllerDelegates::transportToolViewDidStartPlaybackWithPlayButton(TransportToolView&, app::CustomButton&) {
    parts_.handlers.playbackDidStartWithPlayButton();
}

// The bar itself goes along here, as in the exit report below, because the receiver works on it
// and not just on the fact of the tap.
void ControllerDelegates::transportToolViewRecKeyboardButtonDidTap(TransportToolView& bar, app::CustomButton&) {
    parts_.handlers.recKeyboardButtonDidTap(bar);
}

void ControllerDelegates::transportToolViewConfigBalloonDidAppear(TransportToolView&, bool projectSettings) {
    parts_.handlers.configBalloonDidAppear(projectSettings);
}

void ControllerDelegates::configBalloonDidDissapearOnTransportToolView(TransportToolView&) {
    parts_.handlers.configBalloonDidDisappear();
}

// The seven selection reports share one receiver and differ in the SelectionTool value alone. A
// new selection button needs a value there and a forwarder here.
void ControllerDelegates::transportToolViewSelectionToStartButtonDidTap(TransportToolView&, app::CustomButton&) {
    parts_.handlers.selectionToolDidTap(SelectionTool::ToStart);
}

void ControllerDelegates::transportToolViewSelectionToEndButtonDidTap(TransportToolView&, app::CustomButton&) {
    parts_.handlers.selectionToolDidTap(SelectionTool::ToEnd);
}

void ControllerDelegates::transportToolViewSelectionPartButtonDidTap(TransportToolView&, app::CustomButton&) {
    parts_.handlers.selectionToolDidTap(SelectionTool::Part);
}

void ControllerDelegates::transportToolViewSelectionNoteButtonDidTap(TransportToolView&, app::CustomButton&) {
    parts_.handlers.selectionToolDidTap(SelectionTool::Note);
}

void ControllerDelegates::transportToolViewSelectionInvertButtonDidTap(TransportToolView&, app::CustomButton&) {
    parts_.handlers.selectionToolDidTap(SelectionTool::Invert);
}

void ControllerDelegates::transportToolViewSelectionAllButtonDidTap(TransportToolView&, app::CustomButton&) {
    parts_.handlers.selectionToolDidTap(SelectionTool::All);
}

void ControllerDelegates::transportToolViewSelectionNoneButtonDidTap(TransportToolView&, app::CustomButton&) {
    parts_.handlers.selectionToolDidTap(SelectionTool::None);
}

// Here the tapped button is passed on and the bar is dropped, the other way round from the exit
// button.
void ControllerDelegates::transportToolViewChordButtonDidTap(TransportToolView&, app::CustomButton& button) {
    parts_.handlers.chordButtonDidTap(button);
}

void ControllerDelegates::transportToolViewExitButtonDidTap(TransportToolView& bar, app::CustomButton&) {
    parts_.handlers.exitButtonDidTap(bar);
}

void ControllerDelegates::songViewBlockDidSelectAtTrackIndex(timeline::SongView&, std::int64_t part) {
    parts_.handlers.songViewBlockDidSelectAtTrackIndex(part);
}

// Both the view and its offset go on, since the receiver takes the song view as an argument.
void ControllerDelegates::songViewScrollViewDidScroll(timeline::SongView& song, QPoint contentOffset) {
    parts_.screens.songViewScrollViewDidScroll(song, contentOffset);
}

void ControllerDelegates::pianoRollViewDidChangeFrontViewWithType(timeline::PianoRollView&, std::int32_t type) {
    parts_.handlers.pianoRollViewDidChangeFrontViewWithType(type);
}

void ControllerDelegates::recViewChordBalloonWillDisappear(panels::RecView&, app::BalloonView&) {
    parts_.handlers.recViewChordBalloonWillDisappear();
}

void ControllerDelegates::recViewControlChangeButtonDidTap(panels::RecView&, app::CustomButton& button) {
    parts_.handlers.recViewControlChangeButtonDidTap(button);
}

void ControllerDelegates::audioMixdownRecorderDidStartRecording(sequencer::AudioMixdownRecorder&) {
    parts_.mixdown.audioMixdownRecorderDidStartRecording();
}

// The recorder reports a bare file name. Its directory is read here, while the recorder is at
// hand, so the results get folder and name without needing to know the recorder.
void ControllerDelegates::audioMixdownRecorder(sequencer::AudioMixdownRecorder& recorder, std::int32_t reason,
                                               const std::string& fileName) {
    parts_.mixdown.audioMixdownRecorderDidStopRecording(reason, fileName, recorder.audioDirectoryPath());
}

// A cancelled recording comes as its own report, with neither a reason nor a file name.
void ControllerDelegates::audioMixdownRecorderDidCancelRecording(sequencer::AudioMixdownRecorder&) {
    parts_.mixdown.audioMixdownRecorderDidCancelRecording();
}

}  // namespace nw::mainscreen
