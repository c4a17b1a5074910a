// Stand-in for the sub-menu bars (places 7-9), until the main screen's own
// bars land: the items of its kind; update() taps the item ViewStates
// remembers for that kind, as it stands. Main thread only.
#pragma once

#include <cstdint>

#include "mainscreen/standins/ButtonColumnView.h"

namespace nw::mainscreen::standin {

class SubMenuView : public ButtonColumnView {
public:
    // type: 0 phrase edit (items 0-4), 1 section edit (5-8), 2 effect (9-12);
    // another type has no buttons. Sizes itself for the device class.
    SubMenuView(std::int32_t type, QWidget* parent);
    std::int32_t subMenuType() const { return type_; }
    void update();  // taps ViewStates' remembered item of its kind

private:
    std::int32_t type_;
};

}  // namespace nw::mainscreen::standin
