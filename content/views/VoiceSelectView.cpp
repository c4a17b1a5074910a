#include "content/views/VoiceSelectView.h"

#include <string>

namespace nw::content::views::standin {

VoiceSelectView::VoiceSelectView(std::int32_t target, QWidget* parent)
    : RecordingView("VoiceSelectView", target == 0 ? "phrase voice" : "part voice", parent), target_(target) {}

void VoiceSelectView::update() { record("update"); }
void VoiceSelectView::updateList() { record("updateList"); }
void VoiceSelectView::updateSelectedVoice() { record("updateSelectedVoice"); }
void VoiceSelectView::updateHardwareButton() { record("updateHardwareButton"); }
void VoiceSelectView::updateTitleLabels() { record("updateTitleLabels"); }
void VoiceSelectView::updateInstrumentAppButton() { record("updateInstrumentAppButton"); }

}  // namespace nw::content::views::standin
