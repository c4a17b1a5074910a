// nw-style bounce and bounce-sections: the bouncer's file forms, through the
// framework's internal targets (linked statically into this program; the
// shared library keeps its own copy hidden).
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/MapText.h"
#include "Arrangio/styleconv/SmfStyle.h"
#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"
#include "tools/nw-style/Commands.h"

namespace nw_style {
namespace {

namespace sc = Arrangio::styleconv;

// The same output flags as `nw-style render` (initial setup off, all
// controllers on), so both commands give the same bytes for one map.
void prepare(sc::CStyleBounceMap& bouncer, LogLines& log) {
    // The bouncer is given the address of the caller's log, so both callers declare `log` outside
    // the block that holds the bouncer: its lines are still there for refused() once the bouncer
    // is gone.
    bouncer.setLogger(&log);
    bouncer.setOutInitSetup(false);
    bouncer.setOutAllCC(true);
}

// The map sections the style's channel-table segments name; none when the
// style cannot be read (the bouncer then reports why).
long sectionsOf(const std::string& path) {
    auto bytes = nw::tools::readInputFile(path, nullptr);
    if (!bytes) return 0;
    sc::CSmfStyleDecorator style;
    if (style.load(bytes->data(), bytes->size())) return 0;
    long mask = 0;
    // Bit s stands for entry s of SectionMarkerStrings. A name found in several segments sets the
    // same bit again, and one that matches no entry adds nothing: matches at entries 0 and 3 give
    // 0x9.
    for (const auto& section : style.getSectionList())
        for (const std::string& name : section->nameList())
            for (int s = 0; s < 24; ++s)
                if (name == sc::SectionMarkerStrings[s]) mask |= 1L << s;
    return mask;
}

}  // namespace

// Hexadecimal is read here and everything else, a bare "0x" included, goes to parseInteger. "0x1F"
// gives 1 * 16 + 15 = 31.
std::optional<long> parseNumber(const std::string& text, long max) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        long value = 0;
        for (std::size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F'               ? c - 'A' + 10
                                                                   : -1;
            // Index 8 is the seventh digit after "0x", so an eighth is refused, leading zeros
            // counted. This keeps the value within 0xFFFFFFF, which fits even a 32-bit long, and
            // `max` is compared only afterwards.
            if (digit < 0 || i > 8) return std::nullopt;
            value = value * 16 + digit;
        }
        return value <= max ? std::optional<long>(value) : std::nullopt;
    }
    return nw::tools::parseInteger(text, 0, max);
}

int bounce(const nw::tools::Args& a) {
    if (a.size() != 3 && a.size() != 4) return nw::tools::usageError(kSpec, "wrong arguments for bounce");
    LogLines log;
    sc::Result r = 0;
    {
        // Declared before the bouncer, so the mutex is released only after the bouncer is
        // destroyed; `nw-style save` takes the same mutex around its engine calls.
        std::lock_guard lock(sc::bounce::renderMutex());
        sc::CStyleBounceMap bouncer;
        prepare(bouncer, log);
        r = bouncer.execute2(a[1].c_str(), a[2].c_str(), a.size() == 4 ? a[3].c_str() : nullptr);
        // Runs whatever execute2 returned, and while the lock is still held.
        sc::removeAllEventRcv();
    }
    if (r == 0) return 0;
    return refused(a[1] + " into " + a[2], "bounce", r, log.lines);
}

// Every argument is checked before the style is opened or the lock taken, so a usage error renders
// nothing.
int bounceSections(const nw::tools::Args& a) {
    if (a.size() < 5) return nw::tools::usageError(kSpec, "wrong arguments for bounce-sections");
    const auto root = nw::tools::parseInteger(a[3], 0, 11);
    if (!root) return nw::tools::usageError(kSpec, "ROOT must be a number from 0 to 11: " + a[3]);
    const auto type = nw::tools::parseInteger(a[4], 0, 34);
    if (!type) return nw::tools::usageError(kSpec, "TYPE must be a number from 0 to 34: " + a[4]);
    sc::CStyleBouncerParam param{};
    param.chordRoot = unsigned(*root);
    param.chordType = unsigned(*type);
    // --bass replaces bassRoot alone; bassType stays 127 in every run.
    param.bassRoot = 127;
    param.bassType = 127;
    // Left empty until --sections is given, so that an explicit mask of 0 is kept apart from no
    // mask at all.
    std::optional<long> mask;
    // Options come as name and value pairs, hence the step of 2; when one is repeated, the last
    // value wins.
    for (std::size_t i = 5; i < a.size(); i += 2) {
        if (i + 1 >= a.size()) return nw::tools::usageError(kSpec, a[i] + " needs a value");
        const std::string& v = a[i + 1];
        if (a[i] == "--bass") {
            const auto bass = nw::tools::parseInteger(v, 0, 11);
            if (!bass) return nw::tools::usageError(kSpec, "--bass must be a number from 0 to 11: " + v);
            param.bassRoot = unsigned(*bass);
        } else if (a[i] == "--measures") {
            const auto n = nw::tools::parseInteger(v, 1, 255);
            if (!n) return nw::tools::usageError(kSpec, "--measures must be a number from 1 to 255: " + v);
            param.fixedMeasures = true;
            param.measureCount = std::int32_t(*n);
        } else if (a[i] == "--sections") {
            const auto m = parseNumber(v, 0xFFFFFF);
            if (!m) return nw::tools::usageError(kSpec, "--sections must be a mask of 24 bits: " + v);
            mask = *m;
        } else {
            return nw::tools::usageError(kSpec, "unknown option for bounce-sections: " + a[i]);
        }
    }
    // The style is searched for its sections only without --sections; a given mask is passed on
    // without comparing it with the style.
    if (!mask) mask = sectionsOf(a[1]);
    // One flag per section, lowest bit first: a mask of 0x5 sets usedSection[0] and usedSection[2]
    // to 1 and the other 22 to 0.
    for (int s = 0; s < 24; ++s) param.usedSection[s] = std::uint8_t((*mask >> s) & 1);
    LogLines log;
    sc::Result r = 0;
    {
        std::lock_guard lock(sc::bounce::renderMutex());
        sc::CStyleBounceMap bouncer;
        prepare(bouncer, log);
        r = bouncer.execute(a[1].c_str(), a[2].c_str(), param);
        sc::removeAllEventRcv();
    }
    if (r == 0) return 0;
    return refused(a[1] + " into " + a[2], "bounce", r, log.lines);
}

}  // namespace nw_style
