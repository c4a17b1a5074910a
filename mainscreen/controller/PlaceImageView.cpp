/*
 * Stretches its image over the whole widget whatever the two sizes are, paints the fill only when
 * the image is null, and can leave mouse events to what lies behind.
 */
#include "mainscreen/controller/PlaceImageView.h"

#include <QPainter>

namespace nw::mainscreen {

PlaceImageView::PlaceImageView(const QImage& image, bool takesTouches, QWidget* parent, QColor fill)
    : QWidget(parent), image_(image), fill_(fill) {
    if (!takesTouches) setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlaceImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!image_.isNull()) {
        painter.drawImage(rect(), image_);
    } else if (fill_.isValid()) {
        painter.fillRect(rect(), fill_);
    }
}

}  // namespace nw::mainscreen
