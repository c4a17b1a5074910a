/*
 * Looks up a part's drawing colour, checking the range first so that values such as -2 or 9 give
 * grey and never index past the table.
 */
#include "mainscreen/standins/StripGeometry.h"

namespace nw::mainscreen::standin {

QColor partColour(std::int64_t colour) {
    static const QColor kColours[9] = {{224, 64, 64},  {240, 140, 40}, {230, 210, 50}, {90, 190, 70},  {40, 180, 170},
                                       {60, 120, 230}, {140, 90, 220}, {220, 90, 180}, {170, 170, 170}};
    if (colour < 0 || colour > 8) return QColor(96, 96, 96);
    return kColours[colour];
}

}  // namespace nw::mainscreen::standin
