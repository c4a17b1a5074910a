#include "app/controls/scroll/ScrollbarLayout.h"

#include <algorithm>

namespace nw::app {

double ScrollbarLayout::barPosition(double background, double contentOffset, double contentLength) {
    if (contentLength <= 0) return 0;
    return background * contentOffset / contentLength;
}

double ScrollbarLayout::barSize(double background, double frameLength, double contentLength) {
    // Nothing to scroll (no content, or less than the frame): the thumb fills the bar.
    if (contentLength <= 0) return background;
    return std::min(background, background * frameLength / contentLength);
}

ScrollbarLayout::Thumb ScrollbarLayout::layout(double p, double s, double background) const {
    const double m = minimumLength();
    if (s < m) {
        // Enlarged to its minimum, the thumb's position is scaled so that it
        // still reaches the far end.
        p = background - s > 0 ? (background - m) / (background - s) * p : 0;
        s = m;
    }
    Thumb t;
    t.position = p;
    t.size = s;
    const double stretch = (s - m) / 2;
    t.length = {firstEdge, stretch, centre, stretch, secondEdge};
    double at = p;
    for (std::size_t i = 0; i < 5; ++i) {
        t.start[i] = at;
        at += t.length[i];
    }
    return t;
}

double ScrollbarLayout::offsetForTouch(double t, double barOffset, double background, double contentLength,
                                       double frameLength) {
    if (background <= 0 || contentLength <= 0) return 0;
    const double offset = (t - barOffset) / background * contentLength;
    return std::clamp(offset, 0.0, std::max(0.0, contentLength - frameLength));
}

}  // namespace nw::app
