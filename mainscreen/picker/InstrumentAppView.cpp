/*
 * Keeps a list of hosted units and one marked index, paints them as a grid of cells and turns
 * clicks into writes on the part. show() fetches the list and leaves the marking to the next turn
 * of the event loop; a click sets the mark and writes the unit at once. Painting and hit testing
 * both take their rectangles from cellRect(), gridRect() and doneButtonRect(), so a layout change
 * there moves both.
 */
#include "mainscreen/picker/InstrumentAppView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "model/AppUtility.h"

namespace nw::mainscreen::picker {
namespace {

// The tablet's layout: a grid at (13, 90) 964 x 614 on the panel at (20, 28),
// an inset of 30, 5 columns 50 apart, rows of 154 points 40 apart.
constexpr int kPanelX = 20, kPanelY = 28;
constexpr int kGridX = 13, kGridY = 90, kGridW = 964, kGridH = 614;
constexpr int kInset = 30, kColumns = 5, kSpacing = 50, kItemH = 154, kLineSpacing = 40;
constexpr int kIcon = 76, kBorder = 4;

}  // namespace

InstrumentAppView::InstrumentAppView(QWidget* parent, TrackSource track, UnitSource units)
    : QWidget(parent), track_(std::move(track)), units_(std::move(units)) {
    if (!track_) track_ = [] { return model::currentTrackModel(); };
    if (!units_) units_ = [] { return sequencer::arrayOfRemoteInstruement(); };
    setAccessibleName("Instrument App");
    resize(1024, 768);
    // A child that was hidden explicitly stays hidden when its parent is shown.
    QWidget::hide();
}

void InstrumentAppView::show() {
    if (parentWidget() != nullptr) setGeometry(parentWidget()->rect());
    QWidget::show();
    raise();
    setInstrumentNodes(units_());
    // With this widget as the timer's context, the call is dropped if the widget is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { updateSelectionOfCollectionView(); });
}

void InstrumentAppView::hide() { QWidget::hide(); }

void InstrumentAppView::setInstrumentNodes(RemoteUnits nodes) {
    instrumentNodes_ = std::move(nodes);
    // After item 4 of 5, a list of 3 would leave the index past its end; one still in range stays
    // until it is marked anew.
    if (selected_ >= numberOfItems()) selected_ = -1;
    update();
}

void InstrumentAppView::updateSelectionOfCollectionView() {
    selected_ = markedUnitIndex(instrumentNodes_, track_());
    update();
}

void InstrumentAppView::didSelectItem(int n) {
    if (n < 0 || n >= numberOfItems()) return;
    // The mark goes to the tapped cell itself, without a search, so of two equal units the earlier
    // one can be marked until the next show().
    selected_ = n;
    writeUnitIntoPart(instrumentNodes_, n, track_());
    update();
}

QRect InstrumentAppView::gridRect() const { return {kPanelX + kGridX, kPanelY + kGridY, kGridW, kGridH}; }

QRect InstrumentAppView::doneButtonRect() const { return {kPanelX + 823, kPanelY + 7, 130, 60}; }

QRect InstrumentAppView::cellRect(int n) const {
    // (964 - 60 - 200) / 5 = 140.8. Kept as a double so that the offset is cut once per column:
    // column 4 starts 763 points in, where a width cut to 140 first would give 760.
    const double itemW = (kGridW - 2 * kInset - kSpacing * (kColumns - 1)) / double(kColumns);
    const int col = n % kColumns, row = n / kColumns;
    const QRect g = gridRect();
    return QRect(g.x() + kInset + int(col * (itemW + kSpacing)), g.y() + kInset + row * (kItemH + kLineSpacing),
                 int(itemW), kItemH);
}

void InstrumentAppView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 128));
    p.fillRect(QRect(kPanelX, kPanelY, 984, 712), QColor(40, 40, 44));
    p.setPen(Qt::white);
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(46);
    p.setFont(title);
    p.drawText(QRect(kPanelX + 20, kPanelY + 10, 700, 70), Qt::AlignLeft | Qt::AlignVCenter, "INSTRUMENT APP");
    QFont small = font();
    small.setPixelSize(14);
    p.setFont(small);
    p.drawRoundedRect(doneButtonRect(), 8, 8);
    p.drawText(doneButtonRect(), Qt::AlignCenter, "Done");
    p.setClipRect(gridRect());
    for (int n = 0; n < numberOfItems(); ++n) {
        const auto& unit = *instrumentNodes_[static_cast<std::size_t>(n)];
        const QRect cell = cellRect(n);
        const QRect icon(cell.center().x() - kIcon / 2, cell.y(), kIcon, kIcon);
        p.fillRect(icon, QColor(90, 90, 100));  // LV2 units carry no icon
        if (n == selected_) {
            p.setPen(QPen(Qt::white, kBorder));
            p.drawRoundedRect(icon.adjusted(-2 * kBorder, -2 * kBorder, 2 * kBorder, 2 * kBorder), 10, 10);
        }
        p.setPen(Qt::white);
        const QRect name(cell.x(), icon.bottom() + 8, cell.width(), 36);
        p.drawText(name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(unit._name));
        p.drawText(QRect(cell.x(), name.bottom(), cell.width(), 20), Qt::AlignHCenter,
                   unitKindText(unit._desc.componentType));
    }
}

void InstrumentAppView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (doneButtonRect().contains(pos)) {
        doneButtonDidTap();
        return;
    }
    // A cell counts only inside the grid, the same limit that the clip puts on painting.
    for (int n = 0; n < numberOfItems(); ++n)
        if (cellRect(n).contains(pos) && gridRect().contains(pos)) {
            didSelectItem(n);
            return;
        }
}

}  // namespace nw::mainscreen::picker
