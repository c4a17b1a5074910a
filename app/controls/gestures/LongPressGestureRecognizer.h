// Touch and hold: begins once a finger has stayed within 10 points of where it
// went down for 0.5 s (main-queue timer on the injectable clock), then reports
// changed on each move and ended on the lift. Once begun it holds its touch:
// the other recognisers on it (an enclosing scroll view's pan among them)
// fail, so a held item can be dragged across a scrolling view. Main thread
// only.
#pragma once

#include <memory>

#include "app/controls/gestures/GestureRecognizer.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    static constexpr double kMinimumPressDuration = 0.5;
    static constexpr double kAllowableMovement = 10.0;

    bool canPrevent(const GestureRecognizer& other) const override;

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;
    void reset() override;

private:
    void stopTimer();
    bool recognising() const { return state() == GestureState::Began || state() == GestureState::Changed; }
    QPointF start_;
    std::shared_ptr<dispatch::Timer> timer_;
};

}  // namespace nw::app
