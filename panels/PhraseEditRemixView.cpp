#include "panels/PhraseEditRemixView.h"

namespace nw::panels {
struct PhraseEditRemixView::Controls {};
PhraseEditRemixView::PhraseEditRemixView(QWidget* parent) : PanelBase("REMIX", parent), c_(new Controls) {}
PhraseEditRemixView::~PhraseEditRemixView() { delete c_; }
void PhraseEditRemixView::update() {}
void PhraseEditRemixView::updatePlaybackStateWithTrackState(std::int32_t state) { playbackState_ = state; }
void PhraseEditRemixView::updateCurrentFramePositionWithMeasureIndex(std::int64_t measure) { framedMeasure_ = measure; }
void PhraseEditRemixView::updateRemixButtonsSelection() {}
void PhraseEditRemixView::updateMeasureSwitch() {}
void PhraseEditRemixView::updateType() {}
}  // namespace nw::panels
