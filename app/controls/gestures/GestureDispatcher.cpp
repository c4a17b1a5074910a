/*
 * Turns the application's mouse and touch events into touches and delivers them to the gesture
 * recognisers on the views beneath. An application-wide event filter feeds touchBegan, touchMoved
 * and touchEnded. The recognisers for a touch are picked once, as it begins, and kept in its
 * active_ entry, so later moves need no new hit test. A delivery may prevent, switch off or remove
 * recognisers, so the loops walk copies and look up the live entry before each call. After each
 * touch step, finishEvent resets the recognisers that are done. The filter consumes no event, so
 * widgets still receive their own.
 */
#include "app/controls/gestures/GestureDispatcher.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace nw::app {

namespace {

// childAt gives null where no child lies under the point, and the widget itself is then the hit. A
// null widget stays null.
QWidget* deepestAt(QWidget* in, QPointF local) {
    if (!in) return nullptr;
    QWidget* child = in->childAt(local.toPoint());
    return child ? child : in;
}

// Null when no top-level widget owns the window; a mouse press there begins no touch.
QWidget* widgetOfWindow(QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) return top;
    }
    return nullptr;
}

}  // namespace

GestureDispatcher& GestureDispatcher::shared() {
    static GestureDispatcher* dispatcher = new GestureDispatcher();  // lives for the process
    return *dispatcher;
}

// The filter is installed here and nowhere else, so the application object must exist before
// shared() is first called.
GestureDispatcher::GestureDispatcher() {
    if (qApp) qApp->installEventFilter(this);
}

void GestureDispatcher::add(GestureRecognizer* recognizer) { known_.insert(recognizer); }

// Takes the recogniser out of the register and out of each touch under way, so no later step can
// reach it.
void GestureDispatcher::remove(GestureRecognizer* recognizer) {
    known_.erase(recognizer);
    for (auto& a : active_) {
        a.recognizers.erase(std::remove(a.recognizers.begin(), a.recognizers.end(), recognizer), a.recognizers.end());
    }
}

// Unlike remove, this keeps the recogniser registered: it loses the current touches but can take
// part in the next one.
void GestureDispatcher::forget(GestureRecognizer& recognizer) {
    for (auto& a : active_) {
        a.recognizers.erase(std::remove(a.recognizers.begin(), a.recognizers.end(), &recognizer),
                            a.recognizers.end());
    }
}

// The pointer leads into the active_ vector, so adding or erasing a touch invalidates it. Callers
// look it up again after each delivery.
GestureDispatcher::Active* GestureDispatcher::find(int id) {
    for (auto& a : active_) {
        if (a.touch->id == id) return &a;
    }
    return nullptr;
}

// A second begin for an id that is already down is ignored, so one finger cannot have two entries.
void GestureDispatcher::touchBegan(int id, QPointF global, QWidget* hit) {
    if (find(id)) return;
    Active a;
    a.touch = std::make_shared<Touch>();
    a.touch->id = id;
    a.touch->phase = TouchPhase::Began;
    a.touch->globalLocation = a.touch->previousGlobalLocation = global;
    // Deepest view first, as the platform hands touches to a view's own
    // recognisers before those of the views around it.
    for (QWidget* w = hit; w; w = w->parentWidget()) {
        for (QObject* child : w->children()) {
            auto* r = dynamic_cast<GestureRecognizer*>(child);
            if (!r || !known_.count(r) || r->view() != w || !r->isActive()) continue;
            // A recogniser in another state has finished its gesture and waits for its reset, so
            // it gets no new touch.
            if (r->state() != GestureState::Possible && r->state() != GestureState::Began &&
                r->state() != GestureState::Changed)
                continue;
            // The delegate is asked last, only about recognisers that could take the touch.
            // Without a delegate the touch is accepted.
            if (r->delegate() && !r->delegate()->shouldReceiveTouch(*r, *a.touch)) continue;
            a.recognizers.emplace_back(r);
        }
    }
    // The entry must be in the list before the first delivery, because the loop below and
    // settlePrevention both find the recognisers through active_.
    active_.push_back(a);
    const TouchList list{a.touch};
    // A copy: prevention may take recognisers off the list while it is walked.
    const auto recognizers = a.recognizers;
    for (const auto& r : recognizers) {
        Active* now = find(id);
        if (r && now && std::find(now->recognizers.begin(), now->recognizers.end(), r) != now->recognizers.end())
            r->deliverBegan(list);
    }
    finishEvent();
}

// A move for an id that never began, or has already ended, is dropped. The old location is saved
// before the new one overwrites it.
void GestureDispatcher::touchMoved(int id, QPointF global) {
    Active* a = find(id);
    if (!a) return;
    a->touch->previousGlobalLocation = a->touch->globalLocation;
    a->touch->globalLocation = global;
    // An unchanged position is still delivered, but marked Stationary.
    a->touch->phase = global == a->touch->previousGlobalLocation ? TouchPhase::Stationary : TouchPhase::Moved;
    const TouchList list{a->touch};
    const auto recognizers = a->recognizers;
    for (const auto& r : recognizers) {
        Active* now = find(id);
        if (r && now && std::find(now->recognizers.begin(), now->recognizers.end(), r) != now->recognizers.end())
            r->deliverMoved(list);
    }
    finishEvent();
}

void GestureDispatcher::touchEnded(int id, QPointF global, bool cancelled) {
    Active* a = find(id);
    if (!a) return;
    a->touch->previousGlobalLocation = a->touch->globalLocation;
    a->touch->globalLocation = global;
    a->touch->phase = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
    const TouchList list{a->touch};
    // A copy, walked against the live list: a recogniser switched off by an
    // earlier one's action (a reset) gets no end of this touch.
    const auto recognizers = a->recognizers;
    for (const auto& r : recognizers) {
        Active* now = find(id);
        if (!r || !now || std::find(now->recognizers.begin(), now->recognizers.end(), r) == now->recognizers.end())
            continue;
        if (cancelled)
            r->deliverCancelled(list);
        else
            r->deliverEnded(list);
    }
    // The touch leaves the list only after its recognisers have heard the end. It is looked up
    // afresh because their actions may have changed active_, and the pointer difference gives its
    // index.
    if (Active* done = find(id)) active_.erase(active_.begin() + (done - active_.data()));
    finishEvent();
}

// Lets a winning recogniser shut out the others that share a touch with it. Both sides must agree:
// the winner can prevent the other, and the other can be prevented by it.
void GestureDispatcher::settlePrevention(GestureRecognizer& winner) {
    std::vector<QPointer<GestureRecognizer>> losers;
    for (auto& a : active_) {
        if (std::find(a.recognizers.begin(), a.recognizers.end(), &winner) == a.recognizers.end()) continue;
        for (const auto& other : a.recognizers) {
            if (!other || other == &winner) continue;
            if (winner.canPrevent(*other) && other->canBePreventedBy(winner)) losers.push_back(other);
        }
    }
    // A second pass, because forget erases from the very lists walked above. Each loser is dropped
    // from its touches before it is told, and one deleted meanwhile is skipped.
    for (const auto& loser : losers) {
        if (!loser) continue;
        forget(*loser);
        loser->preventByOther();
    }
}

// A reset may unregister other recognisers, so a copy is walked and each pointer is checked
// against known_ before it is used.
void GestureDispatcher::finishEvent() {
    const std::vector<GestureRecognizer*> all(known_.begin(), known_.end());
    for (GestureRecognizer* r : all) {
        if (known_.count(r)) r->resetIfFinished();
    }
}

// Only the last event is remembered. A press passed from the window to a widget repeats type, time
// and position and is refused; a release at the same spot differs in type and counts.
bool GestureDispatcher::firstSight(int type, qint64 timestamp, QPointF global) {
    const auto key = std::make_tuple(type, timestamp, global.x(), global.y());
    if (key == lastSeen_) return false;
    lastSeen_ = key;
    return true;
}

bool GestureDispatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Mouse events made from touches would count each finger twice.
        if (me->device() && me->device()->type() == QInputDevice::DeviceType::TouchScreen) break;
        // A move event carries no button of its own, so it is let through here and the held
        // buttons are checked further down.
        if (me->button() != Qt::LeftButton && event->type() != QEvent::MouseMove) break;
        // The same event reaches the window and then each widget it passes
        // through: only its first sight counts.
        if (!firstSight(static_cast<int>(event->type()), static_cast<qint64>(me->timestamp()), me->globalPosition()))
            break;
        if (event->type() == QEvent::MouseButtonPress) {
            QWidget* hit = nullptr;
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                // The position is relative to the object being watched, so the hit test starts
                // from that same widget or window.
                hit = deepestAt(w, me->position());
            } else if (auto* window = qobject_cast<QWindow*>(watched)) {
                hit = deepestAt(widgetOfWindow(window), me->position());
            }
            if (hit) touchBegan(kMouseTouchId, me->globalPosition(), hit);
        } else if (event->type() == QEvent::MouseMove) {
            if (me->buttons() & Qt::LeftButton) touchMoved(kMouseTouchId, me->globalPosition());
        } else {
            touchEnded(kMouseTouchId, me->globalPosition(), false);
        }
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        // Touches enter through the window once; the widget-level copies that
        // follow are left alone.
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window) break;
        auto* te = static_cast<QTouchEvent*>(event);
        if (event->type() == QEvent::TouchCancel) {
            // The system took the touches away (a cancel may list no points):
            // every finger still down ends cancelled.
            std::vector<std::pair<int, QPointF>> fingers;
            // The fingers are copied out first, because touchEnded erases from active_. The
            // mouse's touch is left alone, and each finger ends at its last known place.
            for (const auto& a : active_) {
                if (a.touch->id != kMouseTouchId) fingers.emplace_back(a.touch->id, a.touch->globalLocation);
            }
            for (const auto& [id, at] : fingers) touchEnded(id, at, true);
            break;
        }
        // One event can carry several fingers in different states, so each point is handled by its
        // own id.
        for (const QEventPoint& p : te->points()) {
            switch (p.state()) {
            case QEventPoint::Pressed:
                touchBegan(p.id(), p.globalPosition(), deepestAt(widgetOfWindow(window), p.position()));
                break;
            case QEventPoint::Updated:  // stationary fingers report no move
                touchMoved(p.id(), p.globalPosition());
                break;
            case QEventPoint::Released:
                touchEnded(p.id(), p.globalPosition(), false);
                break;
            default:
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace nw::app
