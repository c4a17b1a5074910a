/*
 * Builds the shared panel face and the labelled slider, knob and stepper used on it. A user's move
 * runs from the inner control through its target callback to the writer, which receives an
 * integer. Values come back the other way through showValue(), which sets the control and its
 * text. Sizes pass through one layout scale, so frames, fonts and strips shrink together on a
 * phone. Child widgets are created with a Qt parent, which deletes them.
 */
#include "panels/controls/PanelBase.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "panels/controls/PanelArt.h"
#include "panels/logic/TouchNotices.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

// Rounds halves away from zero: 15 at the phone scale of 0.5 is 7.5 and becomes 8.
int scaledLength(int tabletPoints) { return static_cast<int>(std::lround(tabletPoints * PanelBase::layoutScale())); }
int titleHeight() { return scaledLength(40); }
int captionHeight() { return scaledLength(20); }
int valueHeight() { return scaledLength(20); }

QLabel* makeText(const QString& text, QWidget* parent, int pointSize, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    // The size asked for is raised by 3 and used as pixels, with a floor of 6: 11 gives 14 on a
    // tablet and 7 on a phone.
    f.setPixelSize(std::max(6, scaledLength(pointSize + 3)));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

void TouchHold::began(const void* sender) {
    // Without a source, or when the source names no controller, nothing is held and neither the
    // touch nor the release is posted.
    held_ = source_ ? source_() : std::nullopt;
    if (held_) postControlTouched(sender, held_->channel, held_->number);
}

void TouchHold::ended(const void* sender) {
    if (held_) postControlReleased(sender, held_->channel, held_->number);
    // Cleared after the notice, so a second end without a new touch posts nothing.
    held_.reset();
}

double PanelBase::layoutScale() { return model::isPhone() ? 0.5 : 1.0; }

QRect PanelBase::scaled(int x, int y, int w, int h) {
    // Each edge is rounded by itself: (10, 130, 160, 74) becomes (5, 65, 80, 37) on a phone.
    return QRect(scaledLength(x), scaledLength(y), scaledLength(w), scaledLength(h));
}

PanelBase::PanelBase(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    // Qt no longer clears the background for this widget, so paintEvent() must go on filling the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kPanelFace);
    p.fillRect(QRect(0, 0, width(), titleHeight()), kPanelTitleBar);
    p.setPen(kPanelTitleText);
    QFont f = font();
    f.setPixelSize(scaledLength(18));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(scaledLength(14), 0, width() / 2, titleHeight()), Qt::AlignVCenter | Qt::AlignLeft, title_);
    f.setBold(false);
    f.setPixelSize(scaledLength(15));
    p.setFont(f);
    // Title and subtitle each keep to their own half of the bar, so they do not share space.
    p.drawText(QRect(width() / 2, 0, width() / 2 - scaledLength(14), titleHeight()), Qt::AlignVCenter | Qt::AlignRight, subtitle_);
}

QRect PanelBase::contentRect() const { return QRect(0, titleHeight(), width(), height() - titleHeight()); }

void PanelBase::setSubtitle(const QString& text) {
    // An unchanged text asks for no repaint, which keeps repeated panel updates cheap.
    if (text == subtitle_) return;
    subtitle_ = text;
    QWidget::update();
}

QLabel* PanelBase::addCaption(const QString& text, const QRect& frame) {
    QLabel* label = makeText(text, this, 11, kPanelCaption);
    label->setGeometry(frame);
    return label;
}

app::CustomButton* PanelBase::addButton(const QString& title, const QRect& frame, std::function<void()> action) {
    auto* button = new app::CustomButton(this);
    button->setNormalImage(app::deviceImage(kPanelButtonOff), app::deviceImage(kPanelButtonOn));
    button->setText(title);
    button->setGeometry(frame);
    // The action is kept inside the button's callback. It is tested before the call because
    // calling an empty std::function throws.
    button->setAction([action = std::move(action)](app::CustomButton&) {
        if (action) action();
    });
    return button;
}

// ---- PanelValueControl ----

PanelValueControl::PanelValueControl(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent)
    : QWidget(parent), scale_(scale) {
    // Must come before controlFrame() is used: that method reads the widget's current size, and
    // the slider and knob constructors call it to place their controls.
    setGeometry(frame);
    caption_ = makeText(caption, this, 10, kPanelCaption);
    caption_->setGeometry(0, 0, frame.width(), captionHeight());
    value_ = makeText(QString(), this, 11, kPanelValue);
    value_->setGeometry(0, frame.height() - valueHeight(), frame.width(), valueHeight());
}

QRect PanelValueControl::controlFrame() const {
    // A frame 100 high on a tablet leaves 60 for the control, after 20 for the caption and 20 for
    // the value text.
    return QRect(0, captionHeight(), width(), height() - captionHeight() - valueHeight());
}

void PanelValueControl::setCaption(const QString& text) { caption_->setText(text); }

void PanelValueControl::showValue(std::int64_t value) {
    // Clamped first, so position, text and shownValue() agree even when the model's value lies
    // outside the range.
    shown_ = scale_.clamp(value);
    showPosition(scale_.positionOfValue(shown_));
    value_->setText(shownText());
}

QString PanelValueControl::shownText() const { return text_ ? text_(shown_) : QString::number(shown_); }

void PanelValueControl::controlDidMove(double position) {
    // shown_ is left as it was, so shownText() gives the old value until showValue() is called.
    if (write_) write_(scale_.valueOfPosition(position));
}

// ---- PanelSlider ----

PanelSlider::PanelSlider(const QString& caption, ValueScale scale, bool vertical, const QRect& frame,
                         QWidget* parent)
    : PanelValueControl(caption, scale, frame, parent) {
    const QRect track = controlFrame();
    slider_ = new app::CustomSlider(track, app::deviceImage(vertical ? kSliderThumbVertical : kSliderThumbHorizontal),
                                    vertical, this);
    const QImage groove = app::deviceImage(vertical ? kSliderTrackVertical : kSliderTrackHorizontal);
    const QSizeF g = app::pointSize(groove);
    // The offset centres the groove in the track: a groove 20 wide in a track 60 wide starts at
    // 20.
    slider_->setMinimumValueImage(groove, app::deviceImage(vertical ? kSliderFillVertical : kSliderFillHorizontal),
                                  QPointF((track.width() - g.width()) / 2, (track.height() - g.height()) / 2));
    // The delegate reports the start and end of a touch for the notices, while the target below
    // reports the moves.
    slider_->setDelegate(this);
    slider_->setTarget([this](app::CustomSlider& s) { controlDidMove(s.value()); });
}

void PanelSlider::showPosition(double position) { slider_->setValue(position); }

void PanelSlider::applyOperationSetting() {
    // Setting 0 lets the slider jump. The setting is read at the call, so a later change needs
    // another call.
    slider_->setJumpable(model::ModelManager::sharedManager().appModel().operationFader() == 0);
}

// ---- PanelKnob ----

PanelKnob::PanelKnob(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent)
    : PanelValueControl(caption, scale, frame, parent) {
    const QImage image = app::deviceImage(kKnobImage);
    const QRect area = controlFrame();
    // The knob is square, limited by the image's width and the free height, then centred across.
    // An 80-wide image in an area of 160 by 60 gives a side of 60 at x 50.
    const int side = static_cast<int>(std::min<double>(app::pointSize(image).width(), area.height()));
    knob_ = new app::CustomKnob(QRect((area.width() - side) / 2, area.top(), side, side), image, this);
    knob_->setDelegate(this);
    knob_->setTarget([this](app::CustomKnob& k) { controlDidMove(k.value()); });
    applyOperationSetting();
}

void PanelKnob::showPosition(double position) { knob_->setValue(position); }

void PanelKnob::applyOperationSetting() {
    knob_->setLinear(model::ModelManager::sharedManager().appModel().operationKnob() != 0);
}

// ---- PanelStepper ----

PanelStepper::PanelStepper(const QString& caption, std::int64_t minimum, std::int64_t maximum, const QRect& frame,
                           QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame);
    caption_ = makeText(caption, this, 10, kPanelCaption);
    caption_->setGeometry(0, 0, frame.width(), captionHeight());
    // Created before the stepper, because later siblings stack on top and the face must lie behind
    // it.
    auto* face = new QLabel(this);
    const QRect lcd(0, captionHeight(), frame.width(), frame.height() - captionHeight());
    face->setGeometry(lcd);
    face->setPixmap(QPixmap::fromImage(app::deviceImage(kStepperFace)));
    face->setScaledContents(true);
    stepper_ = new app::ParameterIncDecView(lcd, this);
    stepper_->setMinimumValue(minimum);
    stepper_->setMaximumValue(maximum);
    stepper_->setTarget([this](app::ParameterIncDecView& s) {
        if (write_) write_(s.currentValue());
    });
}

void PanelStepper::showValue(std::int64_t value) {
    stepper_->setCurrentValue(value);
    // The text rule receives the value read back from the stepper, not the argument, so the text
    // matches what the stepper holds.
    stepper_->updateWithText(text_ ? std::optional<QString>(text_(stepper_->currentValue())) : std::nullopt);
    // A long text (an effect type's name) takes a smaller face to fit.
    if (auto* label = qobject_cast<QLabel*>(app::viewWithTag(stepper_, app::ParameterIncDecView::kLabelTag))) {
        QFont f = label->font();
        const int full = scaledLength(20);
        // Starts from full size on each call, so a short text after a long one grows back. The
        // loop then drops one pixel at a time until the text fits or reaches the scaled size of
        // 10.
        f.setPixelSize(full);
        while (f.pixelSize() > scaledLength(10) && QFontMetrics(f).horizontalAdvance(label->text()) > label->width())
            f.setPixelSize(f.pixelSize() - 1);
        label->setFont(f);
    }
}

void PanelStepper::setStepperEnabled(bool enabled) { stepper_->setEnabled(enabled); }

void PanelStepper::setRange(std::int64_t minimum, std::int64_t maximum) {
    // Changes the limits without rebuilding the text here; showValue() does that.
    stepper_->setMinimumValue(minimum);
    stepper_->setMaximumValue(maximum);
}

std::int64_t PanelStepper::shownValue() const { return stepper_->currentValue(); }

void countMeasures(PanelStepper& stepper, std::function<void(double beats)> write) {
    // Both callbacks ask for the measure length when they run, so they follow a changed time
    // signature. They replace the stepper's own rule and writer, and setting another writer
    // afterwards would lose the conversion to beats.
    stepper.setTextRule([](std::int64_t bars) {
        return QString::fromStdString(
            measuresText(model::beatsFromMeasures(static_cast<double>(bars)), model::beatsFromMeasures(1)));
    });
    stepper.setWriter([write = std::move(write)](std::int64_t bars) {
        if (write) write(model::beatsFromMeasures(static_cast<double>(bars)));
    });
}

// Turns beats back into the stepper's unit: 8 beats at 4 to the measure show as 2.
std::int64_t measuresOfBeats(double beats) { return wholeMeasures(beats, model::beatsFromMeasures(1)); }

}  // namespace nw::panels
