// Where the bars' buttons and covers sit, per device class: the view
// selector's one column with its group gaps, the sub-menu bars' column, and
// the disabled-state covers in their button's coordinates. Button sizes
// come from the images. Any thread (plain values).
#pragma once

#include <cstdint>
#include <vector>

#include "model/AppUtility.h"

namespace nw::mainscreen {

struct BarFrame {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const BarFrame&) const = default;
};

// The frames of the view selector's buttons, one per height given (in
// view-type order, all `width` wide).
std::vector<BarFrame> viewSelectionButtonFrames(model::DeviceClass device, double width,
                                                const std::vector<double>& heights);
// A view selector cover in its button's coordinates.
BarFrame viewSelectionCoverFrame(model::DeviceClass device);

// The frames of the buttons of sub-menu bar `type`, top to bottom, one per
// size given.
struct BarSize {
    double width = 0, height = 0;
};
std::vector<BarFrame> subMenuButtonFrames(model::DeviceClass device, std::int32_t type,
                                          const std::vector<BarSize>& sizes);
// A sub-menu cover in its button's coordinates.
BarFrame subMenuCoverFrame(model::DeviceClass device);

// The tap rule both bars share: a tap on the button already selected is
// ignored unless the should-update flag is set; a handled tap selects the
// button, and the flag is cleared once the handler ran.
class BarTapRule {
public:
    // Whether the tap on `item` goes through (the item is then selected).
    bool tap(std::int64_t item) {
        if (!shouldUpdate_ && item == selected_) return false;
        selected_ = item;
        return true;
    }
    void tapHandled() { shouldUpdate_ = false; }
    std::int64_t selected() const { return selected_; }  // -1 before the first tap
    bool shouldUpdate() const { return shouldUpdate_; }
    void setShouldUpdate(bool should) { shouldUpdate_ = should; }

private:
    std::int64_t selected_ = -1;
    bool shouldUpdate_ = false;
};

}  // namespace nw::mainscreen
