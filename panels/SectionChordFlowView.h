// The section chord lane: the current section's chord slots on a beat line,
// with the section's length as the highlighted area. Drawn by whichever
// section panel holds it (the chord panel or the section settings panel).
// Main thread only.
#pragma once

#include <QRectF>
#include <cstdint>
#include <vector>

#include "panels/logic/ChordLane.h"
#include "timeline/DataDrawingView.h"

namespace nw::panels {

class SectionChordFlowView : public timeline::DataDrawingView {
public:
    explicit SectionChordFlowView(QWidget* parent = nullptr);

    void update() override;
    void updateHighlightedArea();

    // Read back for tests: the chords drawn, the highlighted beats (the
    // section's length) and the beats the lane spans.
    const std::vector<LaneChord>& chords() const { return chords_; }
    double highlightedBeats() const { return highlightedBeats_; }
    double visibleBeats() const { return visibleBeats_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The lane follows the pattern sequence, within the section's length.
    double sequencerPosition() const override;
    bool sequencerPlaying() const override;

private:
    std::vector<LaneChord> chords_;
    double highlightedBeats_ = 0;
    double visibleBeats_ = 0;
};

}  // namespace nw::panels
