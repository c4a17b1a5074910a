#include "chordassist/views/ChordListGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chordassist/store/AnalyzedData.h"

namespace nw::chordassist {

namespace {

std::int64_t valueAt(const plist::Array& array, std::int64_t k, int kind, const plist::Dictionary& record) {
    switch (kind) {
        case kSampleListPlain: {
            const plist::Value& v = array[static_cast<std::size_t>(k)];
            if (const auto* i = v.asInteger()) return *i;
            if (const auto* d = v.asReal()) return static_cast<std::int64_t>(*d);
            return 0;
        }
        case kSampleListBarLines:
            return store::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(k), record);
        default:
            return store::sampleOfChordAtIndex(static_cast<std::uint64_t>(k), record);
    }
}

constexpr std::array<const char*, 12> kRootNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr std::array<const char*, 35> kTypeNames = {
    "M",    "6",     "M7",    "M7(#11)", "add9",  "M9",    "69",    "aug",    "m",     "m6",   "m7",    "m7(b5)",
    "madd9", "m7(9)", "m7(11)", "mM7",    "mM7(9)", "dim",  "dim7",  "7",      "7sus4", "7(b5)", "7(9)",  "7(#11)",
    "7(13)", "7(b9)", "7(b13)", "7(#9)",  "M7aug", "7aug",  "8",     "5",      "sus4",  "sus2", "cc"};

std::optional<std::int64_t> integerOf(const plist::Dictionary& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return std::nullopt;
    if (const auto* i = it->second.asInteger()) return *i;
    if (const auto* r = it->second.asReal()) return static_cast<std::int64_t>(*r);
    return std::nullopt;
}

}  // namespace

std::int64_t ChordListGeometry::indexOfSample(std::int64_t sample, const plist::Array* array, int kind,
                                              const plist::Dictionary& record) {
    if (!array || array->empty() || kind < 0 || kind > 2) return -1;
    std::int64_t lo = 0;
    std::int64_t n = static_cast<std::int64_t>(array->size());
    const bool bars = kind == kSampleListBarLines;
    while (bars || n != 1) {
        if (bars && n == 1) return lo;
        const std::int64_t mid = lo + n / 2;
        const std::int64_t value = valueAt(*array, mid, kind, record);
        if (value == sample) return mid;
        bool right;
        if (bars && value == store::kShiftedPastLastBeat) right = false;
        else if (bars && value == store::kShiftedBeforeFirstBeat) right = true;
        else right = value <= sample;
        if (right) {
            n = lo + n - mid;
            lo = mid;
        } else {
            n = mid - lo;
        }
        if (n <= 0) return -1;
    }
    return lo;
}

double ChordListGeometry::clampScale(double scale) {
    return std::clamp(scale, kMinimumChordListScale, kMaximumChordListScale);
}

ChordListGeometry::Window ChordListGeometry::visibleWindow(double contentOffsetX, double contentWidth,
                                                           double frameWidth, std::int64_t numberOfSamples) {
    Window w;
    if (contentWidth <= 0) return w;
    const double samples = static_cast<double>(numberOfSamples);
    w.leftSample = contentOffsetX / contentWidth * samples;
    w.rightSample = w.leftSample + std::min(1.0, frameWidth / contentWidth) * samples;
    return w;
}

ChordListGeometry::Zoom ChordListGeometry::zoom(double oldScale, double factor, double offsetX, double width,
                                                double frameWidth, std::int64_t numberOfSamples) {
    Zoom z;
    z.scale = clampScale(oldScale * factor);
    z.contentWidth = sampleWidth(z.scale, frameWidth) * static_cast<double>(numberOfSamples);
    const double x = z.scale / oldScale * (offsetX + width / 2) - width / 2;
    z.offsetX = std::clamp(x, 0.0, std::max(0.0, z.contentWidth - width));
    return z;
}

std::optional<std::string> ChordListGeometry::rootName(std::int64_t root) {
    if (root < 0 || root >= static_cast<std::int64_t>(kRootNames.size())) return std::nullopt;
    return kRootNames[static_cast<std::size_t>(root)];
}

std::optional<std::string> ChordListGeometry::typeName(std::int64_t type) {
    if (type < 0 || type >= static_cast<std::int64_t>(kTypeNames.size())) return std::nullopt;
    return kTypeNames[static_cast<std::size_t>(type)];
}

std::optional<std::string> ChordListGeometry::chordText(const plist::Dictionary& chord) {
    const auto root = rootName(integerOf(chord, "root").value_or(-1));
    const std::int64_t type = integerOf(chord, "type").value_or(-1);
    const auto typeText = typeName(type);
    // The engine's own chord types (35 and up) have no shared name: no text.
    if (!root || !typeText) return std::nullopt;
    std::string text = *root;
    if (type != 0) text += "\n" + *typeText;
    if (const auto bass = rootName(integerOf(chord, "onChord").value_or(-1))) text += "\non " + *bass;
    return text;
}

std::int64_t ChordListGeometry::textureSide(double side) {
    std::int64_t p = 2;
    while (static_cast<double>(p) < side) p *= 2;
    return p;
}

}  // namespace nw::chordassist
