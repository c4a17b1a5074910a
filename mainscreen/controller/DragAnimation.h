// The short animations of a drag: cells sliding to the frames a new order
// gives them, the picture scaling into the drop marker or fading out. Each
// runs for `duration()` seconds (0.3 unless set; 0 applies the end at once
// and calls the completion before returning), touches stay allowed while
// it runs. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantAnimation>
#include <functional>
#include <vector>

#include "mainscreen/drag/DragPicture.h"

namespace nw::app {
class ScrollView;
}

namespace nw::mainscreen {

class DragAnimation : public QObject {
public:
    DragAnimation() = default;
    ~DragAnimation() override;

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds < 0 ? 0 : seconds; }

    // Calls `layout` (which sets the cells' final frames) and slides each
    // cell of the views' content whose frame it changed from where it was
    // to its new frame. A slide still under way in those views stops where
    // it is first, so a new order takes over from there.
    void animateLayout(const std::vector<app::ScrollView*>& views, const std::function<void()>& layout);

    // Calls `step` with the progress 0..1 along the animation and then
    // `completion` (finished: false when it was stopped first). The running
    // animation, or nullptr when it ended at once (a duration of 0).
    QVariantAnimation* animate(std::function<void(double)> step,
                               std::function<void(bool finished)> completion = {});

    // Stops the cells' slides where they are (a layout without animation
    // follows), leaving the other animations running.
    void stopSlides();

    // Jumps every running animation to its end (its completions run).
    void finishAll();
    bool isRunning() const;

private:
    struct Slide {
        QPointer<QWidget> cell;
        QRect from, to;
    };
    QVariantAnimation* start(std::function<void(double)> step, std::function<void(bool)> completion);

    double duration_ = drag::kDragAnimationSeconds;
    std::vector<QPointer<QVariantAnimation>> running_;
    // The cells each running layout slide moves (to stop it on a new layout).
    std::vector<std::pair<QPointer<QVariantAnimation>, std::vector<QPointer<QWidget>>>> slides_;
};

}  // namespace nw::mainscreen
