#include "audiolib/views/AudioLibraryAnimation.h"

#include <algorithm>
#include <memory>

#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

void animateView(QWidget* owner, double seconds, std::function<void(double)> step, std::function<void()> completion) {
    if (seconds <= 0) {
        step(1);
        if (completion) completion();
        return;
    }
    const double start = platform::clock().now();
    QPointer<QWidget> guard = owner;
    step(0);
    dispatch::scheduleTimer(dispatch::mainQueue(), 1.0 / 60, true,
                            [guard, start, seconds, step = std::move(step),
                             completion = std::move(completion)](dispatch::Timer& timer) {
                                if (!guard) return timer.cancel();
                                const double t = std::min(1.0, (platform::clock().now() - start) / seconds);
                                step(t);
                                if (t < 1) return;
                                timer.cancel();
                                if (completion) completion();
                            });
}

bool startShowOrRetry(QWidget* owner, ShowDismissSequence& sequence, double retrySeconds, std::function<void()> again) {
    switch (sequence.requestShow()) {
    case ShowDismissSequence::Show::Start:
        return true;
    case ShowDismissSequence::Show::RetryLater: {
        QPointer<QWidget> guard = owner;
        dispatch::mainQueue()->after(retrySeconds, [guard, again = std::move(again)] {
            if (guard) again();
        });
        return false;
    }
    case ShowDismissSequence::Show::Ignore:
        break;
    }
    return false;
}

}  // namespace nw::audiolib
