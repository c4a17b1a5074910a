// Discrete taps: recognises when the required number of taps (each lifted
// within 10 points of where it went down, the next begun within 0.35 s) is
// complete. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/controls/gestures/GestureRecognizer.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }

    static constexpr double kAllowableMovement = 10.0;
    static constexpr double kTapInterval = 0.35;

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;
    void reset() override;

private:
    void fail();
    int tapsRequired_ = 1;
    int taps_ = 0;
    QPointF start_;
    std::shared_ptr<dispatch::Timer> nextTapTimer_;
};

// A two-tap recogniser on `view`, calling `tapped`.
TapGestureRecognizer* attachDoubleTap(QWidget* view, std::function<void()> tapped);

}  // namespace nw::app
