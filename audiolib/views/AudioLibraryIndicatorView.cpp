#include "audiolib/views/AudioLibraryIndicatorView.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "audiolib/views/AudioLibraryActivityIndicator.h"
#include "audiolib/views/AudioLibraryAnimation.h"

namespace nw::audiolib {
namespace {

constexpr int kPanelSide = 250;
constexpr int kButtonWidth = 109;
constexpr int kButtonHeight = 41;
constexpr int kBarWidth = 200;
constexpr int kBarHeight = 20;
constexpr int kGap = 20;

// The dark rounded panel; it swallows touches like the view under it.
class IndicatorPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.7f));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

// The default-style progress bar: a thin track along the top of its frame,
// filled from the left.
class IndicatorProgressBar : public QWidget {
public:
    IndicatorProgressBar(QWidget* parent, const float& value) : QWidget(parent), value_(value) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(0, 0, width(), 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.72f, 0.72f, 0.74f));
        p.drawRoundedRect(track, 2, 2);
        p.setBrush(QColor::fromRgbF(0, 0.48f, 1));
        p.drawRoundedRect(QRectF(0, 0, width() * IndicatorProgress::barValue(value_), 4), 2, 2);
    }

private:
    const float& value_;
};

}  // namespace

AudioLibraryIndicatorViewButton::AudioLibraryIndicatorViewButton(QWidget* parent) : QAbstractButton(parent) {
    connect(this, &QAbstractButton::pressed, this, [this] { setHighlighted(true); });
    connect(this, &QAbstractButton::released, this, [this] { setHighlighted(false); });
}

void AudioLibraryIndicatorViewButton::setOriginalBackgroundColor(const QColor& color) {
    originalBackgroundColor_ = color;
    background_ = color;
    update();
}

void AudioLibraryIndicatorViewButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    if (originalBackgroundColor_ && highlightedBackgroundColor_) {
        background_ = highlighted ? *highlightedBackgroundColor_ : *originalBackgroundColor_;
    }
    update();
}

void AudioLibraryIndicatorViewButton::setTitleColors(const QColor& normal, const QColor& highlighted) {
    title_ = normal;
    titleHighlighted_ = highlighted;
    update();
}

void AudioLibraryIndicatorViewButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    p.fillPath(path, background_);
    p.setFont(font());
    p.setPen(highlighted_ ? titleHighlighted_ : title_);
    p.drawText(rect(), Qt::AlignCenter, text());
}

AudioLibraryIndicatorView::AudioLibraryIndicatorView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    panel_ = new IndicatorPanel(this);
    app::setViewTag(panel_, kPanelTag);
    indicator_ = new AudioLibraryActivityIndicator(AudioLibraryActivityIndicator::Style::Large, panel_);
    cancelButton_ = new AudioLibraryIndicatorViewButton(panel_);
    cancelButton_->setText("Cancel");
    QFont font = cancelButton_->font();
    font.setBold(true);
    font.setPixelSize(18);
    cancelButton_->setFont(font);
    cancelButton_->setTitleColors(QColor::fromRgbF(0, 0.43f, 0.96f), QColor::fromRgbF(0.03f, 0.24f, 0.66f));
    cancelButton_->setOriginalBackgroundColor(Qt::white);
    cancelButton_->setHighlightedBackgroundColor(QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    cancelButton_->setAccessibleName("Cancel");
    cancelButton_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelButtonDidTap(); });
    progressBar_ = new IndicatorProgressBar(panel_, progressValue_);
    progressBar_->hide();
    updateForOrientation();
    setScale(kHiddenScale);
    hide();
}

void AudioLibraryIndicatorView::setScale(double scale) {
    // The panel grows from (and shrinks to) its centre; its parts keep their
    // places about the centre, clipped by the panel meanwhile.
    scale_ = scale;
    const int side = std::max(1, static_cast<int>(std::lround(kPanelSide * scale)));
    panel_->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    const int shift = (side - kPanelSide) / 2;
    const int indicatorY = (kPanelSide - indicator_->height()) / 2;
    indicator_->move(shift + (kPanelSide - indicator_->width()) / 2, shift + indicatorY);
    const int buttonY = indicatorY + indicator_->height() + kGap;
    cancelButton_->setGeometry(shift + (kPanelSide - kButtonWidth) / 2, shift + buttonY, kButtonWidth,
                               kButtonHeight);
    progressBar_->setGeometry(shift + (kPanelSide - kBarWidth) / 2, shift + buttonY + kButtonHeight + kGap,
                              kBarWidth, kBarHeight);
}

void AudioLibraryIndicatorView::cancelButtonDidTap() {
    if (cancelAction_) cancelAction_(*this);
}

void AudioLibraryIndicatorView::showViewAnimated(bool animated) {
    // While a dismissal still moves, the show is asked for again later.
    if (!startShowOrRetry(this, sequence_, kMoveSeconds, [this, animated] { showViewAnimated(animated); })) return;
    indicator_->startAnimating();
    show();
    raise();
    animateView(
        this, animated ? kMoveSeconds : 0,
        [this](double t) { setScale(t >= 1 ? 1 : kHiddenScale + (1 - kHiddenScale) * t); }, nullptr);
}

void AudioLibraryIndicatorView::dismissViewAnimated(bool animated) {
    if (!sequence_.requestDismiss()) return;
    indicator_->stopAnimating();
    animateView(
        this, animated ? kMoveSeconds : 0, [this](double t) { setScale(t >= 1 ? kHiddenScale : 1 - (1 - kHiddenScale) * t); },
        [this] {
            sequence_.dismissalEnded();
            hide();
            updateProgressBarWithProgress(-1);
            app::Accessibility::postScreenChanged(nullptr);
        });
}

void AudioLibraryIndicatorView::updateProgressBarWithProgress(float progress) {
    if (!IndicatorProgress::showsBar(progress)) {
        progressBar_->hide();
        return;
    }
    progressValue_ = IndicatorProgress::barValue(progress);
    progressBar_->show();
    progressBar_->update();
}

void AudioLibraryIndicatorView::updateForOrientation() {
    const QSize screen = parentWidget() ? parentWidget()->size() : app::AppWindow::rootSizeForDeviceClass();
    setGeometry(QRect(QPoint(0, 0), screen));
    setScale(isHidden() && !sequence_.shown() ? kHiddenScale : scale_);
}

void AudioLibraryIndicatorView::mousePressEvent(QMouseEvent* e) { e->accept(); }

bool AudioLibraryIndicatorView::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        e->accept();  // nothing beneath takes touches
        return true;
    default:
        return QWidget::event(e);
    }
}

}  // namespace nw::audiolib
