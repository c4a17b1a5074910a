#include "panels/RecView.h"

namespace nw::panels {
RecView::RecView(QWidget* parent) : PanelBase("REC", parent) {}
RecView::~RecView() = default;
void RecView::update() {}
void RecView::updateWithRecState(std::int32_t state) { recState_ = state; }
void RecView::showChordBalloonWithChordButton(app::CustomButton*) {}
void RecView::updateModulationWithValue(std::uint8_t) {}
void RecView::updatePitchBendWithLsbMsb(std::uint8_t, std::uint8_t) {}
std::uint8_t RecView::modulationValue() const { return 0; }
void RecView::updateQuantize() {}
void RecView::updateKeyboard() {}
void RecView::updateVoice() {}
void RecView::updatePhraseLength() {}
void RecView::resetGestures() {}
std::int32_t RecView::pitchBendValue() const { return 8192; }
QString RecView::voiceText() const { return {}; }
QString RecView::phraseLengthText() const { return {}; }
}  // namespace nw::panels
