#include "panels/SectionEditChordView.h"

namespace nw::panels {
SectionEditChordView::SectionEditChordView(QWidget* parent) : PanelBase("SECTION CHORD", parent) {}
void SectionEditChordView::update() {}
void SectionEditChordView::updateChord() {}
SectionChordFlowView* SectionEditChordView::chordFlowView() { return lane_; }
void SectionEditChordView::embedChordFlowView() {}
}  // namespace nw::panels
