/*
 * Shows one of the browser's lists as a scrolling column of fixed-height rows. The table holds no
 * rows or selection of its own: the inner widget asks the browser for both, by the table's tag, at
 * each repaint, and taps go back to the browser. The browser must therefore outlive the table, and
 * reloadData must follow a change in row count or table size.
 */
#include "content/views/HardwareTable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/controls/views/ViewTags.h"
#include "content/views/HardwareVoiceBrowser.h"

namespace nw::content::views {

class HardwareTable::Rows : public QWidget {
public:
    Rows(HardwareTable& table, QWidget* parent) : QWidget(parent), table_(table) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        QFont font = QApplication::font();
        font.setPixelSize(table_.fontPixels_);
        p.setFont(font);
        p.setPen(Qt::white);
        const int selected = table_.browser_.selectedRow(table_.tag_);
        for (int row = 0; row < table_.browser_.numberOfRows(table_.tag_); ++row) {
            const QRect box = table_.rowRect(row);
            // Odd rows grey (0.2), even rows black, as every list of the app.
            const QColor background = row % 2 == 1 ? QColor::fromRgbF(0.2f, 0.2f, 0.2f) : QColor(Qt::black);
            p.fillRect(box, row == selected ? selectedBackground() : background);
            const QString text = QString::fromStdString(table_.browser_.cellText(table_.tag_, row));
            p.drawText(box.adjusted(10, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, box.width() - 16));
        }
    }
    void mousePressEvent(QMouseEvent* e) override { pressedAt_ = e->position(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A drag scrolls; only a press and release close together is a tap.
        if ((e->position() - pressedAt_).manhattanLength() < 10) table_.tapped(e->position());
    }

private:
    HardwareTable& table_;
    QPointF pressedAt_;
};

HardwareTable::HardwareTable(int tag, HardwareVoiceBrowser& browser, int fontPixels, QWidget* parent)
    : ScrollView(parent), tag_(tag), browser_(browser), fontPixels_(fontPixels) {
    app::setViewTag(this, tag);
    setObjectName(kCellIdentifier);
    rows_ = new Rows(*this, contentView());
    reloadData();
}

void HardwareTable::reloadData() {
    // Never less than the table's own height, so a short list still fills it with black: 5 rows
    // need 200 points, but a 300-point table gets 300.
    const int h = std::max(browser_.numberOfRows(tag_) * kRowHeight, height());
    setContentSize(QSizeF(width(), h));
    rows_->setGeometry(0, 0, width(), h);
    rows_->update();
}

void HardwareTable::selectionChanged() { rows_->update(); }

QPoint HardwareTable::rowCenter(int row) const {
    const QRect r = rowRect(row);
    return r.center() - contentOffset().toPoint();
}

// Takes content coordinates, so scrolling needs no correction: y 95 is row 2.
void HardwareTable::tapped(QPointF at) {
    // Without this, y -5 would truncate to row 0 and select it.
    if (at.y() < 0) return;
    const int row = static_cast<int>(at.y()) / kRowHeight;
    // The content can extend below the last row; a tap there does nothing.
    if (row < browser_.numberOfRows(tag_)) browser_.didSelectRow(tag_, row);
}

}  // namespace nw::content::views
