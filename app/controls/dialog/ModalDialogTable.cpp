/*
 * Shows a scrolling list of text rows with at most one selected. An inner widget, sized to the
 * content, paints the rows and passes mouse presses back to the table, which holds the rows and
 * the selection. A press selects the row and then reports it, while selecting from code only
 * repaints and may scroll.
 */
#include "app/controls/dialog/ModalDialogTable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace nw::app {

class ModalDialogTable::Rows : public QWidget {
public:
    Rows(ModalDialogTable& table, QWidget* parent) : QWidget(parent), table_(table) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        QFont f = QApplication::font();
        f.setPixelSize(table_.fontPixels_);
        p.setFont(f);
        p.setPen(Qt::white);
        for (int r = 0; r < table_.numberOfRows(); ++r) {
            const QRect box = table_.rowRect(r);
            p.fillRect(box, r == table_.selected_ ? selectedBackground() : rowBackground(r));
            const QRect text = box.adjusted(12, 0, -12, 0);
            const auto& row = table_.rows_[static_cast<std::size_t>(r)];
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.text);
            if (!row.detail.isEmpty()) p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, row.detail);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { table_.pressed(e->position()); }

private:
    ModalDialogTable& table_;
};

ModalDialogTable::ModalDialogTable(const QRect& frame, int fontPixels, QWidget* parent)
    : ScrollView(parent), fontPixels_(fontPixels) {
    setGeometry(frame);
    // The rows view takes the content widget's place: it is what scrolls.
    rowsWidget_ = new Rows(*this, contentView());
    rowsWidget_->setGeometry(0, 0, width(), 0);
    setContentSize(QSizeF(width(), 0));
}

void ModalDialogTable::setRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    // The selection is kept by index, not by content: row 2 stays selected after new rows arrive
    // unless fewer than three remain.
    if (selected_ >= numberOfRows()) selected_ = -1;
    const int h = numberOfRows() * kRowHeight;
    // The content is at least as tall as the view, so the black fill also covers the space below a
    // short list.
    setContentSize(QSizeF(width(), std::max(h, height())));
    rowsWidget_->setGeometry(0, 0, width(), std::max(h, height()));
    rowsWidget_->update();
}

QRect ModalDialogTable::rowRect(int row) const { return {0, row * kRowHeight, width(), kRowHeight}; }

QColor ModalDialogTable::rowBackground(int row) { return row % 2 == 1 ? QColor::fromRgbF(0.2f, 0.2f, 0.2f) : Qt::black; }

int ModalDialogTable::rowAt(QPointF point) const {
    // This must come before the cast, which rounds towards zero and would turn -0.5 into row 0.
    if (point.y() < 0) return -1;
    const int row = static_cast<int>(point.y()) / kRowHeight;
    return row < numberOfRows() ? row : -1;
}

void ModalDialogTable::selectRow(int row, bool middle) {
    selected_ = row >= 0 && row < numberOfRows() ? row : -1;
    rowsWidget_->update();
    if (!middle || selected_ < 0) return;
    // The lower bound of 0 keeps the clamp range valid when the content is shorter than the view.
    // With rows 40 high in a view of 200, row 10 gives 400 + 20 - 100 = 320, which puts its middle
    // at the view's middle.
    const double maxY = std::max(0.0, contentSize().height() - height());
    const double y = selected_ * kRowHeight + kRowHeight / 2.0 - height() / 2.0;
    setContentOffset(QPointF(0, std::clamp(y, 0.0, maxY)));
}

void ModalDialogTable::pressed(QPointF at) {
    const int row = rowAt(at);
    if (row < 0) return;
    // The selection is updated before the callback, so the callback already sees the new state.
    // Pressing the selected row again reports it again.
    selectRow(row, false);
    if (rowSelected_) rowSelected_(row);
}

}  // namespace nw::app
