// The base of the main screen's part, phrase and section buttons: it turns
// touches into a single tap (upper or lower half), a double tap, a touch and
// hold, and shows the app's one edit menu with the items a subclass offers.
// It does nothing with these itself; subclasses override the hooks. Touches
// that begin inside an ignorable subview feed no recogniser, so that
// subview's own controls keep working. Main thread only.
#pragma once

#include <QMenu>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/gestures/GestureRecognizer.h"

namespace nw::app {

class TapGestureRecognizer;
class LongPressGestureRecognizer;

// An edit-menu item: its title and the action it performs, named so that the
// view can answer which actions it can perform.
struct MenuItem {
    QString title;
    std::string action;
    std::function<void()> perform;
};

// The app's one edit menu (the platform's shared menu controller).
class EditMenu {
public:
    static QMenu& shared();
    static bool isVisible();
    // The items last set, in order.
    static const std::vector<MenuItem>& items();
    static void setItems(std::vector<MenuItem> items);
    // Where the menu last pointed, in the coordinates of the view it was shown from.
    static QPointF lastPoint();
    static void showFrom(QWidget* view, QPointF point);
    static void hide();
};

class TouchEventDetectableView : public QWidget, protected GestureRecognizerDelegate {
public:
    explicit TouchEventDetectableView(const QRect& frame, QWidget* parent = nullptr);
    ~TouchEventDetectableView() override;

    // Hooks for subclasses; the base does nothing.
    virtual void viewDidTap(GestureRecognizer& recognizer, bool onUpperHalf);
    virtual void viewDidDoubleTap(GestureRecognizer& recognizer);
    // Called at every state change of the hold.
    virtual void viewDidTouchAndHold(GestureRecognizer& recognizer);
    virtual std::vector<QWidget*> ignorableViews() const { return {}; }
    virtual std::vector<MenuItem> menuItems() const { return {}; }

    void resetDoubleTap();
    void resetTouchAndHold();
    bool isMenuVisible() const { return EditMenu::isVisible(); }
    void showMenuAtPoint(QPointF point);
    void hideMenu();
    bool canBecomeFirstResponder() const { return true; }
    bool canPerformAction(const std::string& action) const;

    TapGestureRecognizer* doubleTapGestureRecognizer() const { return doubleTap_; }
    LongPressGestureRecognizer* longPressGestureRecognizer() const { return longPress_; }

protected:
    bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;

private:
    void didTap(GestureRecognizer& recognizer);

    TapGestureRecognizer* singleTap_;
    TapGestureRecognizer* doubleTap_;
    LongPressGestureRecognizer* longPress_;
};

}  // namespace nw::app
