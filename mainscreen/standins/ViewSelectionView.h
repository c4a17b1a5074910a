// Stand-in for the view selector (place 5), until the main screen's own
// bar lands: nine buttons, one per top-level screen (0 phrase view to 8
// effect); update() taps the one ViewStates' selectedView names. Main thread only.
#pragma once

#include <cstdint>

#include "mainscreen/standins/ButtonColumnView.h"

namespace nw::mainscreen::standin {

class ViewSelectionView : public ButtonColumnView {
public:
    explicit ViewSelectionView(QWidget* parent);
    void update();  // taps ViewStates' selectedView
};

}  // namespace nw::mainscreen::standin
