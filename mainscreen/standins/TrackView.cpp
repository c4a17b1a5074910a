/*
 * Paints a fixed column of part cells, with no state of its own beyond the recorded calls; its
 * cells share partColour with the phrase grid.
 */
#include "mainscreen/standins/TrackView.h"

#include <QPainter>

#include "app/controls/views/ViewTags.h"

namespace nw::mainscreen::standin {

TrackView::TrackView(QWidget* parent) : RecordingView("TrackView", "", parent) { app::setViewTag(this, kTrackViewTag); }

void TrackView::update() { record("update"); }
void TrackView::stopTouchAndHold() { record("stopTouchAndHold"); }

void TrackView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 44, 52));
    const double pitch = height() / static_cast<double>(kStandinPartCount);
    for (std::int64_t part = 0; part < kStandinPartCount; ++part) {
        const QRectF cell(2, part * pitch + 1, width() - 4, pitch - 2);
        // The part index doubles as the colour index, so parts 0-7 use the first eight colours,
        // while the label counts from 1. Darkening keeps the near-white text readable.
        p.fillRect(cell, partColour(part).darker(160));
        p.setPen(QColor(230, 232, 236));
        p.drawText(cell, Qt::AlignCenter, QString("Part %1").arg(part + 1));
    }
    paintName(p, rect());
}

}  // namespace nw::mainscreen::standin
