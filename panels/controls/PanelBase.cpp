#include "panels/controls/PanelBase.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QFontInfo>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/ViewHelpers.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "panels/controls/PanelArt.h"
#include "panels/logic/TouchNotices.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

int scaledLength(int tabletPoints) { return static_cast<int>(std::lround(tabletPoints * PanelBase::layoutScale())); }
constexpr int kDesignTitle = 40;
int titleHeight() { return scaledLength(kDesignTitle); }
int captionHeight() { return scaledLength(20); }
int valueHeight() { return scaledLength(20); }

// A value control's caption and value text lines: their full height, or a
// quarter of a short control each (8 points at the least).
int textLineHeight(int full, int controlHeight) { return std::min(full, std::max(8, controlHeight / 4)); }

QRect toQRect(const FitRect& r) { return QRect(r.x, r.y, r.width, r.height); }

}  // namespace

QFont fittedTextFont(const QFont& font, const QString& text, int width, int largest) {
    QFont f = font;
    f.setPixelSize(std::max(1, std::min(QFontInfo(font).pixelSize(), largest)));
    return app::fittedFont(f, text, width, 2);
}

PanelText::PanelText(const QString& text, QWidget* parent, int pixels) : QLabel(text, parent), pixels_(pixels) {
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
}

QFont PanelText::drawnFont() const {
    QFont f = font();
    f.setPixelSize(pixels_);
    return fittedTextFont(f, text(), width(), std::max(8, height()));
}

QString PanelText::drawnText() const {
    return QFontMetrics(drawnFont()).elidedText(text(), Qt::ElideRight, width());
}

void PanelText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(drawnFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), static_cast<int>(alignment()), drawnText());
}

namespace {

QLabel* makeText(const QString& text, QWidget* parent, int pointSize, const QColor& colour) {
    auto* label = new PanelText(text, parent, std::max(6, scaledLength(pointSize + 3)));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

void TouchHold::began(const void* sender) {
    held_ = source_ ? source_() : std::nullopt;
    if (held_) postControlTouched(sender, held_->channel, held_->number);
}

void TouchHold::ended(const void* sender) {
    if (held_) postControlReleased(sender, held_->channel, held_->number);
    held_.reset();
}

double PanelBase::layoutScale() { return model::isPhone() ? 0.5 : 1.0; }

QRect PanelBase::scaled(int x, int y, int w, int h) {
    return QRect(scaledLength(x), scaledLength(y), scaledLength(w), scaledLength(h));
}

int PanelBase::titleStripHeight() { return titleHeight(); }

// The size of an editing panel's tablet place.
PanelBase::PanelBase(const QString& title, QWidget* parent) : PanelBase(title, QSize(730, 695), parent) {}

PanelBase::PanelBase(const QString& title, QSize design, QWidget* parent)
    : QWidget(parent),
      title_(title),
      design_(design),
      laidOut_(scaledLength(design.width()), scaledLength(design.height())) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PanelFit PanelBase::fit() const {
    return PanelFit{static_cast<double>(design_.width()), static_cast<double>(design_.height()), kDesignTitle,
                    static_cast<double>(laidOut_.width()), static_cast<double>(laidOut_.height()),
                    static_cast<double>(titleHeight())};
}

QRect PanelBase::fitted(const QRect& design) const {
    return toQRect(fit().place({design.x(), design.y(), design.width(), design.height()}));
}

void PanelBase::place(QWidget* control, const QRect& design) {
    auto at = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.control == control; });
    if (at == placed_.end()) {
        placed_.erase(std::remove_if(placed_.begin(), placed_.end(), [](const Placed& p) { return !p.control; }),
                      placed_.end());
        placed_.push_back({control, design});
    } else {
        at->design = design;
    }
    control->setGeometry(fitted(design));
    fitControlText(control);
}

void PanelBase::fitControlText(QWidget* control) {
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        // A text field's font no taller than most of its frame.
        if (fieldPixels_ == 0) fieldPixels_ = QFontInfo(field->font()).pixelSize();
        QFont f = field->font();
        f.setPixelSize(std::max(8, std::min(fieldPixels_, field->height() * 3 / 5)));
        field->setFont(f);
        return;
    }
    auto* button = dynamic_cast<app::CustomButton*>(control);
    if (button == nullptr) return;
    if (buttonPixels_ == 0) buttonPixels_ = QFontInfo(button->font()).pixelSize();
    QFont f = button->font();
    f.setPixelSize(buttonPixels_);
    button->setFont(fittedTextFont(f, button->text(), button->width(), std::max(8, button->height() * 2 / 3)));
}

void PanelBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size() == laidOut_) return;
    laidOut_ = event->size();
    layOut();
}

void PanelBase::layOut() {
    for (const Placed& p : placed_) {
        // A control that moved to another panel (the shared chord lane) is
        // that panel's to lay out.
        if (p.control && p.control->parentWidget() == this) {
            p.control->setGeometry(fitted(p.design));
            fitControlText(p.control);
        }
    }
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
    p.drawText(QRect(width() / 2, 0, width() / 2 - scaledLength(14), titleHeight()), Qt::AlignVCenter | Qt::AlignRight, subtitle_);
}

QRect PanelBase::contentRect() const { return QRect(0, titleHeight(), width(), height() - titleHeight()); }

void PanelBase::setSubtitle(const QString& text) {
    if (text == subtitle_) return;
    subtitle_ = text;
    QWidget::update();
}

QLabel* PanelBase::addCaption(const QString& text, const QRect& design) {
    QLabel* label = makeText(text, this, 11, kPanelCaption);
    place(label, design);
    return label;
}

app::CustomButton* PanelBase::addButton(const QString& title, const QRect& design, std::function<void()> action) {
    auto* button = new app::CustomButton(this);
    button->setNormalImage(app::deviceImage(kPanelButtonOff), app::deviceImage(kPanelButtonOn));
    button->setText(title);
    place(button, design);
    button->setAction([action = std::move(action)](app::CustomButton&) {
        if (action) action();
    });
    return button;
}

// ---- PanelValueControl ----

PanelValueControl::PanelValueControl(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent)
    : QWidget(parent), scale_(scale) {
    setGeometry(frame);
    caption_ = makeText(caption, this, 10, kPanelCaption);
    value_ = makeText(QString(), this, 11, kPanelValue);
    layOutTexts();
}

QRect PanelValueControl::controlFrame() const {
    const int top = textLineHeight(captionHeight(), height());
    const int bottom = textLineHeight(valueHeight(), height());
    return QRect(0, top, width(), height() - top - bottom);
}

void PanelValueControl::layOutTexts() {
    const int top = textLineHeight(captionHeight(), height());
    const int bottom = textLineHeight(valueHeight(), height());
    caption_->setGeometry(0, 0, width(), top);
    value_->setGeometry(0, height() - bottom, width(), bottom);
}

void PanelValueControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutTexts();
    layOutControl();
}

void PanelValueControl::setCaption(const QString& text) { caption_->setText(text); }

void PanelValueControl::showValue(std::int64_t value) {
    shown_ = scale_.clamp(value);
    showPosition(scale_.positionOfValue(shown_));
    value_->setText(shownText());
}

QString PanelValueControl::shownText() const { return text_ ? text_(shown_) : QString::number(shown_); }

void PanelValueControl::controlDidMove(double position) {
    if (write_) write_(scale_.valueOfPosition(position));
}

// ---- PanelSlider ----

PanelSlider::PanelSlider(const QString& caption, ValueScale scale, bool vertical, const QRect& frame,
                         QWidget* parent)
    : PanelValueControl(caption, scale, frame, parent), vertical_(vertical) {
    layOutControl();
}

void PanelSlider::layOutControl() {
    // The shell's fader measures its travel once, from the frame it is made
    // with: a new frame takes a new fader with the old one's state.
    const QRect track = controlFrame();
    if (slider_ != nullptr && slider_->geometry() == track) return;
    const bool vertical = vertical_;
    auto* slider = new app::CustomSlider(
        track, app::deviceImage(vertical ? kSliderThumbVertical : kSliderThumbHorizontal), vertical, this);
    const QImage groove = app::deviceImage(vertical ? kSliderTrackVertical : kSliderTrackHorizontal);
    const QSizeF g = app::pointSize(groove);
    slider->setMinimumValueImage(groove, app::deviceImage(vertical ? kSliderFillVertical : kSliderFillHorizontal),
                                 QPointF((track.width() - g.width()) / 2, (track.height() - g.height()) / 2));
    slider->setDelegate(this);
    slider->setTarget([this](app::CustomSlider& s) { controlDidMove(s.value()); });
    if (slider_ != nullptr) {
        slider->setValue(slider_->value());
        slider->setDefaultValue(slider_->defaultValue());
        slider->setJumpable(slider_->jumpable());
        slider->setVisible(!slider_->isHidden());
        delete slider_;
    }
    slider_ = slider;
}

void PanelSlider::showPosition(double position) { slider_->setValue(position); }

void PanelSlider::applyOperationSetting() {
    slider_->setJumpable(model::ModelManager::sharedManager().appModel().operationFader() == 0);
}

// ---- PanelKnob ----

PanelKnob::PanelKnob(const QString& caption, ValueScale scale, const QRect& frame, QWidget* parent)
    : PanelValueControl(caption, scale, frame, parent) {
    knob_ = new app::CustomKnob(QRect(), app::deviceImage(kKnobImage), this);
    layOutControl();
    knob_->setDelegate(this);
    knob_->setTarget([this](app::CustomKnob& k) { controlDidMove(k.value()); });
    applyOperationSetting();
}

void PanelKnob::layOutControl() {
    const QRect area = controlFrame();
    const int side = static_cast<int>(
        std::min<double>({app::pointSize(app::deviceImage(kKnobImage)).width(), double(area.height()), double(area.width())}));
    knob_->setGeometry(QRect((area.width() - side) / 2, area.top(), side, side));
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
    face_ = new QLabel(this);
    const QRect lcd(0, captionHeight(), frame.width(), frame.height() - captionHeight());
    face_->setGeometry(lcd);
    face_->setPixmap(QPixmap::fromImage(app::deviceImage(kStepperFace)));
    face_->setScaledContents(true);
    stepper_ = new app::ParameterIncDecView(lcd, this);
    stepper_->setMinimumValue(minimum);
    stepper_->setMaximumValue(maximum);
    stepper_->setTarget([this](app::ParameterIncDecView& s) {
        if (write_) write_(s.currentValue());
    });
}

void PanelStepper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize from = stepper_->size();
    const int top = std::min(captionHeight(), height() / 3);
    caption_->setGeometry(0, 0, width(), top);
    const QRect lcd(0, top, width(), height() - top);
    face_->setGeometry(lcd);
    stepper_->setGeometry(lcd);
    if (from != lcd.size()) layOutLcd();
    fitLcdText();
}

void PanelStepper::showValue(std::int64_t value) {
    stepper_->setCurrentValue(value);
    stepper_->updateWithText(text_ ? std::optional<QString>(text_(stepper_->currentValue())) : std::nullopt);
    if (auto* label = qobject_cast<QLabel*>(app::viewWithTag(stepper_, app::ParameterIncDecView::kLabelTag)))
        lcdText_ = label->text();
    fitLcdText();
}

void PanelStepper::layOutLcd() {
    // The arrows keep their images' size at the face's ends, the value text
    // takes the width between them.
    using View = app::ParameterIncDecView;
    QWidget* dec = app::viewWithTag(stepper_, View::kDecrementTag);
    QWidget* inc = app::viewWithTag(stepper_, View::kIncrementTag);
    QWidget* label = app::viewWithTag(stepper_, View::kLabelTag);
    if (dec == nullptr || inc == nullptr || label == nullptr) return;
    const int h = stepper_->height(), w = stepper_->width();
    const QSize arrow = dec->size().boundedTo(QSize(w / 4, h));
    const int inset = std::min(dec->x(), std::max(0, (h - arrow.height()) / 2));
    dec->setGeometry(QRect(QPoint(inset, (h - arrow.height()) / 2), arrow));
    inc->setGeometry(QRect(QPoint(w - inset - arrow.width(), (h - arrow.height()) / 2), arrow));
    const int left = inset + arrow.width() + 1;
    label->setGeometry(left, 0, std::max(0, w - 2 * left), h);
}

void PanelStepper::fitLcdText() {
    // A long text (an effect type's name) takes a smaller face to fit.
    if (auto* label = qobject_cast<QLabel*>(app::viewWithTag(stepper_, app::ParameterIncDecView::kLabelTag))) {
        QFont f = label->font();
        const int full = std::max(1, std::min(scaledLength(20), label->height()));
        f.setPixelSize(full);
        const QString text = lcdText_.isNull() ? label->text() : lcdText_;
        while (f.pixelSize() > std::min(full, std::max(8, scaledLength(10))) &&
               QFontMetrics(f).horizontalAdvance(text) > label->width())
            f.setPixelSize(f.pixelSize() - 1);
        label->setFont(f);
        // Past the smallest face, the text is cut short.
        label->setText(QFontMetrics(f).elidedText(text, Qt::ElideRight, label->width()));
    }
}

void PanelStepper::setStepperEnabled(bool enabled) { stepper_->setEnabled(enabled); }

void PanelStepper::setRange(std::int64_t minimum, std::int64_t maximum) {
    stepper_->setMinimumValue(minimum);
    stepper_->setMaximumValue(maximum);
}

std::int64_t PanelStepper::shownValue() const { return stepper_->currentValue(); }

void countMeasures(PanelStepper& stepper, std::function<void(double beats)> write) {
    stepper.setTextRule([](std::int64_t bars) {
        return QString::fromStdString(
            measuresText(model::beatsFromMeasures(static_cast<double>(bars)), model::beatsFromMeasures(1)));
    });
    stepper.setWriter([write = std::move(write)](std::int64_t bars) {
        if (write) write(model::beatsFromMeasures(static_cast<double>(bars)));
    });
}

std::int64_t measuresOfBeats(double beats) { return wholeMeasures(beats, model::beatsFromMeasures(1)); }

}  // namespace nw::panels
