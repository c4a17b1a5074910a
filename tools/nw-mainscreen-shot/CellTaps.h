// nw-mainscreen-shot's taps on the main screen's cells and its held drag:
// a cell is found in the screen by its tag and clicked through QTest on its
// upper or lower half; the drag holds the current section's cell past the
// hold time and moves it along the strip without letting go. The tapped
// cells' states are read back for the tool's closing lines. Main thread only.
#pragma once

#include <string>

class QWidget;

namespace nw::platform {
class ManualClock;
}

namespace nw::tools::shot {

struct Tap;

// Empty, or why the cell cannot be tapped (not on the screen, hidden).
std::string tapCell(QWidget& screen, const Tap& tap);

// "cell TAG state N": a phrase cell's state (0-4), a section cell's (0-3),
// a part cell's 1 when it is the current part, else 0. Empty when the cell
// is not on the screen.
std::string cellStateLine(QWidget& screen, const Tap& tap);

// Presses the current section's cell, lets `clock` pass the hold time,
// and moves the finger two and a half cells along the strip, keeping it
// down. Empty, or why the drag cannot be made.
std::string holdSectionMidDrag(QWidget& screen, platform::ManualClock& clock);

}  // namespace nw::tools::shot
