#include "panels/EffectConnectView.h"

namespace nw::panels {
EffectConnectView::EffectConnectView(QWidget* parent) : PanelBase("EFFECT", parent) {}
void EffectConnectView::update() {}
void EffectConnectView::updateReturnVariation() {}
void EffectConnectView::updateReturnChorus() {}
void EffectConnectView::updateReturnReverb() {}
void EffectConnectView::updateVariationPan() {}
void EffectConnectView::updateChorusPan() {}
void EffectConnectView::updateReverbPan() {}
void EffectConnectView::updateVariationToChorus() {}
void EffectConnectView::updateVariationToReverb() {}
void EffectConnectView::updateChorusToReverb() {}
void EffectConnectView::updateVariationType() {}
void EffectConnectView::updateChorusType() {}
void EffectConnectView::updateReverbType() {}
void EffectConnectView::updateAllKnobSettings() {}
void EffectConnectView::updateKnob(RoutingKnob) {}
void EffectConnectView::updateTypeOfBlock(std::int64_t) {}
}  // namespace nw::panels
