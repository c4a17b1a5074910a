// The auto-scroll of the section strip (horizontal) and the part column
// (vertical) while a cell is dragged near their ends: which way to scroll,
// when the 0.1 s timer starts and stops, and each tick's new offset. The
// column scrolls on phones only. The owning view runs the timer on the main
// thread and calls these from it; this class holds no timer itself.
#pragma once

#include "model/AppUtility.h"

#include <cstdint>

namespace nw::mainscreen::grid {

inline constexpr double kAutoScrollTickSeconds = 0.1;

enum class ScrollAxis { Horizontal, Vertical };  // the strip, the column

class AutoScroll {
public:
    enum class TimerChange { None, Start, Stop };

    struct Tick {
        double offset;    // the new offset on the scrolling axis
        bool stopTimer;   // the content reached an end
    };

    AutoScroll(ScrollAxis axis, model::DeviceClass device) : axis_(axis), device_(device) {}

    // A drag point on the scrolling axis, in the coordinates of the view's
    // frame, with the frame's origin and length on that axis. Start: begin
    // a repeating 0.1 s timer (the count restarts at 0); Stop: drop it.
    TimerChange updateWithPoint(double point, double frameOrigin, double frameLength);

    // One timer tick from the current offset on the axis.
    Tick onTimer(double offset, double contentLength, double frameLength);

    // The drag ended: no timer, direction 0.
    void stop();

    std::int64_t direction() const { return direction_; }
    std::int64_t count() const { return count_; }
    bool timerRunning() const { return timerRunning_; }

    // The step size of a tick at `count` (before the direction).
    double stepAtCount(std::int64_t count) const;

private:
    bool inactive() const { return axis_ == ScrollAxis::Vertical && device_ == model::DeviceClass::Tablet; }

    ScrollAxis axis_;
    model::DeviceClass device_;
    std::int64_t direction_ = 0;
    std::int64_t count_ = 0;
    bool timerRunning_ = false;
};

}  // namespace nw::mainscreen::grid
