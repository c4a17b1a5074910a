/*
 * Each repaint fills the whole widget with black at alpha 128 of 255.
 */
#include "mainscreen/widgets/CoverView.h"

#include <QPainter>

namespace nw::mainscreen {

CoverView::CoverView(QWidget* parent) : QWidget(parent) {}

void CoverView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 128));
}

}  // namespace nw::mainscreen
