/*
 * Paints an optional rounded fill and border, and accepts mouse presses, releases, double clicks
 * and moves so that they stop here instead of passing on to the parent widget.
 */
#include "app/controls/views/TouchBlockingView.h"

#include <QMouseEvent>
#include <QPainter>

namespace nw::app {

TouchBlockingView::TouchBlockingView(QWidget* parent, QColor fill, double radius, QColor border, double borderWidth)
    : QWidget(parent), fill_(fill), radius_(radius), border_(border), borderWidth_(borderWidth) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void TouchBlockingView::paintEvent(QPaintEvent*) {
    if (fill_.alpha() == 0 && borderWidth_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so insetting by half its width keeps the border inside
    // the widget: 2 for a width of 4.
    const double b = borderWidth_ / 2;
    p.setPen(borderWidth_ > 0 ? QPen(border_, borderWidth_) : QPen(Qt::NoPen));
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()).adjusted(b, b, -b, -b), radius_, radius_);
}

void TouchBlockingView::mousePressEvent(QMouseEvent* e) { e->accept(); }
void TouchBlockingView::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void TouchBlockingView::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void TouchBlockingView::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

}  // namespace nw::app
