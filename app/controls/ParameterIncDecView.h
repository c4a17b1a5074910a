// The integer stepper on an LCD face: the left third steps down, the right
// third up (a tap one step, a hold repeating with acceleration on 0.1 s
// main-queue ticks), the middle third's double tap restores the default, and
// a finger sliding in any direction changes the value by the distance. The
// owner is told of every change through the target action and decides the
// shown text (updateWithText). Main thread only.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/controls/LcdPanel.h"
#include "app/controls/gestures/ScrollView.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::app {

class ScrollView;
class SlideGestureRecognizer;
class TapGestureRecognizer;

class ParameterIncDecView : public QWidget {
public:
    static constexpr int kLabelTag = 10300, kIncrementTag = 10301, kDecrementTag = 10302;

    explicit ParameterIncDecView(const QRect& frame, QWidget* parent = nullptr);
    ~ParameterIncDecView() override;

    void setTarget(std::function<void(ParameterIncDecView&)> action) { action_ = std::move(action); }
    void setCurrentValue(std::int64_t value);
    void updateCurrentValueWithValue(std::int64_t value);
    void updateWithText(const std::optional<QString>& text);

    std::int64_t currentValue() const { return current_; }
    std::int64_t minimumValue() const { return minimum_; }
    std::int64_t maximumValue() const { return maximum_; }
    std::int64_t defaultValue() const { return default_; }
    void setMinimumValue(std::int64_t v) { minimum_ = v; }
    void setMaximumValue(std::int64_t v) { maximum_ = v; }
    void setDefaultValue(std::int64_t v) { default_ = v; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    void setPreventableScrollView(ScrollView* view) { preventableScrollView_ = view; }

    void accessibilityIncrement();
    void accessibilityDecrement();
    int touchedAreaOfPoint(QPointF point) const;

    SlideGestureRecognizer* slideRecognizer() const { return slide_; }

private:
    void viewDidSlide();
    void viewDidDoubleTap();
    void changeValue();
    void stopRepeat();
    void step(std::int64_t by);

    LcdPanel panel_;
    bool sliding_ = false;
    QPointF touchedPoint_, basingPoint_;
    std::int64_t count_ = 0;
    std::int64_t current_ = 0, minimum_ = 0, maximum_ = 127, default_ = 0;
    bool enabled_ = true;
    QPointer<ScrollView> preventableScrollView_;
    std::function<void(ParameterIncDecView&)> action_;
    SlideGestureRecognizer* slide_;
    TapGestureRecognizer* doubleTap_;
    std::shared_ptr<dispatch::Timer> repeat_;
};

}  // namespace nw::app
