/*
 * Turns the argument list into a ShotOptions in one left-to-right pass that stops at the first bad
 * argument. The value parsers only answer nullopt; the main parser words the message. Rules that
 * span several options wait until the pass is over, so options may come in any order, while taps
 * keep theirs.
 */
#include "tools/nw-mainscreen-shot/ShotOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "mainscreen/cells/CellTags.h"
#include "mainscreen/places/MainViewIndex.h"
#include "tools/common/Tool.h"

namespace nw::tools::shot {

namespace {

std::optional<double> parseSeconds(const std::string& text) {
    // strtod alone would also take signs, leading blanks, exponents, hex, "inf" and "nan"; letting
    // only digits and dots through refuses them, negative times included.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The end check catches what the filter lets by: "1.2.3" stops at the second dot and "."
    // converts nothing. The limit itself is allowed: 600 passes, 600.5 does not.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v > kMaxSeconds) return std::nullopt;
    return v;
}

// "play", "top", "stop", "phrase=P[:upper|:lower]", "section=S[:upper|:lower]", "part=T".
std::optional<Tap> parseTap(const std::string& v) {
    if (v == "play") return Tap{TapKind::Play};
    if (v == "top") return Tap{TapKind::Top};
    if (v == "stop") return Tap{TapKind::Stop};
    const auto eq = v.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string what = v.substr(0, eq);
    std::string rest = v.substr(eq + 1);
    Tap t;
    int count = 0;
    if (what == "phrase") t.kind = TapKind::Phrase, count = kPhraseCellCount;
    else if (what == "section") t.kind = TapKind::Section, count = kSectionCellCount;
    else if (what == "part") t.kind = TapKind::Part, count = kPartCellCount;
    else return std::nullopt;
    // "phrase=3:lower" arrives with rest "3:lower"; the half is cut off, leaving "3" for the
    // integer parse. Without a colon the tap stays on the upper half. Parts have no halves, so
    // even "part=3:upper" is refused, as is the empty half in "phrase=3:".
    if (const auto colon = rest.find(':'); colon != std::string::npos) {
        const std::string half = rest.substr(colon + 1);
        rest.resize(colon);
        if (t.kind == TapKind::Part) return std::nullopt;
        if (half == "lower") t.lower = true;
        else if (half != "upper") return std::nullopt;
    }
    const auto n = parseInteger(rest, 0, count - 1);
    if (!n) return std::nullopt;
    t.index = static_cast<int>(*n);
    return t;
}

}  // namespace

// The half is written even when it was left out, so "phrase=3" reads back as "phrase=3:upper".
std::string tapName(const Tap& tap) {
    switch (tap.kind) {
        case TapKind::Play: return "play";
        case TapKind::Top: return "top";
        case TapKind::Stop: return "stop";
        case TapKind::Phrase: return "phrase=" + std::to_string(tap.index) + (tap.lower ? ":lower" : ":upper");
        case TapKind::Section: return "section=" + std::to_string(tap.index) + (tap.lower ? ":lower" : ":upper");
        case TapKind::Part: return "part=" + std::to_string(tap.index);
    }
    return "?";
}

// Both halves of a cell share one tag, so `lower` plays no part here.
int tapCellTag(const Tap& tap) {
    switch (tap.kind) {
        case TapKind::Phrase: return static_cast<int>(mainscreen::cells::phraseButtonTag(tap.index));
        case TapKind::Section: return static_cast<int>(mainscreen::cells::sectionButtonTag(tap.index));
        case TapKind::Part: return static_cast<int>(mainscreen::cells::trackButtonTag(tap.index));
        default: return 0;
    }
}

std::optional<ShotOptions> parseShotOptions(const std::vector<std::string>& a, std::string* error) {
    ShotOptions o;
    auto fail = [&](const std::string& why) -> std::optional<ShotOptions> {
        *error = why;
        return std::nullopt;
    };
    // These two options have plain defaults that cannot show whether a value was given, so flags
    // catch a repeat.
    bool seenDevice = false, seenSeconds = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& arg = a[i];
        // An option that reads the next argument must be listed here: the check below is what
        // keeps a[i + 1] and a[++i] within the list. The value is taken as it stands, even with a
        // leading dash.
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
            const auto t = parseTap(a[++i]);
            if (!t)
                return fail("--tap takes play, top, stop, phrase=0-207[:upper|:lower], section=0-25[:upper|:lower] "
                            "or part=0-7");
            o.taps.push_back(*t);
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
        } else if (arg == "--drag") {
            if (o.drag) return fail("--drag given twice");
            o.drag = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (o.png.empty() && !arg.empty()) {
            // An empty `png` means no file yet, so a second plain argument falls to the error
            // below. A lone "-" counts as a file name.
            o.png = arg;
        } else {
            return fail(arg.empty() ? "an empty file name" : "too many arguments");
        }
    }
    if (o.png.empty()) return fail("needs OUT.png");
    // Seconds default to 0, so this also refuses --mixdown with no --seconds at all.
    if (o.mixdown && o.seconds <= 0) return fail("--mixdown needs --seconds above 0");
    return o;
}

}  // namespace nw::tools::shot
