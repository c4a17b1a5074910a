// Stand-in for the part column (place 6, tag 1000), until the main screen's
// own part column lands: draws its name and the eight part cells and
// records its calls. Main thread only.
#pragma once

#include <cstdint>

#include "content/views/RecordingView.h"
#include "mainscreen/standins/StripGeometry.h"

namespace nw::mainscreen::standin {

class TrackView : public content::views::standin::RecordingView {
public:
    explicit TrackView(QWidget* parent);
    void update();
    void stopTouchAndHold();

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace nw::mainscreen::standin
