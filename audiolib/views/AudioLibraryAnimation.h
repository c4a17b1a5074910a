// Timed movements of the library's views on the injectable clock: a step
// called with the elapsed fraction (0 ... 1) about 60 times a second on the
// main queue, then the completion. Touches stay allowed meanwhile.
// Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "audiolib/WaveformShape.h"

namespace nw::audiolib {

// With `seconds` 0 the step runs once with 1 and the completion follows at
// once. The movement stops (without its completion) when `owner` goes away.
void animateView(QWidget* owner, double seconds, std::function<void(double)> step, std::function<void()> completion);

// Asks `sequence` for a show. While a dismissal still moves, `again` is
// called after `retrySeconds` (unless `owner` has gone by then). True when
// the show starts now.
bool startShowOrRetry(QWidget* owner, ShowDismissSequence& sequence, double retrySeconds, std::function<void()> again);

}  // namespace nw::audiolib
