// nw-mainscreen-shot's command line: the screenshot file, the device class,
// the place to show, the project, the taps in order (the transport bar's
// buttons and the main screen's phrase, section and part cells), the
// seconds of render cycles, the mixdown file and the section held mid-drag.
// Plain data and a parser; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mainscreen/cells/CellTags.h"
#include "model/AppUtility.h"

namespace nw::tools::shot {

enum class TapKind { Play, Top, Stop, Phrase, Section, Part };

// One tap: a transport button, or a cell by its index (phrase 0-207,
// section 0-25, part 0-7) on its upper or lower half.
struct Tap {
    TapKind kind = TapKind::Play;
    int index = -1;
    bool lower = false;
    bool operator==(const Tap&) const = default;
};

inline constexpr int kPhraseCellCount = mainscreen::cells::kCellPhraseCount;
inline constexpr int kSectionCellCount = mainscreen::cells::kCellSectionCount;
inline constexpr int kPartCellCount = mainscreen::cells::kCellPartCount;

struct ShotOptions {
    std::string png;
    model::DeviceClass device = model::DeviceClass::Tablet;
    std::optional<int> screen;    // a place 0-34 to show
    std::optional<std::string> project;  // null: a new project
    std::vector<Tap> taps;
    double seconds = 0;
    std::optional<std::string> mixdown;
    // Hold the current section's cell and move it along the strip, not
    // letting go, before the picture is taken.
    bool drag = false;
};

inline constexpr double kMaxSeconds = 600;

// The options, or nullopt with the reason for the usage line in `error`.
// `args` are the arguments after the program name.
std::optional<ShotOptions> parseShotOptions(const std::vector<std::string>& args, std::string* error);

// The tap as the command line names it ("play", "phrase=3:lower").
std::string tapName(const Tap& tap);
// The cell tag a cell tap aims at (300 + phrase, 200 + section, 100 + part), 0 for a transport tap.
int tapCellTag(const Tap& tap);

}  // namespace nw::tools::shot
