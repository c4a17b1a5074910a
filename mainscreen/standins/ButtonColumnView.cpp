/*
 * Sends mouse presses and direct calls through one selection rule for a column of buttons. A press
 * is matched against the same rectangles that painting uses, and the item found goes to tapItem,
 * which decides whether the selection moves and the handler runs. Items are numbered from first_,
 * so labels are looked up by item minus first_.
 */
#include "mainscreen/standins/ButtonColumnView.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace nw::mainscreen::standin {

namespace {
constexpr int kNameHeight = 34;  // room for the name above the buttons
}

ButtonColumnView::ButtonColumnView(std::string name, std::int32_t first, std::vector<std::string> labels,
                                   QWidget* parent)
    : RecordingView(std::move(name), "", parent), first_(first), labels_(std::move(labels)) {}

void ButtonColumnView::setTapHandler(TapHandler handler) {
    handler_ = std::move(handler);
    record("setTapHandler");
}

QRect ButtonColumnView::buttonRect(std::int32_t item) const {
    const int index = item - first_;
    if (index < 0 || index >= itemCount()) return {};
    // At a height of 684 with nine buttons the pitch is (684 - 34) / 9 = 72, and each button is 69
    // high with a gap of 3. The lower limits of 1 keep the rectangle non-empty in a very small
    // widget.
    const int pitch = std::max(1, (height() - kNameHeight) / std::max(1, itemCount()));
    return QRect(3, kNameHeight + index * pitch, std::max(1, width() - 6), std::max(1, pitch - 3));
}

void ButtonColumnView::tapItem(std::int32_t item) {
    if (item < first_ || item >= first_ + itemCount()) return;
    if (!shouldUpdateSelectedButton_ && item == selected_) return;
    selected_ = item;
    record("tap:" + std::to_string(item));
    if (handler_) handler_(item);
    // Cleared after the handler has run, so the handler still sees the flag as set. A tap outside
    // the column returns earlier and leaves it set.
    shouldUpdateSelectedButton_ = false;
}

void ButtonColumnView::mousePressEvent(QMouseEvent* event) {
    for (std::int32_t item = first_; item < first_ + itemCount(); ++item) {
        if (buttonRect(item).contains(event->position().toPoint())) {
            tapItem(item);
            return;
        }
    }
}

void ButtonColumnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 44, 52));
    paintName(p, QRect(0, 0, width(), kNameHeight));
    for (std::int32_t item = first_; item < first_ + itemCount(); ++item) {
        const QRect r = buttonRect(item);
        const bool selected = item == selected_;
        p.fillRect(r, selected ? QColor(230, 150, 40) : QColor(80, 86, 98));
        p.setPen(selected ? QColor(20, 20, 20) : QColor(220, 222, 226));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(labels_[item - first_]));
    }
}

}  // namespace nw::mainscreen::standin
