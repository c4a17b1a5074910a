// The main screen as the delegate of its place widgets (the transport bar,
// the song view, the piano roll, the recording panel) and of the mixdown
// recorder, and the tap handlers of the view selector and the sub-menu
// bars. What lands here now: the settings balloon's panels come and go
// with it, the bar's selection buttons reach the shown view's blocks, and a
// moved locator redraws the shown views, and the mixdown recorder's reports
// go to the mixdown results. The rest are stand-ins, each named so below,
// until the screen's handlers land (editor and undo handlers, screen
// switching). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mainscreen/widgets/TransportToolView.h"
#include "panels/RecView.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

namespace nw::timeline {
class DataDrawingView;
}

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

    // The view whose blocks the bar's selection buttons address: the song
    // view, the piano roll's data view, or a section panel's chord lane,
    // whichever is shown; nullptr when none is.
    timeline::DataDrawingView* selectionTarget() const;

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

    // SongViewDelegate (the scroll goes to ControllerScreens; the block
    // selection is a stand-in until the handlers land)
    void songViewBlockDidSelectAtTrackIndex(timeline::SongView&, std::int64_t part) override;
    void songViewScrollViewDidScroll(timeline::SongView&, QPoint contentOffset) override;
    // PianoRollViewDelegate (stand-in until the piano roll's handlers land)
    void pianoRollViewDidChangeFrontViewWithType(timeline::PianoRollView&, std::int32_t type) override;
    // RecViewDelegate (stand-ins until the recording panel's handlers land)
    void recViewChordBalloonWillDisappear(panels::RecView&, app::BalloonView&) override;
    void recViewControlChangeButtonDidTap(panels::RecView&, app::CustomButton&) override;

    // AudioMixdownRecorderDelegate: to the screen's mixdown results.
    void audioMixdownRecorderDidStartRecording(sequencer::AudioMixdownRecorder&) override;
    void audioMixdownRecorder(sequencer::AudioMixdownRecorder&, std::int32_t reason,
                              const std::string& fileName) override;
    void audioMixdownRecorderDidCancelRecording(sequencer::AudioMixdownRecorder&) override;

    // What the stand-ins above were told, in order (for tests).
    const std::vector<std::string>& standInCalls() const { return standInCalls_; }

private:
    void record(std::string call) { standInCalls_.push_back(std::move(call)); }

    ControllerParts& parts_;
    std::vector<std::string> standInCalls_;
};

}  // namespace nw::mainscreen
