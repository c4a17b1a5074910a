// The part colours the timelines draw blocks in: the nine model colours
// (pink, purple, blue, green, lime, yellow, orange, red, grey); -1 means the
// part's own colour, the entry of its index. Main thread only.
#pragma once

#include <QColor>
#include <cstdint>

namespace nw::timeline {

inline QColor partColor(std::int64_t colour, std::int64_t part) {
    static constexpr QRgb kColours[9] = {0xfff06aa8, 0xff9a5ad0, 0xff3a78e8, 0xff3cb860, 0xffa8d838,
                                         0xfff0d030, 0xfff09030, 0xffe03a3a, 0xff909098};
    const std::int64_t i = colour >= 0 && colour < 9 ? colour : ((part % 8) + 8) % 8;
    return QColor::fromRgba(kColours[i]);
}

}  // namespace nw::timeline
