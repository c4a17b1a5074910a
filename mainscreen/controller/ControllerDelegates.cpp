#include "mainscreen/controller/ControllerDelegates.h"

#include "mainscreen/controller/ControllerParts.h"
#include "panels/SectionChordFlowView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "timeline/DataDrawingView.h"

namespace nw::mainscreen {

void ControllerDelegates::viewDidSelect(std::int32_t viewType) { parts_.screens.viewDidSelect(viewType); }

void ControllerDelegates::viewDidSelectOnSubMenu(std::int32_t item, std::int32_t menu) {
    parts_.screens.viewDidSelectOnSubMenu(static_cast<std::uint64_t>(item), menu);
}

timeline::DataDrawingView* ControllerDelegates::selectionTarget() const {
    if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true)) return song;
    if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true)) return &roll->dataView();
    if (auto* chord = parts_.widget<panels::SectionEditChordView>(kMainViewSectionEditChord, true))
        return chord->chordFlowView();
    if (auto* other = parts_.widget<panels::SectionEditOtherView>(kMainViewSectionEditOther, true))
        return other->chordFlowView();
    return nullptr;
}

void ControllerDelegates::transportToolViewDidChangePlaybackLocation(TransportToolView&) {
    for (MainViewIndex place : {kMainViewSong, kMainViewPianoRoll, kMainViewSectionEditChord, kMainViewSectionEditOther})
        if (parts_.widgetAt(place, true)) parts_.reportsView.updateLocator(place, false);
}

void ControllerDelegates::transportToolViewDidStartPlaybackWithPlayButton(TransportToolView&, app::CustomButton&) {
    record("transportToolViewDidStartPlaybackWithPlayButton");
}

void ControllerDelegates::transportToolViewRecKeyboardButtonDidTap(TransportToolView&, app::CustomButton&) {
    record("transportToolViewRecKeyboardButtonDidTap");
}

void ControllerDelegates::transportToolViewConfigBalloonDidAppear(TransportToolView&, bool projectSettings) {
    // One balloon at a time: the other panel went with the balloon's last closing.
    parts_.places.setViewAtIndex(projectSettings ? kMainViewProjectConfig : kMainViewAppConfig, true);
}

void ControllerDelegates::configBalloonDidDissapearOnTransportToolView(TransportToolView&) {
    parts_.places.setViewAtIndex(kMainViewProjectConfig, false);
    parts_.places.setViewAtIndex(kMainViewAppConfig, false);
}

void ControllerDelegates::transportToolViewSelectionToStartButtonDidTap(TransportToolView&, app::CustomButton&) {
    if (auto* target = selectionTarget()) target->selectAllBlocksOnLeftOfSelectedBlock();
}

void ControllerDelegates::transportToolViewSelectionToEndButtonDidTap(TransportToolView&, app::CustomButton&) {
    if (auto* target = selectionTarget()) target->selectAllBlocksOnRightOfSelectedBlock();
}

void ControllerDelegates::transportToolViewSelectionPartButtonDidTap(TransportToolView&, app::CustomButton&) {
    if (auto* target = selectionTarget()) target->selectAllBlocksAtSameRowAsSelectedBlock();
}

void ControllerDelegates::transportToolViewSelectionNoteButtonDidTap(TransportToolView&, app::CustomButton&) {
    record("transportToolViewSelectionNoteButtonDidTap");
}

void ControllerDelegates::transportToolViewSelectionInvertButtonDidTap(TransportToolView&, app::CustomButton&) {
    if (auto* target = selectionTarget()) target->invertSelection();
}

void ControllerDelegates::transportToolViewSelectionAllButtonDidTap(TransportToolView&, app::CustomButton&) {
    if (auto* target = selectionTarget()) target->selectAllBlocks();
}

void ControllerDelegates::transportToolViewSelectionNoneButtonDidTap(TransportToolView&, app::CustomButton&) {
    if (auto* target = selectionTarget()) target->deselectAllBlocks();
}

void ControllerDelegates::transportToolViewChordButtonDidTap(TransportToolView&, app::CustomButton&) {
    record("transportToolViewChordButtonDidTap");
}

void ControllerDelegates::transportToolViewExitButtonDidTap(TransportToolView&, app::CustomButton&) {
    record("transportToolViewExitButtonDidTap");
}

void ControllerDelegates::songViewBlockDidSelectAtTrackIndex(timeline::SongView&, std::int64_t part) {
    record("songViewBlockDidSelectAtTrackIndex:" + std::to_string(part));
}

void ControllerDelegates::songViewScrollViewDidScroll(timeline::SongView& song, QPoint contentOffset) {
    parts_.screens.songViewScrollViewDidScroll(song, contentOffset);
}

void ControllerDelegates::pianoRollViewDidChangeFrontViewWithType(timeline::PianoRollView&, std::int32_t type) {
    record("pianoRollViewDidChangeFrontViewWithType:" + std::to_string(type));
}

void ControllerDelegates::recViewChordBalloonWillDisappear(panels::RecView&, app::BalloonView&) {
    record("recViewChordBalloonWillDisappear");
}

void ControllerDelegates::recViewControlChangeButtonDidTap(panels::RecView&, app::CustomButton&) {
    record("recViewControlChangeButtonDidTap");
}

void ControllerDelegates::audioMixdownRecorderDidStartRecording(sequencer::AudioMixdownRecorder&) {
    parts_.mixdown.audioMixdownRecorderDidStartRecording();
}

void ControllerDelegates::audioMixdownRecorder(sequencer::AudioMixdownRecorder& recorder, std::int32_t reason,
                                               const std::string& fileName) {
    parts_.mixdown.audioMixdownRecorderDidStopRecording(reason, fileName, recorder.audioDirectoryPath());
}

void ControllerDelegates::audioMixdownRecorderDidCancelRecording(sequencer::AudioMixdownRecorder&) {
    parts_.mixdown.audioMixdownRecorderDidCancelRecording();
}

}  // namespace nw::mainscreen
