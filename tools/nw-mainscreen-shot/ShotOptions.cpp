#include "tools/nw-mainscreen-shot/ShotOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "mainscreen/places/MainViewIndex.h"
#include "tools/common/Tool.h"

namespace nw::tools::shot {

namespace {

std::optional<double> parseSeconds(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v > kMaxSeconds) return std::nullopt;
    return v;
}

}  // namespace

const char* tapName(Tap tap) {
    switch (tap) {
        case Tap::Play: return "play";
        case Tap::Top: return "top";
        case Tap::Stop: return "stop";
    }
    return "?";
}

std::optional<ShotOptions> parseShotOptions(const std::vector<std::string>& a, std::string* error) {
    ShotOptions o;
    auto fail = [&](const std::string& why) -> std::optional<ShotOptions> {
        *error = why;
        return std::nullopt;
    };
    bool seenDevice = false, seenSeconds = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& arg = a[i];
        const bool takesValue = arg == "--device" || arg == "--screen" || arg == "--project" || arg == "--tap" ||
                                arg == "--seconds" || arg == "--mixdown";
        if (takesValue && i + 1 >= a.size()) return fail(arg + " needs a value");
        if (arg == "--device") {
            const std::string& v = a[++i];
            if (seenDevice) return fail("--device given twice");
            seenDevice = true;
            if (v == "tablet") o.device = model::DeviceClass::Tablet;
            else if (v == "phone") o.device = model::DeviceClass::Phone;
            else if (v == "short") o.device = model::DeviceClass::ShortPhone;
            else return fail("--device takes tablet, phone or short");
        } else if (arg == "--screen") {
            if (o.screen) return fail("--screen given twice");
            const auto n = parseInteger(a[++i], 0, mainscreen::kMainViewPlaceCount - 1);
            if (!n) return fail("--screen takes a place from 0 to " + std::to_string(mainscreen::kMainViewPlaceCount - 1));
            o.screen = static_cast<int>(*n);
        } else if (arg == "--project") {
            if (o.project) return fail("--project given twice");
            if (a[i + 1].empty()) return fail("--project needs a file");
            o.project = a[++i];
        } else if (arg == "--tap") {
            const std::string& v = a[++i];
            if (v == "play") o.taps.push_back(Tap::Play);
            else if (v == "top") o.taps.push_back(Tap::Top);
            else if (v == "stop") o.taps.push_back(Tap::Stop);
            else return fail("--tap takes play, top or stop");
        } else if (arg == "--seconds") {
            if (seenSeconds) return fail("--seconds given twice");
            seenSeconds = true;
            const auto s = parseSeconds(a[++i]);
            if (!s) return fail("--seconds takes 0 to " + std::to_string(static_cast<int>(kMaxSeconds)));
            o.seconds = *s;
        } else if (arg == "--mixdown") {
            if (o.mixdown) return fail("--mixdown given twice");
            if (a[i + 1].empty()) return fail("--mixdown needs a file");
            o.mixdown = a[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (o.png.empty() && !arg.empty()) {
            o.png = arg;
        } else {
            return fail(arg.empty() ? "an empty file name" : "too many arguments");
        }
    }
    if (o.png.empty()) return fail("needs OUT.png");
    if (o.mixdown && o.seconds <= 0) return fail("--mixdown needs --seconds above 0");
    return o;
}

}  // namespace nw::tools::shot
