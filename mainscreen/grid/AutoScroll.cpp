/*
 * Turns a drag point into a scroll direction and each timer tick into a new offset.
 * updateWithPoint sets the direction and reports a timer change only when the running state flips,
 * and onTimer uses that direction with a step that grows with the tick count. Reaching an end
 * clears the running flag, so a later point in the edge zone starts the timer afresh.
 */
#include "mainscreen/grid/AutoScroll.h"

#include "mainscreen/grid/GridLayout.h"

namespace nw::mainscreen::grid {

AutoScroll::TimerChange AutoScroll::updateWithPoint(double point, double frameOrigin, double frameLength) {
    if (inactive()) return TimerChange::None;
    const double edge = gridGeometry(device_).autoScrollEdgeZone;
    const double d = point - frameOrigin;
    // With an edge of 40 and a length of 200, 39 gives -1, 40 to 160 give 0 and 161 gives 1.
    direction_ = d < edge ? -1 : d > frameLength - edge ? 1 : 0;
    if (direction_ == 0) {
        if (!timerRunning_) return TimerChange::None;
        timerRunning_ = false;
        return TimerChange::Stop;
    }
    if (timerRunning_) return TimerChange::None;
    timerRunning_ = true;
    count_ = 0;
    return TimerChange::Start;
}

double AutoScroll::stepAtCount(std::int64_t count) const {
    if (count < 6) return 10;
    if (count < 11) return 20;
    if (count < 21 || axis_ == ScrollAxis::Vertical) return 50;
    return 100;
}

AutoScroll::Tick AutoScroll::onTimer(double offset, double contentLength, double frameLength) {
    if (inactive()) return {offset, false};
    const double next = offset + static_cast<double>(direction_) * stepAtCount(count_);
    const double limit = contentLength - frameLength;
    ++count_;
    if (next < 0) {
        timerRunning_ = false;
        return {0, true};
    }
    if (next > limit) {
        timerRunning_ = false;
        return {limit, true};
    }
    return {next, false};
}

void AutoScroll::stop() {
    timerRunning_ = false;
    direction_ = 0;
}

}  // namespace nw::mainscreen::grid
