#include "audiolib/views/AudioLibraryImageView.h"

#include <QPainter>

namespace nw::audiolib {

AudioLibraryImageView::AudioLibraryImageView(QWidget* parent, QImage image)
    : QWidget(parent), image_(std::move(image)) {}

void AudioLibraryImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void AudioLibraryImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), image_);
}

}  // namespace nw::audiolib
