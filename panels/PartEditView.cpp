#include "panels/PartEditView.h"

namespace nw::panels {
PartEditView::PartEditView(bool forRecording, QWidget* parent) : PanelBase("PART", parent), forRecording_(forRecording) {}
void PartEditView::setTrackModel(model::TrackModel* track) { track_ = track; }
void PartEditView::update() {}
void PartEditView::updateSlider(std::int32_t) {}
void PartEditView::updatePortamentoButton() {}
void PartEditView::updateMonoPolyButton() {}
void PartEditView::updatePitchBendRange() {}
void PartEditView::updateAllSliderSettings() {}
void PartEditView::updateWithRecState(std::int32_t state) { recState_ = state; }
std::optional<TouchedControl> PartEditView::touchOf(std::int32_t) const { return std::nullopt; }
}  // namespace nw::panels
