#include "chordassist/AudioChordAssistView.h"

#include <QPainter>
#include <utility>

#include "model/AppUtility.h"

namespace nw::chordassist::standin {

namespace {
QSize screenSize() {
    switch (model::deviceClass()) {
        case model::DeviceClass::Tablet: return {1024, 768};
        case model::DeviceClass::Phone: return {568, 320};
        case model::DeviceClass::ShortPhone: return {480, 320};
    }
    return {1024, 768};
}
}  // namespace

AudioChordAssistView::AudioChordAssistView(QWidget* parent) : QWidget(parent) { setGeometry(QRect(QPoint(0, 0), screenSize())); }

void AudioChordAssistView::update() { record("update"); }

void AudioChordAssistView::updateChordInfoAtMeasureBeat(std::int64_t measure, std::int64_t beat) {
    measure_ = measure;
    beat_ = beat;
    record("updateChordInfoAtMeasureBeat:" + std::to_string(measure) + ":" + std::to_string(beat));
}

void AudioChordAssistView::updateLocator() { record("updateLocator"); }
void AudioChordAssistView::updateProjectTempoInConfig() { record("updateProjectTempoInConfig"); }
void AudioChordAssistView::updateAudioVolume() { record("updateAudioVolume"); }

void AudioChordAssistView::record(std::string call) {
    calls_.push_back(std::move(call));
    QWidget::update();
}

void AudioChordAssistView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 34, 40));
    p.setPen(QColor(230, 232, 236));
    QString text = QStringLiteral("AudioChordAssistView");
    if (measure_ >= 0) text += QString("\nmeasure %1 beat %2").arg(measure_).arg(beat_);
    p.drawText(rect(), Qt::AlignCenter, text);
}

}  // namespace nw::chordassist::standin
