#include "app/controls/views/PaintedView.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindowStateChangeEvent>

namespace nw::app {

namespace {
bool isBackgroundState(Qt::ApplicationState state) {
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}
}  // namespace

PaintedView::PaintedView(QWidget* parent) : QWidget(parent), applicationState_(QGuiApplication::applicationState()) {
    // Qt's application state is how the window system tells every widget
    // that the app went to the background or came back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateDidChange(state); });
}

PaintedView::~PaintedView() = default;

bool PaintedView::isDrawable() const {
    return !isBackgroundState(applicationState_) && !window()->isMinimized();
}

// The top-level window's state changes go to the window alone: watch it for
// the un-minimize that brings the app back.
void PaintedView::watchWindow() {
    QWidget* top = window();
    if (top == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    if (top != this) top->installEventFilter(this);
}

bool PaintedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !watchedWindow_->isMinimized()) draw();
    }
    return QWidget::eventFilter(watched, event);
}

void PaintedView::applicationStateDidChange(Qt::ApplicationState state) {
    const bool wasBackground = isBackgroundState(applicationState_);
    applicationState_ = state;
    if (wasBackground && !isBackgroundState(state)) draw();
}

void PaintedView::draw() {
    watchWindow();
    if (!isDrawable()) return;
    const QSize size = this->size();
    if (backing_.size() != size) backing_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    backing_.fill(Qt::transparent);
    if (!size.isEmpty()) {
        QPainter painter(&backing_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        drawMain(painter);
    }
    ++numberOfDraws_;
    update();
}

void PaintedView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The palette's background (if any) shows through the transparent parts.
    if (autoFillBackground()) painter.fillRect(event->rect(), palette().window());
    if (!backing_.isNull()) painter.drawImage(QPoint(0, 0), backing_);
}

void PaintedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    draw();
}

}  // namespace nw::app
