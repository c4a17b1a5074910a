/*
 * Lays a touch-blocking layer over the key window's root and governs when it comes and goes.
 * Showing runs through putOnScreen, which attaches the layer and raises the app-wide flag; an
 * outside tap or Escape ends in hide(), which tells the delegate, hides the widget and lowers the
 * flag. onScreen_ remembers that this layer raised the flag, so a balloon that is not up cannot
 * lower it for another.
 */
#include "app/controls/menus/BalloonView.h"

#include <QKeyEvent>

#include "app/controls/ControlImages.h"
#include "app/controls/views/ViewTags.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "model/AppUtility.h"

namespace nw::app {

BalloonLayer::BalloonLayer() : TouchBlockingView(nullptr) {
    resize(AppWindow::rootSizeForDeviceClass());
    // Without a focus policy and the setFocus() in putOnScreen, Escape would not reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    backgroundTap_ = new TapGestureRecognizer([this](GestureRecognizer&) { hide(); });
    backgroundTap_->setDelegate(this);
    backgroundTap_->attach(this);
}

// A balloon deleted while up lowers the flag but sends no notice: the derived part, which knows
// the delegate, is already destroyed here.
BalloonLayer::~BalloonLayer() {
    backgroundTap_->setDelegate(nullptr);
    if (onScreen_) model::setBalloonShowing(false);
}

void BalloonLayer::addSubview(QWidget* view) {
    if (view && view != contentHolder()) {
        // Reparenting hides a widget in Qt, so it has to be shown again afterwards.
        view->setParent(contentHolder());
        view->show();
    }
}

QWidget* BalloonLayer::viewWithTag(int tag) const {
    for (QWidget* w : contentHolder()->findChildren<QWidget*>()) {
        if (viewTag(w) == tag) return w;
    }
    return nullptr;
}

bool BalloonLayer::shouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
    // Taps on the balloon belong to its controls.
    return !balloonFrame().contains(touch.locationIn(this).toPoint());
}

// Without a root nothing changes and the flag stays down. A layer already on screen is left as it
// is and reports success.
bool BalloonLayer::putOnScreen() {
    AppWindow* window = AppWindow::keyWindow();
    QWidget* root = window ? window->rootView() : nullptr;
    if (!root) return false;
    if (!onScreen_) {
        setParent(root);
        setGeometry(root->rect());
        QWidget::show();
        raise();
        setFocus();
        onScreen_ = true;
        model::setBalloonShowing(true);
    }
    return true;
}

void BalloonLayer::hide() {
    // A balloon not on screen leaves the flag to the one that is.
    if (!onScreen_) return;
    tellDelegateWillDisappear();
    // The qualified name reaches QWidget's hide; a plain hide() would call this method again.
    QWidget::hide();
    onScreen_ = false;
    model::setBalloonShowing(false);
    Accessibility::postScreenChanged(nullptr);
}

bool BalloonLayer::accessibilityPerformEscape() {
    hide();
    return true;
}

void BalloonLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        accessibilityPerformEscape();
        event->accept();
        return;
    }
    TouchBlockingView::keyPressEvent(event);
}

// ---- BalloonView ----

BalloonView::BalloonView(QPointF origin, const QImage& image) : balloon_(new QLabel(this)) {
    balloon_->setPixmap(QPixmap::fromImage(image));
    balloon_->setGeometry(QRect(origin.toPoint(), image.size()));
}

bool BalloonView::show() {
    if (model::isBalloonShowing() || !putOnScreen()) return false;
    Accessibility::postScreenChanged(nullptr);
    return true;
}

void BalloonView::tellDelegateWillDisappear() {
    if (delegate_) delegate_->balloonViewWillDisappear(*this);
}

// ---- ConfigBalloonView ----

namespace {
int arrowShiftForAppSettings() { return !model::isPhone() ? 138 : model::isShortPhoneScreen() ? 81 : 92; }
}  // namespace

ConfigBalloonView::ConfigBalloonView() {
    const bool phone = model::isPhone();
    const QImage body = deviceImage("nw_bg_setting.png");
    const QImage arrow = deviceImage("nw_bg_setting_baloon.png");
    const int overlap = phone ? 3 : 7;
    container_ = new QWidget(this);
    const int x = (!phone || model::isShortPhoneScreen()) ? 0 : 2;
    // The arrow overlaps the body by `overlap` points. With an arrow 20 high and an overlap of 7,
    // the body starts at 13 and the container is 13 higher than the body.
    container_->setGeometry(x, phone ? 24 : 26, body.width(), body.height() + arrow.height() - overlap);
    frame_ = new QLabel(container_);
    frame_->setPixmap(QPixmap::fromImage(body));
    frame_->setGeometry(0, arrow.height() - overlap, body.width(), body.height());
    arrow_ = new QLabel(container_);
    arrow_->setPixmap(QPixmap::fromImage(arrow));
    arrowX_ = !phone ? 740 : model::isShortPhoneScreen() ? 291 : 348;
    arrow_->setGeometry(arrowX_, 0, arrow.width(), arrow.height());
    arrow_->raise();
}

// This covers the body and not the whole container, so a tap beside the arrow counts as outside
// and closes the balloon.
QRect ConfigBalloonView::balloonFrame() const {
    return QRect(container_->mapTo(this, frame_->pos()), frame_->size());
}

bool ConfigBalloonView::showForProjectSettings(bool project) {
    if (model::isBalloonShowing()) return false;
    // The place is worked out from arrowX_ every time, so shifts don't add up: on a tablet the
    // arrow stands at 740 or at 878.
    arrow_->move(project ? arrowX_ : arrowX_ + arrowShiftForAppSettings(), 0);
    putOnScreen();
    Accessibility::postScreenChanged(nullptr);
    return model::isBalloonShowing();
}

void ConfigBalloonView::tellDelegateWillDisappear() {
    if (delegate_) delegate_->configBalloonViewWillDisappear(*this);
}

}  // namespace nw::app
