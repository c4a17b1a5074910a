// The buttons of the view selector and the sub-menu bars as data: each
// button's item, view tag, image stem and accessibility labels, the bars'
// background images, and the tags of the buttons and their disabled-state
// covers. Any thread (plain values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nw::mainscreen {

// The view selector: button of view type t has tag 1400 + t, its cover 1450 + t.
inline constexpr int kViewSelectionButtonTagBase = 1400;
inline constexpr int kViewSelectionCoverTagBase = 1450;
inline constexpr int kViewSelectionButtonCount = 9;
// The sub-menu bars: button of item i has tag 1500 + i, its cover 1550 + i.
inline constexpr int kSubMenuButtonTag = 1500;
inline constexpr int kSubMenuCoverTag = 1550;

struct BarItem {
    std::int64_t item;  // MainViewType or SubMenuItemType; -1 for the chord-assist button
    const char* stem;   // images: stem + "_off.png" (normal), stem + "_on.png" (selected)
    const char* english;
    const char* japanese;
};

// The nine screens, in view-type order.
const std::vector<BarItem>& viewSelectionItems();

// The buttons of sub-menu bar `type` (0 phrase edit, 1 section edit, 2
// effect) from top to bottom; the section-edit bar ends with the
// chord-assist button (item -1). Another type has none.
const std::vector<BarItem>& subMenuItems(std::int32_t type);
// The bar's background image name, or "" for another type.
std::string subMenuBackgroundImage(std::int32_t type);
// The first and last item of the bar's own range (0-4, 5-8, 9-12), or {0, -1}.
struct ItemRange {
    std::int64_t first = 0, last = -1;
    bool contains(std::int64_t item) const { return item >= first && item <= last; }
};
ItemRange subMenuItemRange(std::int32_t type);

// The label to show: Japanese when the user's first language is Japanese.
std::string accessibilityLabel(const BarItem& item, bool japanese);

}  // namespace nw::mainscreen
