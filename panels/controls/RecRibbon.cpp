/*
 * Turns the pointer's height in one of two side-by-side lanes into a stored value and paints both
 * values back. A press picks the lane and keeps it in held_; later moves go to that lane wherever
 * the pointer wanders, until a release or cancelTouch clears it. The callbacks carry only the
 * lane, so a value is stored before onMove_ runs and the owner can read it from the getters.
 */
#include "panels/controls/RecRibbon.h"

#include <QMouseEvent>
#include <QPainter>

#include "panels/controls/PanelArt.h"
#include "panels/logic/PitchBend.h"
#include "panels/logic/ValueScale.h"

namespace nw::panels {

namespace {

constexpr ValueScale kBendScale{0, kPitchBendMaximum};
constexpr ValueScale kModulationScale{0, 127};

// Top of a lane is the maximum.
double positionOfY(double y, const QRect& lane) {
    // A y beyond the lane gives a result outside 0..1, which valueOfPosition clamps later; a lane
    // without height gives 0 instead of a division by zero.
    return lane.height() <= 0 ? 0 : 1.0 - (y - lane.top()) / static_cast<double>(lane.height());
}

}  // namespace

RecRibbon::RecRibbon(const QRect& frame, QWidget* parent) : QWidget(parent), pitchBend_(kPitchBendCentre) {
    setGeometry(frame);
}

QRect RecRibbon::laneRect(Lane lane) const {
    const int half = width() / 2;
    // A width of 100 gives columns 0..47 and 52..99, with a gap of four between them.
    return lane == Lane::PitchBend ? QRect(0, 0, half - 2, height()) : QRect(half + 2, 0, width() - half - 2, height());
}

void RecRibbon::setPitchBend(std::int32_t value) {
    pitchBend_ = static_cast<std::int32_t>(kBendScale.clamp(value));
    QWidget::update();
}

void RecRibbon::setModulation(std::uint8_t value) {
    modulation_ = static_cast<std::uint8_t>(kModulationScale.clamp(value));
    QWidget::update();
}

// In a lane 100 high, y 25 is position 0.75 and a pitch bend of 12287; y 50 gives 8191.5, which
// rounds to the centre, 8192.
void RecRibbon::moveTo(Lane lane, double y) {
    const double p = positionOfY(y, laneRect(lane));
    if (lane == Lane::PitchBend)
        setPitchBend(static_cast<std::int32_t>(kBendScale.valueOfPosition(p)));
    else
        setModulation(static_cast<std::uint8_t>(kModulationScale.valueOfPosition(p)));
    if (onMove_) onMove_(lane);
}

void RecRibbon::mousePressEvent(QMouseEvent* event) {
    // A press in the gap between the lanes counts as modulation.
    const Lane lane = laneRect(Lane::PitchBend).contains(event->position().toPoint()) ? Lane::PitchBend
                                                                                       : Lane::Modulation;
    // Set before onTouch_, so holding() is already true inside the callback.
    held_ = lane;
    if (onTouch_) onTouch_(lane);
    moveTo(lane, event->position().y());
}

void RecRibbon::mouseMoveEvent(QMouseEvent* event) {
    if (held_) moveTo(*held_, event->position().y());
}

void RecRibbon::mouseReleaseEvent(QMouseEvent*) {
    if (!held_) return;
    const Lane lane = *held_;
    // Cleared before the callbacks run, so they see holding() as false; the copy in lane still
    // names what was held.
    held_.reset();
    if (lane == Lane::PitchBend) {
        setPitchBend(kPitchBendCentre);
        // The spring back is reported as a move, ahead of the release.
        if (onMove_) onMove_(lane);
    }
    if (onRelease_) onRelease_(lane);
}

// Unlike a mouse release, this does not report the return to the centre through onMove_;
// onRelease_ still runs.
void RecRibbon::cancelTouch() {
    if (!held_) return;
    const Lane lane = *held_;
    held_.reset();
    if (lane == Lane::PitchBend) setPitchBend(kPitchBendCentre);
    if (onRelease_) onRelease_(lane);
}

void RecRibbon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (Lane lane : {Lane::PitchBend, Lane::Modulation}) {
        const QRect r = laneRect(lane);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x16, 0x18, 0x1e));
        p.drawRoundedRect(r, 6, 6);
        const double pos = lane == Lane::PitchBend ? kBendScale.positionOfValue(pitchBend_)
                                                   : kModulationScale.positionOfValue(modulation_);
        const double y = r.top() + (1.0 - pos) * r.height();
        if (lane == Lane::Modulation) {
            p.setBrush(QColor(0x2a, 0x7d, 0xe0, 0x90));
            p.drawRoundedRect(QRectF(r.left(), y, r.width(), r.bottom() - y), 6, 6);
        } else {
            p.setPen(QPen(QColor(0x50, 0x58, 0x68), 1));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        }
        // The centre line above leaves a pen set, which would outline the marker.
        p.setPen(Qt::NoPen);
        p.setBrush(kLaneChord);
        p.drawRoundedRect(QRectF(r.left() + 4, y - 6, r.width() - 8, 12), 4, 4);
        p.setPen(kPanelCaption);
        p.drawText(QRect(r.left(), r.bottom() - 24, r.width(), 22), Qt::AlignCenter,
                   lane == Lane::PitchBend ? QStringLiteral("PB") : QStringLiteral("MOD"));
    }
}

}  // namespace nw::panels
