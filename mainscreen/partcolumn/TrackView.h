// The part column of the main screen (tag 1000): the eight part cells, one
// row each, placed by the common model's trackPositions; refreshed from the
// model by update(); and, on phones only, scrolled up or down while a part
// is dragged near its ends (a 0.1 s main-queue timer). The main view
// controller creates it in place 6 and keeps its vertical offset in step
// with the phrase grid. Main thread only.
#pragma once

#include <QPointF>
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/gestures/ScrollView.h"
#include "mainscreen/grid/AutoScroll.h"
#include "mainscreen/partcolumn/TrackButton.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::mainscreen {

class TrackView : public app::ScrollView {
public:
    static constexpr int kViewTag = 1000;

    explicit TrackView(const QRect& frame, QWidget* parent = nullptr);
    ~TrackView() override;

    // A layout pass with the model's map, the selection, mute and solo, then
    // each part's kind, name, voice name, voice link and instrument app.
    void update();
    // Nothing unless the map has 8 entries; the dragged part's cell is hidden.
    void updateLayoutWithTrackPositions(const std::vector<std::int64_t>& positions);
    void updateSelectedTrack();
    // The solo part shows mute off and solo on; the others their mute switch.
    void updateMuteSoloStates();
    // Cancels the hold of the current part's cell.
    void stopTouchAndHold();

    // A drag point in the coordinates of this view's parent (its frame's).
    void updateAutoScrollStateWithPoint(QPointF pointInSuperview);
    void stopAutoScroll();
    void onAutoScrollTimer();

    // Nothing outside 0-7.
    TrackButton* trackButtonOfIndex(std::int64_t part) const;
    const std::vector<TrackButton*>& allTrackButtons() const { return allTrackButtons_; }
    // The scroll state (tests).
    const grid::AutoScroll& autoScroll() const { return autoScroll_; }
    bool autoScrollTimerRunning() const { return autoScrollTimer_ != nullptr; }

private:
    std::vector<TrackButton*> allTrackButtons_;
    grid::AutoScroll autoScroll_;
    std::shared_ptr<dispatch::Timer> autoScrollTimer_;
};

}  // namespace nw::mainscreen
