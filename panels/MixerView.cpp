#include "panels/MixerView.h"

namespace nw::panels {
MixerView::MixerView(QWidget* parent) : PanelBase("MIXER", parent) {}
void MixerView::update() {}
void MixerView::updateVolumeAtIndex(std::int64_t) {}
void MixerView::updatePanAtIndex(std::int64_t) {}
void MixerView::updateVariationSendAtIndex(std::int64_t) {}
void MixerView::updateChorusSendAtIndex(std::int64_t) {}
void MixerView::updateReverbSendAtIndex(std::int64_t) {}
void MixerView::updateAllKnobSettings() {}
PanelKnob& MixerView::knobAt(std::int64_t part, MixerKnob which) { return *knobs_[static_cast<std::size_t>(part)][static_cast<std::size_t>(which)]; }
void MixerView::updateKnob(std::int64_t, MixerKnob) {}
void MixerView::layoutStrips() {}
}  // namespace nw::panels
