/*
 * Keeps a picture's centre, unscaled size and two scales, and derives the widget's geometry from
 * them in place(). The target scale feeds frame(), while the shown scale feeds place(), so callers
 * can read the final frame while the widget is still on its way there. Painting stretches the
 * image over whatever size place() gave.
 */
#include "mainscreen/controller/DragPictureView.h"

#include <QPainter>
#include <cmath>

namespace nw::mainscreen {

DragPictureView::DragPictureView(const QImage& image, QSizeF bounds, QWidget* parent)
    : QWidget(parent), image_(image), bounds_(bounds) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    place();
}

void DragPictureView::setImage(const QImage& image) {
    image_ = image;
    QWidget::update();
}

void DragPictureView::setCenter(QPointF center) {
    center_ = center;
    place();
}

// With bounds 100 x 40, centre (50, 20) and a target scale of 0.1 across and 1 down, this is x 45,
// y 0, 10 x 40.
drag::DragRect DragPictureView::frame() const {
    const double w = bounds_.width() * scale_.across;
    const double h = bounds_.height() * scale_.down;
    return {center_.x() - w / 2, center_.y() - h / 2, w, h};
}

// Only the centre is taken: a frame at (10, 20) of 100 x 40 gives (60, 40).
void DragPictureView::setFrame(const drag::DragRect& frame) {
    setCenter(QPointF(frame.x + frame.width / 2, frame.y + frame.height / 2));
}

void DragPictureView::setScale(drag::DropMarkerScale scale) {
    scale_ = scale;
    setShownScale(scale);
}

void DragPictureView::setShownScale(drag::DropMarkerScale scale) {
    shownScale_ = scale;
    place();
}

void DragPictureView::setOpacity(double opacity) {
    opacity_ = opacity;
    QWidget::update();
}

void DragPictureView::setBackground(QColor background) {
    background_ = background;
    QWidget::update();
}

void DragPictureView::place() {
    const double w = bounds_.width() * shownScale_.across;
    const double h = bounds_.height() * shownScale_.down;
    const drag::DragRect f{center_.x() - w / 2, center_.y() - h / 2, w, h};
    // Rounds outwards so the widget covers the whole fractional frame: x 10.3 and width 20 give 10
    // to 31. A scale of 0 still leaves one pixel.
    const int left = static_cast<int>(std::floor(f.x));
    const int top = static_cast<int>(std::floor(f.y));
    const int right = static_cast<int>(std::ceil(f.x + f.width));
    const int bottom = static_cast<int>(std::ceil(f.y + f.height));
    setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
    QWidget::update();
}

void DragPictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacity_);
    const QRectF r = rect();
    if (background_.alpha() > 0) p.fillRect(r, background_);
    if (!image_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, image_);
    }
}

}  // namespace nw::mainscreen
