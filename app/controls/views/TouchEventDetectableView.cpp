#include "app/controls/views/TouchEventDetectableView.h"

#include <QAction>

#include "app/controls/gestures/LongPressGestureRecognizer.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "app/shell/AppWindow.h"
#include "model/AppUtility.h"

namespace nw::app {

namespace {
std::vector<MenuItem>& menuItemsNow() {
    static std::vector<MenuItem> items;
    return items;
}
QPointF& menuPoint() {
    static QPointF point;
    return point;
}
// The top bar a phone's menu must stay clear of, in root points.
constexpr double kPhoneMenuTop = 74;
}  // namespace

QMenu& EditMenu::shared() {
    static QMenu* menu = new QMenu();  // lives for the process, like the platform's controller
    return *menu;
}

bool EditMenu::isVisible() { return shared().isVisible(); }
const std::vector<MenuItem>& EditMenu::items() { return menuItemsNow(); }
QPointF EditMenu::lastPoint() { return menuPoint(); }

void EditMenu::setItems(std::vector<MenuItem> items) {
    QMenu& menu = shared();
    menu.clear();
    menuItemsNow() = std::move(items);
    for (const MenuItem& item : menuItemsNow()) {
        QAction* a = menu.addAction(item.title);
        auto perform = item.perform;
        QObject::connect(a, &QAction::triggered, &menu, [perform] {
            if (perform) perform();
        });
    }
}

void EditMenu::showFrom(QWidget* view, QPointF point) {
    menuPoint() = point;
    shared().popup(view->mapToGlobal(point.toPoint()));
}

void EditMenu::hide() { shared().hide(); }

TouchEventDetectableView::TouchEventDetectableView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    // The single tap does not wait for the double tap: the first tap of a
    // double tap is reported as a single tap as well.
    singleTap_ = new TapGestureRecognizer([this](GestureRecognizer& r) { didTap(r); });
    doubleTap_ = new TapGestureRecognizer([this](GestureRecognizer& r) { viewDidDoubleTap(r); });
    doubleTap_->setNumberOfTapsRequired(2);
    longPress_ = new LongPressGestureRecognizer([this](GestureRecognizer& r) { viewDidTouchAndHold(r); });
    for (GestureRecognizer* r : std::initializer_list<GestureRecognizer*>{singleTap_, doubleTap_, longPress_}) {
        r->setDelegate(this);
        r->attach(this);
    }
}

TouchEventDetectableView::~TouchEventDetectableView() {
    for (GestureRecognizer* r : std::initializer_list<GestureRecognizer*>{singleTap_, doubleTap_, longPress_})
        r->setDelegate(nullptr);
}

void TouchEventDetectableView::viewDidTap(GestureRecognizer&, bool) {}
void TouchEventDetectableView::viewDidDoubleTap(GestureRecognizer&) {}
void TouchEventDetectableView::viewDidTouchAndHold(GestureRecognizer&) {}

void TouchEventDetectableView::didTap(GestureRecognizer& r) {
    // The middle line counts as the lower half.
    viewDidTap(r, r.locationIn(this).y() < height() / 2.0);
}

void TouchEventDetectableView::resetDoubleTap() {
    doubleTap_->setEnabled(false);
    doubleTap_->setEnabled(true);
}

void TouchEventDetectableView::resetTouchAndHold() {
    longPress_->setEnabled(false);
    longPress_->setEnabled(true);
}

bool TouchEventDetectableView::shouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
    const QPoint at = touch.locationIn(this).toPoint();
    for (QWidget* v : ignorableViews()) {
        if (v && v->geometry().contains(at)) return false;
    }
    return true;
}

void TouchEventDetectableView::showMenuAtPoint(QPointF point) {
    if (EditMenu::isVisible()) return;
    AppWindow* window = AppWindow::keyWindow();
    if (model::isPhone() && window) {
        // Clear of the phone's top bar: a point above root y 74 in a view that
        // reaches down to 74 moves down to it.
        const double rootY = mapTo(window->rootView(), point.toPoint()).y();
        if (rootY < kPhoneMenuTop && rootY - point.y() + height() >= kPhoneMenuTop)
            point.setY(point.y() + (kPhoneMenuTop - rootY));
    }
    EditMenu::setItems(menuItems());
    EditMenu::showFrom(this, point);
}

void TouchEventDetectableView::hideMenu() {
    if (EditMenu::isVisible()) EditMenu::hide();
}

bool TouchEventDetectableView::canPerformAction(const std::string& action) const {
    for (const MenuItem& item : menuItems()) {
        if (item.action == action) return true;
    }
    return false;
}

}  // namespace nw::app
