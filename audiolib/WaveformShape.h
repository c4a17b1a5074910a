// The waveform strip's plain rules, apart from its widget: the closed shape
// drawn from a track's peak values, the position's clamping and the touch
// position, and the show and dismiss sequencing that the strip and the busy
// overlay share. Main thread only.
#pragma once

#include <vector>

namespace nw::audiolib {

struct ShapePoint {
    double x = 0;
    double y = 0;
};

// The closed outline of peaks v[0..n-1] in a view of `width` x `height`:
// from (0, c) along the upper edge (s*i, c*(1-v[i])), down to (s*(n-1), c),
// back along the mirrored lower edge (s*i, c*(1+v[i])) and to (0, c), with
// s = width / n and c = height / 2. The last value sits one step short of
// the right edge. Empty for no peaks.
std::vector<ShapePoint> waveformOutline(const std::vector<float>& peaks, double width, double height);

// The stored position: the value clamped to 0 ... 1.
double clampedPosition(double value);
// The position a finger at `x` chooses in a view `width` wide: 0 when x is 0
// or less, else x / width (not clamped above; the owner clamps it).
double touchPosition(double x, double width);

// Show and dismiss of a view that slides or grows in and out over a while.
// `shown` turns when a show or a dismissal starts; `hidden` when the
// movement ends (a dismissal's end hides the view).
class ShowDismissSequence {
public:
    enum class Show { Ignore, RetryLater, Start };

    // A show: ignored while shown, tried again later while a dismissal is
    // still moving (the view is not yet hidden), else started (the view is
    // unhidden and counts as shown).
    Show requestShow();
    // A dismissal: false (ignored) while not shown, else the view counts as
    // no longer shown; it stays unhidden until dismissalEnded().
    bool requestDismiss();
    void dismissalEnded() { hidden_ = true; }

    bool shown() const { return shown_; }
    bool hidden() const { return hidden_; }

private:
    bool shown_ = false;
    bool hidden_ = true;
};

}  // namespace nw::audiolib
