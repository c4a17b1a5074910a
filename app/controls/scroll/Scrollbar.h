// An image-drawn scroll bar bound to one scroll view (not owned): a thumb of
// five pieces mirroring the target's visible part, dragged to scroll it; a
// touch beside the thumb centres the thumb under the finger. The owner calls
// update() whenever the target scrolls or resizes; the bar does not watch it.
// Main thread only.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>

#include "app/controls/scroll/ScrollbarLayout.h"
#include "app/controls/gestures/ScrollView.h"

namespace nw::app {

class SlideGestureRecognizer;

class Scrollbar : public QWidget {
public:
    Scrollbar(const QRect& frame, ScrollView* targetScrollView, bool vertical, QWidget* parent = nullptr);

    void setScrollViewContentSize(double size) { scrollViewContentSize_ = size; }
    double backgroundSize() const { return vertical_ ? height() : width(); }
    // From the target as it is now.
    double barPosition() const;
    double barSize() const;
    // As last laid out.
    double laidOutBarPosition() const { return barPosition_; }
    double laidOutBarSize() const { return barSize_; }
    double barOffset() const { return barOffset_; }

    // Lays the thumb out from the target (hides QWidget::update on purpose:
    // the owner's "update" is this relayout, which also repaints).
    void update();
    void updateWithPosition(double position, double size);
    // The five pieces along the axis: edge, stretch, centre, stretch, edge.
    const std::array<QLabel*, 5>& pieces() const { return pieces_; }
    SlideGestureRecognizer* slideRecognizer() const { return slide_; }

private:
    void viewDidSlide();
    void scrollTo(double t);
    double contentLength() const;
    double frameLength() const;

    bool vertical_;
    QPointer<ScrollView> target_;
    double scrollViewContentSize_ = 0;
    double barPosition_ = 0, barSize_ = 0, barOffset_ = 0;
    ScrollbarLayout layout_;
    std::array<QLabel*, 5> pieces_{};
    SlideGestureRecognizer* slide_;
};

}  // namespace nw::app
