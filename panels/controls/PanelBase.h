// What every editing panel stands on: a dark face with a title, the labelled
// value controls it lays out (the shell's image sliders, knobs and LCD
// steppers, each with its caption and value text), and the touch notices a
// held slider or knob posts so that received controllers leave it alone.
// A control never rewrites its own shown value: it writes the model, and the
// panel's update shows what the model then holds. Main thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "panels/logic/ValueScale.h"

class QLabel;

namespace nw::app {
class CustomButton;
class ParameterIncDecView;
}  // namespace nw::app

namespace nw::panels {

class PanelSlider;
class PanelKnob;
class PanelStepper;

class PanelBase : public QWidget {
public:
    explicit PanelBase(const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }

    // Layouts are drawn in tablet points; phones take them at half size.
    static double layoutScale();
    static QRect scaled(int x, int y, int w, int h);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The area below the title the controls go in.
    QRect contentRect() const;

    // A text that says what this panel's model is (drawn beside the title).
    void setSubtitle(const QString& text);

    QLabel* addCaption(const QString& text, const QRect& frame);
    app::CustomButton* addButton(const QString& title, const QRect& frame, std::function<void()> action);

private:
    QString title_;
    QString subtitle_;
};

// Who is holding a control: the MIDI channel and control number a touch
// notice carries, or none when the control stands for no controller.
struct TouchedControl {
    std::int64_t channel = 0;
    std::int64_t number = 0;
};
using TouchSource = std::function<std::optional<TouchedControl>()>;

// One held control's notices: the control is asked at the touch, so the
// release names what the touch named even if the part moved meanwhile.
class TouchHold {
public:
    void setSource(TouchSource source) { source_ = std::move(source); }
    void began(const void* sender);
    void ended(const void* sender);
    bool holding() const { return held_.has_value(); }

private:
    TouchSource source_;
    std::optional<TouchedControl> held_;
};

// A caption, an image fader and a value text over an integer range. Moving
// it calls `write` with the integer value; a drag posts the touch notices
// while `touch` names a controller.
class PanelSlider : public QWidget, private app::CustomSliderDelegate {
public:
    PanelSlider(const QString& caption, ValueScale scale, bool vertical, const QRect& frame, QWidget* parent);

    void setWriter(std::function<void(std::int64_t)> write) { write_ = std::move(write); }
    void setTouchSource(TouchSource touch) { touch_.setSource(std::move(touch)); }
    void setTextRule(std::function<QString(std::int64_t)> text) { text_ = std::move(text); }
    // Shows a model value: the knob's position and the value text.
    void showValue(std::int64_t value);
    // The app setting of how faders answer a touch (jump or pick up).
    void applyOperationSetting();

    std::int64_t shownValue() const { return shown_; }
    QString shownText() const;
    app::CustomSlider& slider() { return *slider_; }
    const ValueScale& scale() const { return scale_; }
    // A new range (an effect type's parameter); shows nothing by itself.
    void setScale(ValueScale scale) { scale_ = scale; }
    void setCaption(const QString& text);

private:
    ValueScale scale_;
    app::CustomSlider* slider_;
    QLabel* caption_;
    QLabel* value_;
    std::int64_t shown_ = 0;
    std::function<void(std::int64_t)> write_;
    std::function<QString(std::int64_t)> text_;
    TouchHold touch_;

    void customSliderWillStartMoving(app::CustomSlider&) override { touch_.began(this); }
    void customSliderDidEndMoving(app::CustomSlider&) override { touch_.ended(this); }
};

// A caption, a rotary knob and a value text over an integer range.
class PanelKnob : public QWidget, private app::CustomKnobDelegate {
public:
    PanelKnob(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent);

    void setWriter(std::function<void(std::int64_t)> write) { write_ = std::move(write); }
    void setTouchSource(TouchSource touch) { touch_.setSource(std::move(touch)); }
    void setTextRule(std::function<QString(std::int64_t)> text) { text_ = std::move(text); }
    void showValue(std::int64_t value);
    // The app setting of how knobs turn (circular or linear drag).
    void applyOperationSetting();

    std::int64_t shownValue() const { return shown_; }
    QString shownText() const;
    app::CustomKnob& knob() { return *knob_; }
    const ValueScale& scale() const { return scale_; }

private:
    ValueScale scale_;
    app::CustomKnob* knob_;
    QLabel* caption_;
    QLabel* value_;
    std::int64_t shown_ = 0;
    std::function<void(std::int64_t)> write_;
    std::function<QString(std::int64_t)> text_;
    TouchHold touch_;

    void customKnobWillStartMoving(app::CustomKnob&) override { touch_.began(this); }
    void customKnobDidEndMoving(app::CustomKnob&) override { touch_.ended(this); }
};

// A caption over an LCD stepper of an integer range.
class PanelStepper : public QWidget {
public:
    PanelStepper(const QString& caption, std::int64_t minimum, std::int64_t maximum, const QRect& frame,
                 QWidget* parent);

    void setWriter(std::function<void(std::int64_t)> write) { write_ = std::move(write); }
    void setTextRule(std::function<QString(std::int64_t)> text) { text_ = std::move(text); }
    void showValue(std::int64_t value);
    void setStepperEnabled(bool enabled);
    void setRange(std::int64_t minimum, std::int64_t maximum);

    std::int64_t shownValue() const;
    QString shownText() const { return text_ ? text_(shownValue()) : QString::number(shownValue()); }
    app::ParameterIncDecView& stepper() { return *stepper_; }

private:
    app::ParameterIncDecView* stepper_;
    QLabel* caption_;
    std::function<void(std::int64_t)> write_;
    std::function<QString(std::int64_t)> text_;
};

}  // namespace nw::panels
