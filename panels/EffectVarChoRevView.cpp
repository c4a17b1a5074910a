#include "panels/EffectVarChoRevView.h"

namespace nw::panels {
EffectVarChoRevView::EffectVarChoRevView(QWidget* parent) : PanelBase("EFFECT", parent) {}
void EffectVarChoRevView::update() {}
void EffectVarChoRevView::updateType() {}
void EffectVarChoRevView::updateParameterAtIndex(std::int32_t) {}
void EffectVarChoRevView::updateAllSliderSettings() {}
}  // namespace nw::panels
