/*
 * Turns a device class and the caller's button sizes into frames, using fixed offsets and keeping
 * no state between calls. Both column functions move a running y down from a start that depends on
 * the device: the view selector adds its gap before certain buttons, the sub-menu bars add theirs
 * after each one. The cover functions return constants and don't depend on the columns.
 */
#include "mainscreen/bars/BarLayout.h"

namespace nw::mainscreen {

using model::DeviceClass;

namespace {

bool isTablet(DeviceClass device) { return device == DeviceClass::Tablet; }

// The extra room above the button of view type t that starts a group.
double groupGap(DeviceClass device, std::size_t type) {
    const bool tablet = isTablet(device);
    switch (type) {
    case 3: return tablet ? 52 : 27;  // part voice
    case 5: return tablet ? 20 : 8;   // section edit
    case 6: return tablet ? 21 : 8;   // song
    case 7: return tablet ? 21 : 8;   // mixer
    default: return 0;
    }
}

}  // namespace

std::vector<BarFrame> viewSelectionButtonFrames(DeviceClass device, double width, const std::vector<double>& heights) {
    const double x = isTablet(device) ? 7 : device == DeviceClass::ShortPhone ? 4 : 3;
    double y = isTablet(device) ? 37 : 19;
    std::vector<BarFrame> frames;
    for (std::size_t t = 0; t < heights.size(); ++t) {
        // The gap goes in before the frame is stored. On a phone with heights of 50, button 2
        // starts at 119 and button 3 at 119 + 50 + 27 = 196.
        y += groupGap(device, t);
        frames.push_back({x, y, width, heights[t]});
        y += heights[t];
    }
    return frames;
}

BarFrame viewSelectionCoverFrame(DeviceClass device) {
    if (isTablet(device)) return {3, 1, 84, 51};
    return {2, 1, device == DeviceClass::ShortPhone ? 42.0 : 52.0, 36};
}

std::vector<BarFrame> subMenuButtonFrames(DeviceClass device, std::int32_t type, const std::vector<BarSize>& sizes) {
    const bool tablet = isTablet(device);
    const bool effect = type == 2;
    const double x = tablet ? 10 : device == DeviceClass::ShortPhone ? 4 : 7;
    double y = effect ? (tablet ? 137 : 43) : (tablet ? 117 : 31);
    // The tablet test comes first, so type 2 has a gap of its own only off tablets.
    const double gap = tablet ? 12 : effect ? 6 : 1;
    std::vector<BarFrame> frames;
    for (const BarSize& size : sizes) {
        frames.push_back({x, y, size.width, size.height});
        y += size.height + gap;
    }
    return frames;
}

BarFrame subMenuCoverFrame(DeviceClass device) {
    if (isTablet(device)) return {4, 4, 130, 56};
    return {3, 2, device == DeviceClass::ShortPhone ? 61.0 : 70.0, 26};
}

}  // namespace nw::mainscreen
