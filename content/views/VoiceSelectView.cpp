/*
 * Logs each operation asked of the view and offers two painted buttons that are not child widgets.
 * Painting and hit testing both take the button areas from the same two rect methods, so they stay
 * in step when the view is resized. A left release inside an area leads to the matching DidTap
 * method, which records first and then acts.
 */
#include "content/views/VoiceSelectView.h"

#include "content/views/HardwareView.h"

#include <QMouseEvent>
#include <QPainter>
#include <string>

namespace nw::content::views::standin {

VoiceSelectView::VoiceSelectView(std::int32_t target, QWidget* parent)
    : RecordingView("VoiceSelectView", target == 0 ? "phrase voice" : "part voice", parent),
      target_(target),
      hardwareView_(new HardwareView()) {}

// The hardware screen is made without a parent, so it is deleted here. If another owner has
// destroyed it already, the QPointer reads null and the delete does nothing.
VoiceSelectView::~VoiceSelectView() { delete hardwareView_.data(); }

void VoiceSelectView::update() { record("update"); }
void VoiceSelectView::updateList() { record("updateList"); }
void VoiceSelectView::updateSelectedVoice() { record("updateSelectedVoice"); }
void VoiceSelectView::updateHardwareButton() { record("updateHardwareButton"); }
void VoiceSelectView::updateTitleLabels() { record("updateTitleLabels"); }
void VoiceSelectView::updateInstrumentAppButton() { record("updateInstrumentAppButton"); }

QRect VoiceSelectView::instrumentAppButtonRect() const {
    constexpr int kWidth = 140, kHeight = 40, kMargin = 8;
    // In a view of 600 by 400 the button's left top corner is at 600 - 140 - 8 = 452 and 400 - 40
    // - 8 = 352.
    return {width() - kWidth - kMargin, height() - kHeight - kMargin, kWidth, kHeight};
}

void VoiceSelectView::instrumentAppButtonDidTap() {
    record("instrumentAppButtonDidTap");
    if (instrumentAppTapped_) instrumentAppTapped_();
}

QRect VoiceSelectView::hardwareButtonRect() const {
    constexpr int kWidth = 140, kHeight = 40, kMargin = 8;
    return {kMargin, height() - kHeight - kMargin, kWidth, kHeight};
}

HardwareView* VoiceSelectView::hardwareView() const { return hardwareView_.data(); }

void VoiceSelectView::hardwareButtonDidTap() {
    record("hardwareButtonDidTap");
    if (hardwareView_) hardwareView_->show();
}

void VoiceSelectView::paintEvent(QPaintEvent* event) {
    // The base's painter is finished when this call returns; a widget can have only one active
    // painter, so ours starts afterwards.
    RecordingView::paintEvent(event);
    QPainter p(this);
    const QRect button = instrumentAppButtonRect();
    p.setPen(QColor(230, 232, 236));
    p.fillRect(button, QColor(80, 86, 98));
    p.drawRect(button.adjusted(0, 0, -1, -1));
    p.drawText(button, Qt::AlignCenter, "INST APP");
    const QRect hardware = hardwareButtonRect();
    p.fillRect(hardware, QColor(80, 86, 98));
    p.drawRect(hardware.adjusted(0, 0, -1, -1));
    p.drawText(hardware, Qt::AlignCenter, "HARDWARE");
}

void VoiceSelectView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && instrumentAppButtonRect().contains(event->position().toPoint()))
        instrumentAppButtonDidTap();
    else if (event->button() == Qt::LeftButton && hardwareButtonRect().contains(event->position().toPoint()))
        hardwareButtonDidTap();
    else
        RecordingView::mouseReleaseEvent(event);
}

}  // namespace nw::content::views::standin
