/*
 * Translates between list rows, stored values and names through two tables, one ordered by row and
 * the other by value, so a row must become a value before it can be named.
 */
#include "content/views/MidiHardwareRows.h"

namespace nw::content::views {

namespace {
// Display order of the hardware list: the instruments by family, newest first.
constexpr std::int64_t kRowParameters[kHardwareRowCount] = {0, 2, 4, 7, 6, 1, 3, 5};
// Indexed by externalDevice.
constexpr const char* kParameterNames[kHardwareRowCount] = {
    "----",           "VANTRA KS",   "VANTRA KF",     "VANTRA-RACK KS",
    "Q94 KS / Q74 KS", "QDL6 / QDL8", "TR37 / TR73",   "QDLF6 / QDLF8",
};
}  // namespace

std::int64_t hardwareParameterFromDisplay(std::int64_t row) {
    return row >= 0 && row < kHardwareRowCount ? kRowParameters[row] : 0;
}

// Searches the row table backwards: value 7 is found at row 3, while 9 matches nothing and gives
// row 0.
std::int64_t hardwareDisplayFromParameter(std::int64_t parameter) {
    for (std::int64_t row = 0; row < kHardwareRowCount; ++row)
        if (kRowParameters[row] == parameter) return row;
    return 0;
}

std::string hardwareNameFromParameter(std::int64_t parameter) {
    return parameter >= 0 && parameter < kHardwareRowCount ? kParameterNames[parameter] : kParameterNames[0];
}

}  // namespace nw::content::views
