// Where each place's view sits, in points, for the three device classes:
// the shared quantities of the content area and the frame table. Places
// 0-3 take their images' sizes, 7-9 give only an origin (the bars size
// themselves) and 30-32 size themselves. Any thread (plain values).
#pragma once

#include "model/AppUtility.h"

#include <cstdint>
#include <optional>

namespace nw::mainscreen {

struct PlaceRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PlaceRect&) const = default;
};

struct PlaceQuantities {
    double contentLeft;        // L
    double contentTop;         // T
    double contentWidth;       // W
    double panelHeight;        // H
    double gridHeight;         // G
    double tallPanelMargin;    // M: a tall panel is G + M high
    double sectionStripTop;
};

PlaceQuantities placeQuantities(model::DeviceClass device);

// The full frame of places 4-6, 10-29, 33 and 34; nullopt for the others.
std::optional<PlaceRect> placeFrame(std::int64_t place, model::DeviceClass device);
// The origin of the sub-menu bars 7-9, and of every place placeFrame gives.
std::optional<PlaceRect> placeOrigin(std::int64_t place, model::DeviceClass device);

// The frame images 1-3 against the background of place 0, both sizes
// already device-scaled: 1 and 2 flush with its bottom-right corner, 3 with
// its right edge, top at 127. nullopt for any other place.
std::optional<PlaceRect> frameImagePlaceFrame(std::int64_t place, double backgroundWidth, double backgroundHeight,
                                              double imageWidth, double imageHeight);

}  // namespace nw::mainscreen
