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

// What the labelled fader and knob share: a caption above, a value text
// below, an integer range on the control's 0..1, the writer a move calls
// with the integer value, and the touch notices of a held control.
class PanelValueControl : public QWidget {
public:
    void setWriter(std::function<void(std::int64_t)> write) { write_ = std::move(write); }
    void setTouchSource(TouchSource touch) { touch_.setSource(std::move(touch)); }
    void setTextRule(std::function<QString(std::int64_t)> text) { text_ = std::move(text); }
    void setCaption(const QString& text);
    // Shows a model value: the control's position and the value text.
    void showValue(std::int64_t value);

    std::int64_t shownValue() const { return shown_; }
    QString shownText() const;
    const ValueScale& scale() const { return scale_; }
    // A new range (an effect type's parameter); shows nothing by itself.
    void setScale(ValueScale scale) { scale_ = scale; }

protected:
    PanelValueControl(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent);
    // The area between the caption and the value text.
    QRect controlFrame() const;
    virtual void showPosition(double position) = 0;
    // From the control: its new position.
    void controlDidMove(double position);
    TouchHold touch_;

private:
    ValueScale scale_;
    QLabel* caption_;
    QLabel* value_;
    std::int64_t shown_ = 0;
    std::function<void(std::int64_t)> write_;
    std::function<QString(std::int64_t)> text_;
};

// A labelled image fader.
class PanelSlider : public PanelValueControl, private app::CustomSliderDelegate {
public:
    PanelSlider(const QString& caption, ValueScale scale, bool vertical, const QRect& frame, QWidget* parent);
    // The app setting of how faders answer a touch (jump or pick up).
    void applyOperationSetting();
    app::CustomSlider& slider() { return *slider_; }

private:
    void showPosition(double position) override;
    void customSliderWillStartMoving(app::CustomSlider&) override { touch_.began(this); }
    void customSliderDidEndMoving(app::CustomSlider&) override { touch_.ended(this); }
    app::CustomSlider* slider_;
};

// A labelled rotary knob.
class PanelKnob : public PanelValueControl, private app::CustomKnobDelegate {
public:
    PanelKnob(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent);
    // The app setting of how knobs turn (circular or linear drag).
    void applyOperationSetting();
    app::CustomKnob& knob() { return *knob_; }

private:
    void showPosition(double position) override;
    void customKnobWillStartMoving(app::CustomKnob&) override { touch_.began(this); }
    void customKnobDidEndMoving(app::CustomKnob&) override { touch_.ended(this); }
    app::CustomKnob* knob_;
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

// Makes a stepper count whole measures of the project's time signature: it
// shows "4 bars", and a step calls `write` with the length in beats.
void countMeasures(PanelStepper& stepper, std::function<void(double beats)> write);
// The whole measures a stepper that counts measures shows for a length.
std::int64_t measuresOfBeats(double beats);

}  // namespace nw::panels
