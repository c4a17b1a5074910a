// The hardware list of the MIDI settings page: its eight rows, the stored
// external-instrument value each stands for (AppModel externalDevice) and the
// name shown for it. Plain rules, no widgets; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace nw::content::views {

inline constexpr std::int64_t kHardwareRowCount = 8;

// The value of a row; 0 ("----") for a row outside 0 to 7.
std::int64_t hardwareParameterFromDisplay(std::int64_t row);
// The first row holding the value; 0 when none does.
std::int64_t hardwareDisplayFromParameter(std::int64_t parameter);
// The name of a value; "----" for 0 and for a value no row holds (a settings
// file written elsewhere may carry one), like the row such a value selects.
std::string hardwareNameFromParameter(std::int64_t parameter);

}  // namespace nw::content::views
