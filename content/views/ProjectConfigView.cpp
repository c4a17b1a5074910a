#include "content/views/ProjectConfigView.h"

namespace nw::content::views::standin {

ProjectConfigView::ProjectConfigView(QWidget* parent) : RecordingView("ProjectConfigView", "project settings", parent) {}

void ProjectConfigView::update() { record("update"); }
void ProjectConfigView::updateTempo() { record("updateTempo"); }
void ProjectConfigView::updateTimeSignature() { record("updateTimeSignature"); }
void ProjectConfigView::updateSongQuantize() { record("updateSongQuantize"); }
void ProjectConfigView::updateSongLength() { record("updateSongLength"); }
void ProjectConfigView::updateDefaultScreen() { record("updateDefaultScreen"); }
void ProjectConfigView::updateMasterVolume() { record("updateMasterVolume"); }
void ProjectConfigView::updateNoteShift() { record("updateNoteShift"); }
void ProjectConfigView::updateTune() { record("updateTune"); }
void ProjectConfigView::updateSectionChainPlayButton() { record("updateSectionChainPlayButton"); }

}  // namespace nw::content::views::standin
