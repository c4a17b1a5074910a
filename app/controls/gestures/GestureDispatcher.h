// The one input dispatcher: an application event filter that turns Qt's touch
// points, and a held mouse button as one touch, into Touch records and feeds
// them, in the order they began, to the recognisers of the touched view and
// of every view that contains it (deepest first). It also settles prevention:
// a recogniser that begins or recognises fails or cancels the others on its
// touches that it may block. It never consumes an event, so the widgets
// themselves (buttons, fields) still get their input. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "app/controls/gestures/GestureRecognizer.h"

class QWidget;

namespace nw::app {

class GestureDispatcher : public QObject {
public:
    // Created on first use and installed on the application.
    static GestureDispatcher& shared();

    void add(GestureRecognizer* recognizer);
    void remove(GestureRecognizer* recognizer);

    // Input in global coordinates, for the event filter and for tests that
    // want to drive several fingers without a window. `hit` is the deepest
    // view under the touch.
    void touchBegan(int id, QPointF global, QWidget* hit);
    void touchMoved(int id, QPointF global);
    void touchEnded(int id, QPointF global, bool cancelled);

    // Called by a recogniser as it begins or recognises.
    void settlePrevention(GestureRecognizer& winner);
    // Called by a recogniser being switched off.
    void forget(GestureRecognizer& recognizer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GestureDispatcher();
    struct Active {
        std::shared_ptr<Touch> touch;
        std::vector<QPointer<GestureRecognizer>> recognizers;
    };
    Active* find(int id);
    void finishEvent();
    bool firstSight(int type, qint64 timestamp, QPointF global);

    std::vector<Active> active_;  // in begin order
    std::set<GestureRecognizer*> known_;
    std::tuple<int, qint64, double, double> lastSeen_{-1, -1, 0, 0};
    static constexpr int kMouseTouchId = -1;
};

}  // namespace nw::app
