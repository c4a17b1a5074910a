// Stand-in for the project settings page of the settings balloon, until the
// settings screens land: draws its name and records its calls. Main thread
// only.
#pragma once

#include "content/views/RecordingView.h"

namespace nw::content::views::standin {

class ProjectConfigView : public RecordingView {
public:
    explicit ProjectConfigView(QWidget* parent = nullptr);

    void update();
    void updateTempo();
    void updateTimeSignature();
    void updateSongQuantize();
    void updateSongLength();
    void updateDefaultScreen();
    void updateMasterVolume();
    void updateNoteShift();
    void updateTune();
    void updateSectionChainPlayButton();
};

}  // namespace nw::content::views::standin
