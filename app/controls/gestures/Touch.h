// One finger (or the mouse as one finger) as the recognisers see it. The
// dispatcher owns the record and updates it in place, so every recogniser that
// keeps it sees its current phase; locations are kept in global coordinates
// and read in whichever view asks. Main thread only.
#pragma once

#include <QPointF>

class QWidget;

namespace nw::app {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    QPointF globalLocation;
    QPointF previousGlobalLocation;

    QPointF locationIn(const QWidget* view) const;
    QPointF previousLocationIn(const QWidget* view) const;
    bool isFinished() const { return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled; }
};

}  // namespace nw::app
