// The main screen as the delegate of its place widgets (the transport bar,
// the song view, the piano roll, the recording panel) and of the mixdown
// recorder, and the tap handlers of the view selector and the sub-menu
// bars. A moved locator redraws the shown views here; the bar's and the
// editors' other reports go to ControllerHandlers. The rest are stand-ins,
// each named so below, until the screen's handlers land (screen switching,
// mixdown results). Main thread only.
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

    // Stand-in until screen switching lands: the chosen screen is only
    // remembered (ViewStates' selectedView).
    void viewDidSelect(std::int32_t viewType);
    // Stand-in until screen switching lands: the chosen page of menu 0
    // (phrase edit), 1 (section edit) or 2 (effect) is only remembered.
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

    // SongViewDelegate (the scroll: stand-in until scroll linking lands)
    void songViewBlockDidSelectAtTrackIndex(timeline::SongView&, std::int64_t part) override;
    void songViewScrollViewDidScroll(timeline::SongView&, QPoint contentOffset) override;
    // PianoRollViewDelegate
    void pianoRollViewDidChangeFrontViewWithType(timeline::PianoRollView&, std::int32_t type) override;
    // RecViewDelegate
    void recViewChordBalloonWillDisappear(panels::RecView&, app::BalloonView&) override;
    void recViewControlChangeButtonDidTap(panels::RecView&, app::CustomButton&) override;

    // AudioMixdownRecorderDelegate: the chord info bar follows the
    // recording; stand-in until the mixdown results (saving the file) land.
    void audioMixdownRecorderDidStartRecording(sequencer::AudioMixdownRecorder&) override;
    void audioMixdownRecorder(sequencer::AudioMixdownRecorder&, std::int32_t reason,
                              const std::string& fileName) override;
    void audioMixdownRecorderDidCancelRecording(sequencer::AudioMixdownRecorder&) override;

    // What the stand-ins above were told, in order (for tests).
    const std::vector<std::string>& standInCalls() const { return standInCalls_; }

private:
    void record(std::string call) { standInCalls_.push_back(std::move(call)); }
    void updateChordInfoBar();

    ControllerParts& parts_;
    std::vector<std::string> standInCalls_;
};

}  // namespace nw::mainscreen
