/*
 * Turns peak values into a closed outline mirrored about the middle line, maps touches to
 * positions, and uses two flags to keep a show from starting during a dismissal.
 */
#include "audiolib/WaveformShape.h"

#include <algorithm>

namespace nw::audiolib {

std::vector<ShapePoint> waveformOutline(const std::vector<float>& peaks, double width, double height) {
    std::vector<ShapePoint> points;
    if (peaks.empty()) return points;
    const std::size_t n = peaks.size();
    const double s = width / static_cast<double>(n);
    const double c = height / 2;
    points.reserve(2 * n + 3);
    points.push_back({0, c});
    for (std::size_t i = 0; i < n; ++i) points.push_back({s * static_cast<double>(i), c * (1 - peaks[i])});
    points.push_back({s * static_cast<double>(n - 1), c});
    // Tests before decrementing, since an unsigned index can't go below 0 to end the loop.
    for (std::size_t i = n; i-- > 0;) points.push_back({s * static_cast<double>(i), c * (1 + peaks[i])});
    points.push_back({0, c});
    return points;
}

double clampedPosition(double value) { return std::clamp(value, 0.0, 1.0); }

double touchPosition(double x, double width) {
    if (x <= 0 || width <= 0) return 0;
    return x / width;
}

ShowDismissSequence::Show ShowDismissSequence::requestShow() {
    if (shown_) return Show::Ignore;
    // Neither shown nor hidden means a dismissal is moving, and dismissalEnded() must run before a
    // retry can start.
    if (!hidden_) return Show::RetryLater;
    hidden_ = false;
    shown_ = true;
    return Show::Start;
}

bool ShowDismissSequence::requestDismiss() {
    if (!shown_) return false;
    shown_ = false;
    return true;
}

}  // namespace nw::audiolib
