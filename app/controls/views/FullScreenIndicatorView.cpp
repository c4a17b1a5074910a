/*
 * Shows one busy box over a view, built lazily and then reused. The show calls lead to showOnView,
 * which builds or re-parents the widgets, hides the bar and starts a repeating timer that steps
 * the spinner; setProgress shows the overlay first if needed, then reveals the bar. The widgets
 * are held by QPointer because they die with the view they lie on, so a later show may have to
 * build them again.
 */
#include "app/controls/views/FullScreenIndicatorView.h"

#include <QPainter>
#include <cmath>

#include "app/controls/views/TouchBlockingView.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {

namespace {

// The large white spinner: twelve spokes, the lit one stepping round.
class Spinner : public QWidget {
public:
    using QWidget::QWidget;
    int frame = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const double r = std::min(width(), height()) / 2.0;
        for (int i = 0; i < 12; ++i) {
            // The age counts steps since a spoke was lit, and each step takes 18 off the alpha.
            // With frame 3, spoke 3 has 255, spoke 2 has 237 and spoke 4, the oldest at 11, has
            // 57.
            const int age = (frame - i + 12) % 12;
            QColor c(255, 255, 255, 255 - age * 18);
            p.setPen(QPen(c, r * 0.18, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.92));
            p.rotate(30);
        }
    }
};

class ProgressBar : public QWidget {
public:
    using QWidget::QWidget;
    float value = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        p.fillRect(QRectF(0, 0, width() * std::clamp(value, 0.0f, 1.0f), height()), Qt::white);
    }
};

constexpr double kSpinnerFrameSeconds = 1.0 / 12;
constexpr int kProgressBarHeight = 4;

}  // namespace

FullScreenIndicatorView& FullScreenIndicatorView::sharedView() {
    static FullScreenIndicatorView* view = new FullScreenIndicatorView();  // never destroyed
    return *view;
}

void FullScreenIndicatorView::build(QWidget* on) {
    const bool phone = model::isPhone();
    // Sizes are fixed when the widgets are made, so a change of device class takes effect only
    // once they are built again. On a tablet the spinner sits at 75 and the bar at (20, 176), 160
    // wide.
    if (!overlay_) {
        overlay_ = new TouchBlockingView(on, QColor(0, 0, 0, static_cast<int>(0.3 * 255)));
        const int side = phone ? 120 : 200;
        box_ = new TouchBlockingView(overlay_, QColor(0, 0, 0, static_cast<int>(0.8 * 255)), 20,
                                     QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.8f), phone ? 2 : 4);
        box_->resize(side, side);
        spinner_ = new Spinner(box_);
        const int spin = phone ? 30 : 50;
        spinner_->setGeometry((side - spin) / 2, (side - spin) / 2, spin, spin);
        progressBar_ = new ProgressBar(box_);
        const int inset = phone ? 10 : 20;
        progressBar_->setGeometry(inset, side - inset - kProgressBarHeight, side - 2 * inset, kProgressBarHeight);
    }
    // Moving a widget to another parent hides it, so the caller has to show it again afterwards.
    overlay_->setParent(on);
    overlay_->setGeometry(on->rect());
    box_->move((on->width() - box_->width()) / 2, (on->height() - box_->height()) / 2);
}

void FullScreenIndicatorView::show() {
    AppWindow* window = AppWindow::keyWindow();
    if (window) showOnView(window->rootView());
}

void FullScreenIndicatorView::showOnView(QWidget* view) {
    if (shown() || !view) return;
    build(view);
    progressBar_->hide();
    auto* spinner = static_cast<Spinner*>(spinner_.data());
    QPointer<QWidget> target = spinner_;
    spinTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kSpinnerFrameSeconds, true,
                                         [target](dispatch::Timer& t) {
                                             // The timer can outlast the spinner when the parent
                                             // view is destroyed, so it checks the guarded pointer
                                             // and cancels itself.
                                             if (!target) return t.cancel();
                                             auto* s = static_cast<Spinner*>(target.data());
                                             s->frame = (s->frame + 1) % 12;
                                             s->update();
                                         });
    spinner->frame = 0;
    overlay_->show();
    overlay_->raise();
    shown_ = true;
}

void FullScreenIndicatorView::hide() {
    // This is also reached when the overlay was destroyed while showing, so the flag is cleared.
    // No notice is posted on this path.
    if (!shown()) {
        shown_ = false;
        return;
    }
    if (spinTimer_) spinTimer_->cancel();
    spinTimer_.reset();
    progressBar_->hide();
    overlay_->hide();
    Accessibility::postScreenChanged(nullptr);
    shown_ = false;
}

void FullScreenIndicatorView::setProgress(float fraction) {
    // This must come before the bar is revealed, because showing hides the bar. Without a key
    // window nothing is shown and the fraction is dropped.
    if (!shown()) show();
    if (!shown()) return;
    progress_ = fraction;
    static_cast<ProgressBar*>(progressBar_.data())->value = fraction;
    progressBar_->show();
    progressBar_->update();
}

}  // namespace nw::app
