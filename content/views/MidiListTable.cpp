/*
 * Draws a scrolling list whose rows are rebuilt from the owner's callbacks on each reload, so
 * those callbacks must be set before reloadData runs. The cells are placed by hand at row times
 * row height and kept in row order, which lets a row number serve as the index of its cell. A
 * release inside a cell runs its tapped callback, which leads through tapRow to selectRow and then
 * to the owner. The selection lives both as a row number in the table and as a flag in the cell,
 * and selectRow changes the two together.
 */
#include "content/views/MidiListTable.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "app/controls/knobs/CustomButton.h"
#include "app/shell/ViewHelpers.h"

namespace nw::content::views {

namespace {
// The selected row's background.
const QColor kSelectionColor = QColor::fromRgbF(0.0f, 0.43f, 0.96f);
}  // namespace

// Starts hidden with its timer stopped; each 80 ms tick moves one of twelve steps, so a full turn
// takes about 0.96 seconds.
ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    resize(20, 20);
    timer_->setInterval(80);
    QObject::connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        QWidget::update();
    });
    hide();
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    show();
    timer_->start();
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    timer_->stop();
    hide();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double outer = std::min(width(), height()) / 2.0, inner = outer * 0.45;
    for (int i = 0; i < 12; ++i) {
        // Angles run clockwise from the top, since y grows downward: spoke 0 points up and spoke 3
        // to the right.
        const double a = (i * 30.0) * M_PI / 180.0;
        // The spoke at the current step is the brightest; the others fade behind it.
        const int age = (step_ - i + 12) % 12;
        QColor spoke(Qt::white);
        // Age 0 gives full opacity and age 11 about 0.15, so the oldest spoke stays faintly
        // visible.
        spoke.setAlphaF(1.0 - age / 13.0);
        p.setPen(QPen(spoke, std::max(2.0, outer / 5.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::sin(a) * inner, -std::cos(a) * inner),
                   c + QPointF(std::sin(a) * outer, -std::cos(a) * outer));
    }
}

MidiListCell::MidiListCell(const std::string& identifier, QWidget* parent)
    : QWidget(parent), identifier_(identifier), text_(new QLabel(this)) {
    setObjectName(QString::fromStdString(identifier));
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    text_->setPalette(palette);
    // An identifier that matches neither kind leaves a plain text row whose button and indicator
    // pointers stay null.
    if (identifier == kButtonsIdentifier) {
        input_ = new app::CustomButton(this);
        output_ = new app::CustomButton(this);
    } else if (identifier == kSearchingIdentifier) {
        indicator_ = new ActivityIndicator(this);
    }
}

void MidiListCell::setSelected(bool selected) {
    selected_ = selected;
    QWidget::update();
}

void MidiListCell::paintEvent(QPaintEvent*) {
    if (!selected_) return;  // the alternating background fills the row
    QPainter p(this);
    p.fillRect(rect(), kSelectionColor);
}

// Accepting the press makes this cell the mouse grabber, so the release arrives here even when the
// pointer has left the row.
void MidiListCell::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MidiListCell::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (rect().contains(event->position().toPoint()) && tapped) tapped();
}

MidiListTable::MidiListTable(const QRect& frame, int rowHeight, QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), rowHeight_(rowHeight) {
    setGeometry(frame);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: black; width: 6px; }"
        "QScrollBar::handle:vertical { background: white; border-radius: 3px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    content_->setPalette(palette);
    content_->setAutoFillBackground(true);
    // The scroll area takes ownership of the content here, and the cells are children of the
    // content.
    setWidget(content_);
    content_->resize(frame.width(), 0);
}

void MidiListTable::reloadData() {
    // A reload may come from inside a row's own switch (its tap writes the
    // model, whose observer reloads): the old rows go once that returns.
    for (MidiListCell* cell : cells_) {
        // Hidden at once because deletion waits for the event loop; until then the old row would
        // overlap its replacement.
        cell->hide();
        cell->tapped = nullptr;
        cell->deleteLater();
    }
    cells_.clear();
    selected_.reset();
    // An unset callback or a negative answer counts as an empty table.
    const std::int64_t rows = numberOfRows ? std::max<std::int64_t>(0, numberOfRows()) : 0;
    // The table's own width: the viewport is laid out only once it is shown.
    const int width = this->width();
    content_->resize(width, static_cast<int>(rows) * rowHeight_);
    for (std::int64_t row = 0; row < rows; ++row) {
        auto* cell = new MidiListCell(identifierForRow ? identifierForRow(row) : MidiListCell::kTextIdentifier,
                                      content_);
        cell->setGeometry(0, static_cast<int>(row) * rowHeight_, width, rowHeight_);
        app::setAlternatingCellBackground(cell, static_cast<int>(row));
        if (configureCell) configureCell(*cell, row);
        // Assigned after configureCell, so a tapped callback set there would be replaced.
        cell->tapped = [this, row] { tapRow(row); };
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        cell->show();
        cells_.push_back(cell);
    }
}

void MidiListTable::selectRow(std::int64_t row) {
    if (row < 0 || row >= rowCount()) return;
    // The old cell is cleared before the new one is set, so selecting the same row again leaves it
    // selected.
    if (selected_ && *selected_ < rowCount()) cells_[static_cast<std::size_t>(*selected_)]->setSelected(false);
    selected_ = row;
    cells_[static_cast<std::size_t>(row)]->setSelected(true);
}

MidiListCell* MidiListTable::cellForRow(std::int64_t row) const {
    return row >= 0 && row < rowCount() ? cells_[static_cast<std::size_t>(row)] : nullptr;
}

// Mapping into content_ already accounts for scrolling: with rows 44 high, a y of 100 gives row 2.
// The widget must lie inside content_, as mapTo requires.
std::optional<std::int64_t> MidiListTable::rowAtPoint(const QWidget* widget, QPoint point) const {
    if (!widget) return std::nullopt;
    const QPoint at = widget->mapTo(content_, point);
    // Negative y is rejected before the division, because -10 / 44 truncates to 0 and would pass
    // for the first row.
    if (at.x() < 0 || at.x() >= content_->width() || at.y() < 0) return std::nullopt;
    const std::int64_t row = at.y() / rowHeight_;
    if (row >= rowCount()) return std::nullopt;
    return row;
}

// Disallowing selection blocks taps only; selectRow still works from code.
void MidiListTable::tapRow(std::int64_t row) {
    if (!allowsSelection_ || row < 0 || row >= rowCount()) return;
    selectRow(row);
    if (didSelectRow) didSelectRow(row);
}

}  // namespace nw::content::views
