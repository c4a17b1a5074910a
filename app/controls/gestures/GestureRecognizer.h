// The recogniser base: a state machine fed touches by the GestureDispatcher,
// reporting every state change to its target action. Kinds override the four
// touch hooks and move the state with setState. A recogniser belongs to one
// view (attach), is a QObject child of it and dies with it. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/controls/gestures/Touch.h"

namespace nw::app {

class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Optional: filters the touches a recogniser sees.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) = 0;
};

using TouchList = std::vector<std::shared_ptr<Touch>>;

class GestureRecognizer : public QObject {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    ~GestureRecognizer() override;

    // Puts the recogniser on `view` (which becomes its parent) and registers it
    // with the dispatcher.
    void attach(QWidget* view);
    QWidget* view() const { return view_; }

    void setAction(Action action) { action_ = std::move(action); }
    GestureState state() const { return state_; }

    // Switching off cancels a recognition in progress (a began or changed
    // recogniser reports cancelled) and drops its touches.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    void setDelegate(GestureRecognizerDelegate* delegate) { delegate_ = delegate; }
    GestureRecognizerDelegate* delegate() const { return delegate_; }

    // Prevention: when this recogniser begins (or recognises) it fails or
    // cancels every other recogniser on the same touches that it canPrevent
    // and that canBePreventedBy it. A plain recogniser blocks nobody and can
    // be blocked by anybody.
    virtual bool canPrevent(const GestureRecognizer& other) const;
    virtual bool canBePreventedBy(const GestureRecognizer& other) const;

    // The location of the first touch seen (or of the touch now ending) in `in`.
    QPointF locationIn(const QWidget* in) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // ---- The dispatcher's side ----
    void deliverBegan(const TouchList& touches);
    void deliverMoved(const TouchList& touches);
    void deliverEnded(const TouchList& touches);
    void deliverCancelled(const TouchList& touches);
    // Back to possible once a recognition is over and no touch is left.
    void resetIfFinished();
    // Ends a recognition by force (prevention): possible → failed, began or
    // changed → cancelled.
    void preventByOther();
    bool isActive() const { return state_ != GestureState::Failed && enabled_; }
    const TouchList& trackedTouches() const { return touches_; }

protected:
    virtual void touchesBegan(const TouchList& touches) = 0;
    virtual void touchesMoved(const TouchList& touches) = 0;
    virtual void touchesEnded(const TouchList& touches) = 0;
    virtual void touchesCancelled(const TouchList& touches) = 0;
    // Called as the recogniser goes back to possible; kinds clear their state.
    virtual void reset() {}

    // Records the state and sends the action (failed and possible are silent).
    void setState(GestureState state);

private:
    void removeFinishedTouches(const TouchList& touches);

    Action action_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    GestureRecognizerDelegate* delegate_ = nullptr;
    QPointer<QWidget> view_;
    TouchList touches_;
    QPointF lastGlobal_;
};

}  // namespace nw::app
