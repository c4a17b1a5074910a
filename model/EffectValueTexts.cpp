// The value-name tables of the effect parameters. Most are computed from the
// rule that defines them; the irregular ones are listed.
#include "model/EffectTables.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace nw::model::effect_texts {
namespace {

// Arguments are checked against the format at compile time, so a long, as in hundredths, needs %ld
// and not %d.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 63 characters is cut to fit the buffer, so use this only for short value texts.
std::string format(const char* fmt, ...) {
    char buf[64];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// Calls text with 0 to count - 1 in order, so the text of value v lands at texts[v]. The return
// paths of a lambda passed here must agree on one type, hence the literals wrapped in std::string
// below.
template <class F>
ValueNameTable build(int count, F text) {
    ValueNameTable t;
    t.texts.reserve(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) t.texts.push_back(text(v));
    return t;
}

// The position in the braces is the value: inserting an entry shifts the text of each value behind
// it.
ValueNameTable list(std::initializer_list<const char*> texts) {
    ValueNameTable t;
    for (const char* s : texts) t.texts.emplace_back(s);
    return t;
}

// A signed whole number with its sign, and a bare "0".
std::string signedWhole(int n, const char* unit) { return n == 0 ? format("0%s", unit) : format("%+d%s", n, unit); }

// Hundredths of a unit written with two decimals, exactly (no binary rounding).
std::string hundredths(long h, const char* unit) { return format("%ld.%02ld%s", h / 100, h % 100, unit); }

}  // namespace

// The static table lives until the program ends, so an EffectParamDesc may keep a pointer to it.
const ValueNameTable& reverbTime() {
    static const ValueNameTable t = build(70, [](int v) {
        // Works in whole tenths of a second: steps of 0.1 up to "5.0s" at 47, of 0.5 up to "10.0s"
        // at 57, of 1 up to "20.0s" at 67, then 25 and 30. Value 50 gives 55 + 2 * 5 = 65, shown
        // as "6.5s".
        int tenths = v <= 47 ? 3 + v : v <= 57 ? 55 + (v - 48) * 5 : v <= 67 ? 110 + (v - 58) * 10 : v == 68 ? 250 : 300;
        return format("%d.%ds", tenths / 10, tenths % 10);
    });
    return t;
}

const ValueNameTable& delay() {
    // Linear from "0.1ms" at 0 to "200.0ms" at 127; value 1 gives 0.1 + 1.574, shown as "1.7ms".
    static const ValueNameTable t = build(128, [](int v) { return format("%.1fms", 0.1 + v * 199.9 / 127.0); });
    return t;
}

const ValueNameTable& frequency() {
    // Holds 61 texts, so valid values are 0..60; value 34 is "1.0kHz".
    static const ValueNameTable t = list({
        "20Hz", "22Hz", "25Hz", "28Hz", "32Hz", "36Hz", "40Hz", "45Hz", "50Hz", "56Hz", "63Hz", "70Hz", "80Hz",
        "90Hz", "100Hz", "110Hz", "125Hz", "140Hz", "160Hz", "180Hz", "200Hz", "225Hz", "250Hz", "280Hz",
        "315Hz", "355Hz", "400Hz", "450Hz", "500Hz", "560Hz", "630Hz", "700Hz", "800Hz", "900Hz", "1.0kHz",
        "1.1kHz", "1.2kHz", "1.4kHz", "1.6kHz", "1.8kHz", "2.0kHz", "2.2kHz", "2.5kHz", "2.8kHz", "3.2kHz",
        "3.6kHz", "4.0kHz", "4.5kHz", "5.0kHz", "5.6kHz", "6.3kHz", "7.0kHz", "8.0kHz", "9.0kHz", "10.0kHz",
        "11.0kHz", "12.0kHz", "14.0kHz", "16.0kHz", "18.0kHz", "20.0kHz"});
    return t;
}

const ValueNameTable& balance() {
    // The 129th entry makes both ends reach 64: "E64>R" at 0, "E<R64" at 128.
    static const ValueNameTable t = build(129, [](int v) {
        if (v < 64) return format("E%d>R", 64 - v);
        if (v == 64) return std::string("E=R");
        return format("E<R%d", v - 64);
    });
    return t;
}

const ValueNameTable& feedback() {
    // Value 0 has an empty text but keeps its slot, so later values stay aligned. Value 1 gives
    // -63 * 100 / 63.5, shown as "-99.21%", and 64 gives "0.00%".
    static const ValueNameTable t =
        build(128, [](int v) { return v == 0 ? std::string() : format("%.2f%%", (v - 64) * 100.0 / 63.5); });
    return t;
}

const ValueNameTable& chorusFeedback() {
    // Dividing by 63 puts the full 72.29 at both ends: "-72.29%" at 1 and "72.29%" at 127.
    static const ValueNameTable t =
        build(128, [](int v) { return v == 0 ? std::string() : format("%.2f%%", (v - 64) * 72.29 / 63.0); });
    return t;
}

// The LFO frequency texts are known to us only at these ten values. Between
// them we interpolate linearly (which keeps the curve rising), in hundredths
// of a hertz; the texts carry two decimals below 101 and one from 101 on.
const ValueNameTable& lfoFrequency() {
    struct Knot {
        int value;
        long hundredths;
    };
    static constexpr Knot knots[] = {{0, 0},      {1, 4},      {32, 135},   {64, 269},   {96, 841},
                                     {100, 976},  {101, 1010}, {110, 1620}, {126, 3700}, {127, 3970}};
    static const ValueNameTable t = build(128, [](int v) {
        // Finds the segment whose upper knot is the first at or above v. The last knot is 127, the
        // highest v, so k + 1 stays inside the array; raising the count needs a further knot.
        std::size_t k = 0;
        while (knots[k + 1].value < v) ++k;
        const Knot& a = knots[k];
        const Knot& b = knots[k + 1];
        const long span = b.value - a.value;
        // Doubling the product and adding span before dividing by 2 * span rounds to the nearest
        // hundredth in integers. For v = 16 this is 4 + (131 * 15 * 2 + 31) / 62 = 67, shown as
        // "0.67Hz".
        const long h = a.hundredths + ((b.hundredths - a.hundredths) * (v - a.value) * 2 + span) / (2 * span);
        if (v < 101) return hundredths(h, "Hz");
        // Rounds hundredths to tenths, half up: v = 105 gives h = 1281, then 128, shown as
        // "12.8Hz".
        const long tenths = (h + 5) / 10;
        return format("%ld.%ldHz", tenths / 10, tenths % 10);
    });
    return t;
}

// floor(v x 128 / 127 x 4) / 4 / 128 x 100 percent, rounded half up in exact
// integers: printf's "%.2f" of 3.125 would give "3.12" where "3.13" is meant.
const ValueNameTable& depth() {
    static const ValueNameTable t = build(128, [](int v) {
        // The integer division is the floor in the rule above. Value 4 gives 2048 / 127 = 16
        // quarters, and the next line turns that into (160000 + 256) / 512 = 313, shown as
        // "3.13%".
        const long quarters = static_cast<long>(v) * 512 / 127;
        return hundredths((quarters * 10000 + 256) / 512, "%");
    });
    return t;
}

const ValueNameTable& delayOffset() {
    static const char* const upper[] = {"11.1ms", "12.2ms", "13.3ms", "14.4ms", "15.5ms", "17.1ms", "18.6ms",
                                        "20.2ms", "21.8ms", "23.3ms", "24.9ms", "26.5ms", "28.0ms", "29.6ms",
                                        "31.2ms", "32.8ms", "34.3ms", "35.9ms", "37.5ms", "39.0ms", "40.6ms",
                                        "42.2ms", "43.7ms", "45.3ms", "46.9ms", "48.4ms", "50.0ms"};
    static const ValueNameTable t = build(128, [](int v) {
        // Up to 100 the value is in tenths of a millisecond; 101..127 index the 27 listed texts,
        // which must stay 27 to cover the range.
        return v <= 100 ? format("%d.%dms", v / 10, v % 10) : std::string(upper[v - 101]);
    });
    return t;
}

const ValueNameTable& gain() {
    // 129 entries run from "-64dB" through "0dB" at 64 to "+64dB".
    static const ValueNameTable t = build(129, [](int v) { return signedWhole(v - 64, "dB"); });
    return t;
}

const ValueNameTable& inputMode() {
    static const ValueNameTable t = list({"Mono", "Stereo"});
    return t;
}

const ValueNameTable& phase() {
    // Three degrees per step around 64, from "-192deg" at 0 to "+189deg" at 127.
    static const ValueNameTable t = build(128, [](int v) { return signedWhole((v - 64) * 3, "deg"); });
    return t;
}

const ValueNameTable& noteLength() {
    // Twelve texts, matching the index range 0..11 that tempoDelayBeats accepts.
    static const ValueNameTable t =
        list({"32nd/3", "32nd", "16th/3", "32nd.", "16th", "8th/3", "16th.", "8th", "4th/3", "8th.", "4th", "4th."});
    return t;
}

const ValueNameTable& tenths() {
    // Covers 0..255, the last being "25.5".
    static const ValueNameTable t = build(256, [](int v) { return format("%d.%d", v / 10, v % 10); });
    return t;
}

const ValueNameTable& level() {
    static const ValueNameTable t = build(128, [](int v) {
        // Zero is handled apart because log10(0) is minus infinity. Value 1 gives "-84.15dB" and
        // 127 gives "0.00dB".
        return v == 0 ? std::string("-\u221E" "dB") : format("%.2fdB", 40.0 * std::log10(v / 127.0));
    });
    return t;
}

const ValueNameTable& inputSelect() {
    static const ValueNameTable t = list({"L", "R", "L&R"});
    return t;
}

const ValueNameTable& erType() {
    static const ValueNameTable t = list({"S-H", "L-H", "Rdm", "Rvs", "Plt", "Spr"});
    return t;
}

const ValueNameTable& roomSize() {
    // Listed because the steps switch unevenly between 0.1 and 0.2; the 45 texts serve values
    // 0..44.
    static const ValueNameTable t =
        list({"0.1", "0.3", "0.4", "0.6", "0.7", "0.9", "1.0", "1.2", "1.4", "1.5", "1.7", "1.8", "2.0", "2.1", "2.3",
              "2.5", "2.6", "2.8", "2.9", "3.1", "3.2", "3.4", "3.5", "3.7", "3.9", "4.0", "4.2", "4.3", "4.5", "4.6",
              "4.8", "5.0", "5.1", "5.3", "5.4", "5.6", "5.7", "5.9", "6.1", "6.2", "6.4", "6.5", "6.7", "6.8", "7.0"});
    return t;
}

const ValueNameTable& gateType() {
    static const ValueNameTable t = list({"TypeA", "TypeB", "TypeC", "TypeD"});
    return t;
}

const ValueNameTable& ampType() {
    static const ValueNameTable t = list({"Off", "Stack", "Combo", "Tube", "Crunch", "Hi Gain", "British"});
    return t;
}

}  // namespace nw::model::effect_texts
