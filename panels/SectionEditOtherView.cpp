#include "panels/SectionEditOtherView.h"

namespace nw::panels {
SectionEditOtherView::SectionEditOtherView(QWidget* parent) : PanelBase("SECTION", parent) {}
void SectionEditOtherView::update() {}
void SectionEditOtherView::updateSectionNameField() {}
void SectionEditOtherView::updateCategory() {}
void SectionEditOtherView::updateSectionLength() {}
void SectionEditOtherView::updateChordLabel() {}
SectionChordFlowView* SectionEditOtherView::chordFlowView() { return lane_; }
void SectionEditOtherView::setChordFlowView(SectionChordFlowView* lane) { lane_ = lane; }
void SectionEditOtherView::embedChordFlowView() {}
QString SectionEditOtherView::chordLabelText() const { return {}; }
}  // namespace nw::panels
