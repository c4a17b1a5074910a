/*
 * Keeps the look and the selection of a row of segments and draws them from that state. Setters
 * store a value and call update(), so painting happens later, in paintEvent. Painting and hit
 * testing both take their geometry from segmentRect, which keeps a click in step with what is
 * drawn. A click goes through segmentAt to setSelectedSegmentIndex and then to the action.
 */
#include "app/shell/SegmentedControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace nw::app {

SegmentedControl::SegmentedControl(std::vector<std::string> items, QWidget* parent)
    : QWidget(parent), items_(std::move(items)) {
    if (!items_.empty()) selected_ = 0;
}

const std::string& SegmentedControl::titleForSegmentAtIndex(int index) const {
    // The result is a reference, so the out-of-range case needs an empty string that outlives the
    // call.
    static const std::string none;
    return index >= 0 && index < numberOfSegments() ? items_[static_cast<std::size_t>(index)] : none;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    update();
}

void SegmentedControl::setTintColor(const QColor& color) {
    tint_ = color;
    update();
}
void SegmentedControl::setSelectedSegmentTintColor(const QColor& color) {
    selectedTint_ = color;
    update();
}
QColor SegmentedControl::titleColor(State state) const {
    auto it = titleColors_.find(state);
    return it == titleColors_.end() ? QColor() : it->second;
}
void SegmentedControl::setTitleColor(const QColor& color, State state) {
    titleColors_[state] = color;
    update();
}
QImage SegmentedControl::backgroundImage(State state) const {
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? QImage() : it->second;
}
void SegmentedControl::setBackgroundImage(const QImage& image, State state) {
    backgrounds_[state] = image;
    update();
}
QImage SegmentedControl::dividerImage(State left, State right) const {
    auto it = dividers_.find({left, right});
    return it == dividers_.end() ? QImage() : it->second;
}
void SegmentedControl::setDividerImage(const QImage& image, State left, State right) {
    dividers_[{left, right}] = image;
    update();
}
void SegmentedControl::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}
void SegmentedControl::setBorderWidth(int width) {
    borderWidth_ = std::max(0, width);
    update();
}

QRect SegmentedControl::segmentRect(int index) const {
    const int n = std::max(1, numberOfSegments());
    // Both edges come from the same formula, so neighbours meet without gap or overlap and the
    // rounding is spread out: 100 pixels in 3 segments gives edges 0, 33, 66 and 100, hence widths
    // 33, 33 and 34.
    const int left = width() * index / n, right = width() * (index + 1) / n;
    return QRect(left, 0, right - left, height());
}

int SegmentedControl::segmentAt(int x) const {
    if (x < 0 || x >= width()) return kNoSegment;
    for (int i = 0; i < numberOfSegments(); ++i)
        if (segmentRect(i).contains(x, 0)) return i;
    return kNoSegment;
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < numberOfSegments(); ++i) {
        const QRect r = segmentRect(i);
        const State state = i == selected_ ? State::Selected : State::Normal;
        const QImage background = backgroundImage(state);
        if (!background.isNull()) {
            p.drawImage(r, background);
        } else if (state == State::Selected) {
            p.fillRect(r, selectedTint_);
        }
        QColor title = titleColor(state);
        if (!title.isValid()) title = state == State::Selected ? tint_ : QColor(Qt::black);
        p.setPen(title);
        p.drawText(r, Qt::AlignCenter, QString::fromStdString(items_[static_cast<std::size_t>(i)]));
        if (i > 0) {
            // The divider is chosen by the states on its two sides. With segment 1 of 3 selected,
            // the one before it is looked up as (Normal, Selected) and the one after it as
            // (Selected, Normal). It covers the first pixel column of the right-hand segment, so
            // it is drawn after that segment's background.
            const State leftState = i - 1 == selected_ ? State::Selected : State::Normal;
            const QImage divider = dividerImage(leftState, state);
            if (!divider.isNull()) p.drawImage(QRect(r.left(), 0, 1, height()), divider);
        }
    }
    if (borderWidth_ > 0) {
        p.setPen(QPen(borderColor_, borderWidth_));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so half its width would fall outside the widget; a width
        // of 3 moves the path in by 1.5.
        const double inset = borderWidth_ / 2.0;
        p.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    const int hit = segmentAt(static_cast<int>(event->position().x()));
    // A press on the segment already selected is no change, so the action stays silent.
    if (hit == kNoSegment || hit == selected_) return;
    // The selection moves first, so the action reads the new index from the control it is given.
    setSelectedSegmentIndex(hit);
    if (action_) action_(*this);
}

}  // namespace nw::app
