/*
 * Maps a touch's stored global points into a view's own coordinates; a null view gets them
 * unchanged.
 */
#include "app/controls/gestures/Touch.h"

#include <QWidget>

namespace nw::app {

QPointF Touch::locationIn(const QWidget* view) const {
    return view ? view->mapFromGlobal(globalLocation) : globalLocation;
}

QPointF Touch::previousLocationIn(const QWidget* view) const {
    return view ? view->mapFromGlobal(previousGlobalLocation) : previousGlobalLocation;
}

}  // namespace nw::app
