// The section strip: one scrolling row of the 26 section cells, placed by
// the common model's display order (sectionPositions), refreshed from the
// model and the sequencer's records, marking the current section, and
// scrolling on its own while a dragged section nears either end (a 0.1 s
// timer on the main queue). The chord-assist screen builds a second strip
// with its cells marked forACAView. Main thread only.
#pragma once

#include <QPointF>
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/gestures/ScrollView.h"
#include "mainscreen/grid/AutoScroll.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::mainscreen {

class SectionButton;

class SectionView : public app::ScrollView {
public:
    static constexpr int kViewTag = 1001;

    SectionView(const QRect& frame, bool forACAView, QWidget* parent = nullptr);
    ~SectionView() override;

    // A layout pass with the model's map, the current section, the names
    // and the measure labels.
    void update();
    // Nothing unless the map has 26 entries; the dragged section's cell is
    // hidden, the others shown; the letters follow the map unless a section
    // is dragged in the phrase view.
    void updateLayoutWithSectionPositions(const std::vector<std::int64_t>& positions);
    void updateSelectedSection();
    // Restores the playing and waiting cells from the sequencer's records.
    void updateSectionPlayingState();
    void updateMeasureLabels();
    void stopTouchAndHold();

    // A drag point in the coordinates of the strip's parent (those of its frame).
    void updateAutoScrollStateWithPoint(QPointF pointInSuperview);
    void stopAutoScroll();
    // One tick of the auto-scroll timer.
    void onAutoScrollTimer();
    bool isAutoScrolling() const { return timer_ != nullptr; }
    std::int64_t autoScrollDirection() const { return autoScroll_.direction(); }
    std::int64_t autoScrollCount() const { return autoScroll_.count(); }

    // nullptr outside 0-25.
    SectionButton* sectionButtonOfIndex(std::int64_t section) const;
    bool isForACAView() const { return forACA_; }

private:
    std::vector<SectionButton*> allSectionButtons_;
    grid::AutoScroll autoScroll_;
    std::shared_ptr<dispatch::Timer> timer_;
    bool forACA_ = false;
};

}  // namespace nw::mainscreen
