// nw-mainscreen-shot's command line: the screenshot file, the device class,
// the place to show, the project, the transport taps in order, the seconds
// of render cycles and the mixdown file. Plain data and a parser; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/AppUtility.h"

namespace nw::tools::shot {

enum class Tap { Play, Top, Stop };

struct ShotOptions {
    std::string png;
    model::DeviceClass device = model::DeviceClass::Tablet;
    std::optional<int> screen;    // a place 0-34 to show
    std::optional<std::string> project;  // null: a new project
    std::vector<Tap> taps;
    double seconds = 0;
    std::optional<std::string> mixdown;
};

inline constexpr double kMaxSeconds = 600;

// The options, or nullopt with the reason for the usage line in `error`.
// `args` are the arguments after the program name.
std::optional<ShotOptions> parseShotOptions(const std::vector<std::string>& args, std::string* error);

const char* tapName(Tap tap);

}  // namespace nw::tools::shot
