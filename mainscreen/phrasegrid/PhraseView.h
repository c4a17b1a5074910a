// The phrase grid of the main screen (place 13, tag 1002): a scroll view of
// 26 columns of 8 phrase cells, built once, placed by the project's display
// order of sections and parts, each refreshed from the model and the
// sequencer by `update`. The main view controller keeps its offset in step
// with the section strip and the part column. Main thread only.
#pragma once

#include <QRect>
#include <cstdint>
#include <vector>

#include "app/controls/gestures/ScrollView.h"

namespace nw::mainscreen {

class PhraseButton;

class PhraseView : public app::ScrollView {
public:
    static constexpr int kViewTag = 1002;

    explicit PhraseView(const QRect& frame, QWidget* parent = nullptr);

    // A layout pass with the model's maps, then every cell's selection,
    // images, state, name, measure label and markers.
    void update();
    // nullptr stands for the model's map; nothing unless the maps have 26
    // and 8 entries.
    void updateLayoutWithSectionPositionsTrackPositions(const std::vector<std::int64_t>* sections,
                                                        const std::vector<std::int64_t>* parts);
    void updateMeasureLabels();
    // nullptr outside 0-207.
    PhraseButton* phraseButtonOfIndex(std::int64_t phrase) const;

private:
    std::vector<PhraseButton*> allPhraseButtons_;
};

}  // namespace nw::mainscreen
