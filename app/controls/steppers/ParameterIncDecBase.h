// What both value steppers share: the LCD face, the integer value clamped to
// its range, the side thirds' tap step and accelerating hold on a repeating
// 0.1 s main-queue timer, the one-finger slide recogniser, the label text and
// the accessibility steps. The kinds add their own touch handling and tell
// their own target. Main thread only.
#pragma once

#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/controls/console/LcdPanel.h"
#include "app/shell/Accessibility.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::app {

class SlideGestureRecognizer;

class ParameterIncDecBase : public QWidget, public AccessibilityAdjustable {
public:
    ~ParameterIncDecBase() override;

    // Clamps; tells nobody.
    void setCurrentValue(std::int64_t value);
    // setCurrentValue, then the target, also when the clamped value did not change.
    void updateCurrentValueWithValue(std::int64_t value);
    // The text, or the value when none; also the control's spoken value.
    void updateWithText(const std::optional<QString>& text);

    std::int64_t currentValue() const { return current_; }
    std::int64_t minimumValue() const { return minimum_; }
    std::int64_t maximumValue() const { return maximum_; }
    void setMinimumValue(std::int64_t v) { minimum_ = v; }
    void setMaximumValue(std::int64_t v) { maximum_ = v; }

    void accessibilityIncrement() override;
    void accessibilityDecrement() override;
    int touchedAreaOfPoint(QPointF point) const;
    SlideGestureRecognizer* slideRecognizer() const { return slide_; }

protected:
    ParameterIncDecBase(const QRect& frame, QWidget* parent, int labelTag, int incrementTag, int decrementTag,
                        double tabletLabelInset, double phoneLabelInset);
    virtual void tellTarget() = 0;
    virtual void viewDidSlide() = 0;

    // A press on a side third: that side's image, count 1, ticks every 0.1 s.
    void beginRepeat(QPointF at);
    // count 0: the chain ends (lift, cancel, slide, move).
    void stopRepeat();
    // A step of `by` away from the touched side (down on the left third).
    void stepFromTouchedSide(std::int64_t by);
    // Lifted before the fourth tick: one step. Held into the fifth tick's
    // window (0.4 to 0.5 s) a press changes nothing at all.
    bool liftsAsTap() const;

    LcdPanel panel_;
    QPointF touchedPoint_;
    std::int64_t count_ = 0;
    SlideGestureRecognizer* slide_;

private:
    void changeValue();

    std::int64_t current_ = 0, minimum_ = 0, maximum_ = 127;
    std::shared_ptr<dispatch::Timer> repeat_;
};

}  // namespace nw::app
