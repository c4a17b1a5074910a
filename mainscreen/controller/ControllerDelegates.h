// The main screen as the delegate of its place widgets (the transport bar,
// the song view, the piano roll, the recording panel) and of the mixdown
// recorder, and the tap handlers of the view selector and the sub-menu
// bars. A moved locator redraws the shown views here; the bar's and the
// editors' other reports go to ControllerHandlers, the screen switches and
// scrolls to ControllerScreens, the mixdown recorder's reports to the
// mixdown results. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mainscreen/widgets/TransportToolView.h"
#include "panels/RecView.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

class ControllerParts;

class ControllerDelegates : public TransportToolViewDelegate,
                            public timeline::SongViewDelegate,
                            public timeline::PianoRollViewDelegate,
                            public panels::RecViewDelegate,
                            public sequencer::AudioMixdownRecorderDelegate {
public:
    explicit ControllerDelegates(ControllerParts& parts) : parts_(parts) {}

    // Screen switching (ControllerScreens): the chosen screen, and the
    // chosen page of menu 0 (phrase edit), 1 (section edit) or 2 (effect).
    void viewDidSelect(std::int32_t viewType);
    void viewDidSelectOnSubMenu(std::int32_t item, std::int32_t menu);

    // TransportToolViewDelegate
    void transportToolViewDidChangePlaybackLocation(TransportToolView&) override;
    void transportToolViewDidStartPlaybackWithPlayButton(TransportToolView&, app::CustomButton&) override;
    void transportToolViewRecKeyboardButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewConfigBalloonDidAppear(TransportToolView&, bool projectSettings) override;
    void configBalloonDidDissapearOnTransportToolView(TransportToolView&) override;
    void transportToolViewSelectionToStartButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewSelectionToEndButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewSelectionPartButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewSelectionNoteButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewSelectionInvertButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewSelectionAllButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewSelectionNoneButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewChordButtonDidTap(TransportToolView&, app::CustomButton&) override;
    void transportToolViewExitButtonDidTap(TransportToolView&, app::CustomButton&) override;

    // SongViewDelegate (the scroll goes to ControllerScreens, the block
    // selection to ControllerHandlers)
    void songViewBlockDidSelectAtTrackIndex(timeline::SongView&, std::int64_t part) override;
    void songViewScrollViewDidScroll(timeline::SongView&, QPoint contentOffset) override;
    // PianoRollViewDelegate
    void pianoRollViewDidChangeFrontViewWithType(timeline::PianoRollView&, std::int32_t type) override;
    // RecViewDelegate
    void recViewChordBalloonWillDisappear(panels::RecView&, app::BalloonView&) override;
    void recViewControlChangeButtonDidTap(panels::RecView&, app::CustomButton&) override;

    // AudioMixdownRecorderDelegate: to the screen's mixdown results.
    void audioMixdownRecorderDidStartRecording(sequencer::AudioMixdownRecorder&) override;
    void audioMixdownRecorder(sequencer::AudioMixdownRecorder&, std::int32_t reason,
                              const std::string& fileName) override;
    void audioMixdownRecorderDidCancelRecording(sequencer::AudioMixdownRecorder&) override;

private:
    ControllerParts& parts_;
};

}  // namespace nw::mainscreen
