/*
 * Keeps a log of the calls that subclasses report through record() and paints a framed panel with
 * the name and optional detail. Each recorded call also schedules a repaint.
 */
#include "content/views/RecordingView.h"

#include <QPainter>
#include <utility>

namespace nw::content::views::standin {

RecordingView::RecordingView(std::string name, std::string detail, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), detail_(std::move(detail)) {}

void RecordingView::record(std::string call) {
    calls_.push_back(std::move(call));
    QWidget::update();
}

void RecordingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(54, 58, 66));
    p.setPen(QColor(120, 128, 140));
    // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and height, so
    // the right and bottom edges are pulled in.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    paintName(p, rect());
}

void RecordingView::paintName(QPainter& p, const QRect& area) const {
    p.save();
    p.setPen(QColor(230, 232, 236));
    QString text = QString::fromStdString(name_);
    if (!detail_.empty()) text += "\n" + QString::fromStdString(detail_);
    p.drawText(area.adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    p.restore();
}

}  // namespace nw::content::views::standin
