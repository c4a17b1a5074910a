#include "audiolib/views/AudioLibraryActivityIndicator.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

AudioLibraryActivityIndicator::AudioLibraryActivityIndicator(Style style, QWidget* parent)
    : QWidget(parent), color_(style == Style::Large ? QColor(Qt::white) : QColor(128, 128, 128)) {
    const int side = style == Style::Large ? 50 : 20;
    resize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

AudioLibraryActivityIndicator::~AudioLibraryActivityIndicator() {
    if (timer_) timer_->cancel();
}

void AudioLibraryActivityIndicator::startAnimating() {
    show();
    if (timer_) return;
    QPointer<AudioLibraryActivityIndicator> self = this;
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), 1.0 / 12, true, [self](dispatch::Timer& t) {
        if (!self) return t.cancel();
        self->frame_ = (self->frame_ + 1) % 12;
        self->update();
    });
}

void AudioLibraryActivityIndicator::stopAnimating() {
    if (timer_) timer_->cancel();
    timer_.reset();
    hide();
}

void AudioLibraryActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        const int age = (frame_ - i + 12) % 12;
        QColor c = color_;
        c.setAlpha(255 - age * 18);
        p.setPen(QPen(c, r * 0.18, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.92));
        p.rotate(30);
    }
}

}  // namespace nw::audiolib
