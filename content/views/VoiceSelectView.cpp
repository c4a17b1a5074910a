#include "content/views/VoiceSelectView.h"

#include <QMouseEvent>
#include <QPainter>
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

QRect VoiceSelectView::instrumentAppButtonRect() const {
    constexpr int kWidth = 140, kHeight = 40, kMargin = 8;
    return {width() - kWidth - kMargin, height() - kHeight - kMargin, kWidth, kHeight};
}

void VoiceSelectView::instrumentAppButtonDidTap() {
    record("instrumentAppButtonDidTap");
    if (instrumentAppTapped_) instrumentAppTapped_();
}

void VoiceSelectView::paintEvent(QPaintEvent* event) {
    RecordingView::paintEvent(event);
    QPainter p(this);
    const QRect button = instrumentAppButtonRect();
    p.setPen(QColor(230, 232, 236));
    p.fillRect(button, QColor(80, 86, 98));
    p.drawRect(button.adjusted(0, 0, -1, -1));
    p.drawText(button, Qt::AlignCenter, "INST APP");
}

void VoiceSelectView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && instrumentAppButtonRect().contains(event->position().toPoint()))
        instrumentAppButtonDidTap();
    else
        RecordingView::mouseReleaseEvent(event);
}

}  // namespace nw::content::views::standin
