// Stand-in for the section strip (place 11, tag 1001), until the main
// screen's own strip lands: keeps the state and measure label of its 26
// section cells, draws them fitted into the view, and records its calls.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "content/views/RecordingView.h"
#include "mainscreen/standins/StripGeometry.h"

namespace nw::mainscreen::standin {

class SectionView : public content::views::standin::RecordingView {
public:
    explicit SectionView(QWidget* parent);
    void update();
    void stopTouchAndHold();
    // 0 idle, 1 last played, 2 waiting, 3 playing; a section outside 0-25 changes nothing.
    void setSectionButtonState(std::int64_t section, std::int32_t state);
    std::int32_t sectionButtonState(std::int64_t section) const;  // -1 outside 0-25
    void setSectionMeasureLabel(std::int64_t section, std::int64_t measure);
    std::int64_t sectionMeasureLabel(std::int64_t section) const;  // -1: none shown

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::array<std::int32_t, kStandinSectionCount> states_{};
    std::array<std::int64_t, kStandinSectionCount> measures_{};
};

}  // namespace nw::mainscreen::standin
