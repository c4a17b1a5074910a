// What every editing panel stands on: a dark face with a title, the labelled
// value controls it lays out (the shell's image sliders, knobs and LCD
// steppers, each with its caption and value text), and the touch notices a
// held slider or knob posts so that received controllers leave it alone.
// A control never rewrites its own shown value: it writes the model, and the
// panel's update shows what the model then holds. A panel is drawn in tablet
// points at its tablet frame's size and lays its controls out again in every
// size it is given (PanelFit), so they stay inside it and apart on phones.
// Main thread only.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "panels/logic/PanelFit.h"
#include "panels/logic/ValueScale.h"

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
    // A panel drawn in tablet points for a frame of `design` size.
    PanelBase(const QString& title, QSize design, QWidget* parent);

    QString title() const { return title_; }

    // Layouts are drawn in tablet points; until a panel is given a frame,
    // phones take them at half size.
    static double layoutScale();
    static QRect scaled(int x, int y, int w, int h);
    // The height of the title strip on this device.
    static int titleStripHeight();

    // Where a frame of the drawing (tablet points) lies at the panel's size.
    QRect fitted(const QRect& design) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Gives a control its frame of the drawing, now and at every new size.
    void place(QWidget* control, const QRect& design);
    // The area below the title the controls go in.
    QRect contentRect() const;

    // A text that says what this panel's model is (drawn beside the title).
    void setSubtitle(const QString& text);

    // A caption and a button at a frame of the drawing (tablet points). A
    // placed button's title shrinks to fit its frame, a text field's font to
    // its height.
    QLabel* addCaption(const QString& text, const QRect& design);
    app::CustomButton* addButton(const QString& title, const QRect& design, std::function<void()> action);

private:
    struct Placed {
        QPointer<QWidget> control;
        QRect design;
    };
    PanelFit fit() const;
    void layOut();
    void fitControlText(QWidget* control);

    QString title_;
    QString subtitle_;
    QSize design_;
    // The size the controls are laid out for: the drawing at the device's
    // scale until the panel is first resized.
    QSize laidOut_;
    std::vector<Placed> placed_;
    int buttonPixels_ = 0;
    int fieldPixels_ = 0;
};

// A caption or value line, drawn in a smaller font (to 8 pixels, never
// larger than it was made) when its text is wider than its frame, and cut
// short with an ellipsis past that. text() keeps the whole text.
class PanelText : public QLabel {
public:
    PanelText(const QString& text, QWidget* parent, int pixels);
    QFont drawnFont() const;
    QString drawnText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pixels_;
};

// A text's font: at most `largest` pixels (and never larger than it was),
// a pixel smaller at a time until the text fits the width.
QFont fittedTextFont(const QFont& font, const QString& text, int width, int largest);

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
    void resizeEvent(QResizeEvent* event) override;
    // Lays the control out in the frame between caption and value text.
    virtual void layOutControl() = 0;
    virtual void showPosition(double position) = 0;
    // From the control: its new position.
    void controlDidMove(double position);
    TouchHold touch_;

private:
    void layOutTexts();
    void fitTexts();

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
    void layOutControl() override;
    void showPosition(double position) override;
    void customSliderWillStartMoving(app::CustomSlider&) override { touch_.began(this); }
    void customSliderDidEndMoving(app::CustomSlider&) override { touch_.ended(this); }
    bool vertical_;
    app::CustomSlider* slider_ = nullptr;
};

// A labelled rotary knob.
class PanelKnob : public PanelValueControl, private app::CustomKnobDelegate {
public:
    PanelKnob(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent);
    // The app setting of how knobs turn (circular or linear drag).
    void applyOperationSetting();
    app::CustomKnob& knob() { return *knob_; }

private:
    void layOutControl() override;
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutLcd();
    void fitLcdText();

    app::ParameterIncDecView* stepper_;
    QLabel* face_;
    QLabel* caption_;
    QString lcdText_;
    std::function<void(std::int64_t)> write_;
    std::function<QString(std::int64_t)> text_;
};

// Makes a stepper count whole measures of the project's time signature: it
// shows "4 bars", and a step calls `write` with the length in beats.
void countMeasures(PanelStepper& stepper, std::function<void(double beats)> write);
// The whole measures a stepper that counts measures shows for a length.
std::int64_t measuresOfBeats(double beats);

}  // namespace nw::panels
