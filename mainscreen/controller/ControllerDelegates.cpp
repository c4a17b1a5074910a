#include "mainscreen/controller/ControllerDelegates.h"

#include "app/controls/chordinfo/ChordInfoView.h"
#include "mainscreen/controller/ControllerParts.h"
#include "model/ViewStates.h"

namespace nw::mainscreen {

void ControllerDelegates::viewDidSelect(std::int32_t viewType) {
    record("viewDidSelect:" + std::to_string(viewType));
    model::ViewStates::sharedInstance().setSelectedView(viewType);
}

void ControllerDelegates::viewDidSelectOnSubMenu(std::int32_t item, std::int32_t menu) {
    record("viewDidSelect:" + std::to_string(item) + " onSubMenu:" + std::to_string(menu));
}

void ControllerDelegates::transportToolViewDidChangePlaybackLocation(TransportToolView&) {
    for (MainViewIndex place : {kMainViewSong, kMainViewPianoRoll, kMainViewSectionEditChord, kMainViewSectionEditOther})
        if (parts_.widgetAt(place, true)) parts_.reportsView.updateLocator(place, false);
}

void ControllerDelegates::transportToolViewDidStartPlaybackWithPlayButton(TransportToolView&, app::CustomButton&) {
    parts_.handlers.playbackDidStartWithPlayButton();
}

void ControllerDelegates::transportToolViewRecKeyboardButtonDidTap(TransportToolView& bar, app::CustomButton&) {
    parts_.handlers.recKeyboardButtonDidTap(bar);
}

void ControllerDelegates::transportToolViewConfigBalloonDidAppear(TransportToolView&, bool projectSettings) {
    parts_.handlers.configBalloonDidAppear(projectSettings);
}

void ControllerDelegates::configBalloonDidDissapearOnTransportToolView(TransportToolView&) {
    parts_.handlers.configBalloonDidDisappear();
}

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

void ControllerDelegates::transportToolViewChordButtonDidTap(TransportToolView&, app::CustomButton& button) {
    parts_.handlers.chordButtonDidTap(button);
}

void ControllerDelegates::transportToolViewExitButtonDidTap(TransportToolView& bar, app::CustomButton&) {
    parts_.handlers.exitButtonDidTap(bar);
}

void ControllerDelegates::songViewBlockDidSelectAtTrackIndex(timeline::SongView&, std::int64_t part) {
    parts_.handlers.songViewBlockDidSelectAtTrackIndex(part);
}

void ControllerDelegates::songViewScrollViewDidScroll(timeline::SongView&, QPoint) {
    record("songViewScrollViewDidScroll");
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

void ControllerDelegates::updateChordInfoBar() {
    if (auto* bar = parts_.widget<app::ChordInfoView>(kMainViewChordInfo, false)) bar->update();
}

void ControllerDelegates::audioMixdownRecorderDidStartRecording(sequencer::AudioMixdownRecorder&) {
    updateChordInfoBar();
}

void ControllerDelegates::audioMixdownRecorder(sequencer::AudioMixdownRecorder&, std::int32_t reason,
                                               const std::string&) {
    record("audioMixdownRecorder:didStopRecordingForReason:" + std::to_string(reason));
    updateChordInfoBar();
}

void ControllerDelegates::audioMixdownRecorderDidCancelRecording(sequencer::AudioMixdownRecorder&) {
    updateChordInfoBar();
}

}  // namespace nw::mainscreen
