// Balloon pop-ups: a speech-balloon picture with controls on it, laid over
// the key window's root, closed by a tap anywhere outside the balloon (or
// escape). BalloonView is the general one; ConfigBalloonView hangs below the
// transport bar with its arrow under the project- or the app-settings button.
// One balloon at a time: both share the app-wide balloon flag, which follows
// the balloon on screen. A balloon stays its owner's; hidden, it waits as a
// hidden child of the root. Main thread only.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

#include "app/controls/views/TouchBlockingView.h"
#include "app/controls/gestures/GestureRecognizer.h"

namespace nw::app {

class BalloonView;
class ConfigBalloonView;
class TapGestureRecognizer;

class BalloonViewDelegate {
public:
    virtual ~BalloonViewDelegate() = default;
    virtual void balloonViewWillDisappear(BalloonView&) {}
};

class ConfigBalloonViewDelegate {
public:
    virtual ~ConfigBalloonViewDelegate() = default;
    virtual void configBalloonViewWillDisappear(ConfigBalloonView&) {}
};

// What both kinds share: the full-screen layer, the outside tap and escape,
// the flag and the notices.
class BalloonLayer : public TouchBlockingView, protected GestureRecognizerDelegate {
public:
    bool isOnScreen() const { return onScreen_; }
    // Content goes into the balloon, in the balloon's coordinates.
    void addSubview(QWidget* view);
    // Inside the balloon only.
    QWidget* viewWithTag(int tag) const;
    bool accessibilityPerformEscape();
    virtual void hide();

protected:
    BalloonLayer();
    ~BalloonLayer() override;
    // Puts the layer over the key window's root and raises the flag.
    bool putOnScreen();
    virtual void tellDelegateWillDisappear() = 0;
    // The area whose touches belong to the balloon's own controls.
    virtual QRect balloonFrame() const = 0;
    virtual QWidget* contentHolder() const = 0;
    bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TapGestureRecognizer* backgroundTap_;
    bool onScreen_ = false;
};

class BalloonView : public BalloonLayer {
public:
    BalloonView(QPointF origin, const QImage& image);
    // NO while a balloon is up or without a root to lie on.
    bool show();
    BalloonViewDelegate* delegate() const { return delegate_; }
    void setDelegate(BalloonViewDelegate* delegate) { delegate_ = delegate; }
    QLabel* balloon() const { return balloon_; }

protected:
    void tellDelegateWillDisappear() override;
    QRect balloonFrame() const override { return balloon_->geometry(); }
    QWidget* contentHolder() const override { return balloon_; }

private:
    QLabel* balloon_;
    BalloonViewDelegate* delegate_ = nullptr;
};

class ConfigBalloonView : public BalloonLayer {
public:
    ConfigBalloonView();
    // YES for the project settings, NO for the app settings; NO (and no
    // change) while a balloon is up.
    bool showForProjectSettings(bool project);
    ConfigBalloonViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ConfigBalloonViewDelegate* delegate) { delegate_ = delegate; }
    QWidget* container() const { return container_; }
    QLabel* balloonFrameView() const { return frame_; }
    QLabel* balloonArrow() const { return arrow_; }

protected:
    void tellDelegateWillDisappear() override;
    QRect balloonFrame() const override;
    QWidget* contentHolder() const override { return container_; }

private:
    QWidget* container_;
    QLabel* frame_;
    QLabel* arrow_;
    int arrowX_ = 0;
    ConfigBalloonViewDelegate* delegate_ = nullptr;
};

}  // namespace nw::app
