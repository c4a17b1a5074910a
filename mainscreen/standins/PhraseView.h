// Stand-in for the phrase grid (place 13, tag 1002), until the main
// screen's own grid lands: keeps the state and colour of its 208 phrase
// cells (index = part + 8 x section), draws the 26 x 8 cells in their states
// fitted into the view, and records its calls. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "content/views/RecordingView.h"
#include "mainscreen/standins/StripGeometry.h"

namespace nw::mainscreen::standin {

class PhraseView : public content::views::standin::RecordingView {
public:
    // The colour cells have before any is given (the neutral one).
    static constexpr std::int64_t kNeutralColour = 9;

    explicit PhraseView(QWidget* parent);
    void update();
    // 0 empty, 1 idle, 2 active and stopped, 3 waiting, 4 playing; -1 outside 0-207.
    std::int32_t phraseButtonState(std::int64_t phrase) const;
    // A phrase outside 0-207 changes nothing.
    void setPhraseButtonState(std::int64_t phrase, std::int32_t state);
    // Colour -1 changes nothing; 0-8 are the part colours; another value leaves the cell without colour.
    void updatePhraseCellImages(std::int64_t phrase, std::int64_t colour);
    std::int64_t phraseCellColour(std::int64_t phrase) const;  // -2 outside 0-207 or without colour
    void phraseValidityDidChange(std::int64_t phrase);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::array<std::int32_t, kStandinPhraseCount> states_{};
    std::array<std::int64_t, kStandinPhraseCount> colours_{};
};

}  // namespace nw::mainscreen::standin
