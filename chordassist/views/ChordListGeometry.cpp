/*
 * Converts between samples, list indexes and content offsets, and builds chord texts, keeping no
 * state between calls. The search reads elements through one helper, so a single halving loop
 * serves beats, bars and chords. The zoom limits the scale first and derives the new content width
 * and offset from the limited value. The naming functions turn a null C string from the chord
 * label into an empty optional.
 */
#include "chordassist/views/ChordListGeometry.h"

#include <algorithm>
#include <cmath>

#include "app/controls/chordinfo/ChordLabel.h"
#include "chordassist/store/AnalyzedData.h"

namespace nw::chordassist {

namespace {

// Kinds 1 and 2 look the value up in the record by index, so the array then supplies no more than
// the element count. A plain element that is not an integer counts as 0.
std::int64_t valueAt(const plist::Array& array, std::int64_t k, int kind, const plist::Dictionary& record) {
    switch (kind) {
        case kSampleListPlain: return array[static_cast<std::size_t>(k)].integerValue().value_or(0);
        case kSampleListBarLines:
            return store::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(k), record);
        default:
            return store::sampleOfChordAtIndex(static_cast<std::uint64_t>(k), record);
    }
}

}  // namespace

// Example: beats 11025, 33075, 55125 and sample 40000. The middle 33075 is not past it, leaving
// indexes 1..2; then 55125 is past it, leaving index 1.
std::int64_t ChordListGeometry::indexOfSample(std::int64_t sample, const plist::Array* array, int kind,
                                              const plist::Dictionary& record) {
    if (!array || array->empty() || kind < 0 || kind > 2) return -1;
    std::int64_t lo = 0;
    std::int64_t n = static_cast<std::int64_t>(array->size());
    const bool bars = kind == kSampleListBarLines;
    // Halve [lo, lo + n) until one element is left; n / 2 >= 1 for n >= 2, so
    // neither half is ever empty.
    while (n > 1) {
        const std::int64_t mid = lo + n / 2;
        const std::int64_t value = valueAt(*array, mid, kind, record);
        if (value == sample) return mid;
        bool right;
        // Both codes are negative, so the plain comparison would send a real sample right of them;
        // a bar past the end must send the search left.
        if (bars && value == store::kShiftedPastLastBeat) right = false;
        else if (bars && value == store::kShiftedBeforeFirstBeat) right = true;
        else right = value <= sample;
        if (right) {
            // The new length needs the old lo, so it is set before lo moves. mid stays in the
            // range because it may be the answer.
            n = lo + n - mid;
            lo = mid;
        } else {
            n = mid - lo;
        }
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
    // With 1000000 samples in 9800 points, offset 2450 and frame 980 show samples 250000 to
    // 350000. The cap keeps the window no longer than the song.
    w.rightSample = w.leftSample + std::min(1.0, frameWidth / contentWidth) * samples;
    return w;
}

ChordListGeometry::Zoom ChordListGeometry::zoom(double oldScale, double factor, double offsetX, double width,
                                                double frameWidth, std::int64_t numberOfSamples) {
    Zoom z;
    z.scale = clampScale(oldScale * factor);
    z.contentWidth = sampleWidth(z.scale, frameWidth) * static_cast<double>(numberOfSamples);
    // The ratio uses the limited scale, not the factor. From scale 1 to 2 with offset 500 and
    // width 1000, the centre 1000 moves to 2000, so the offset becomes 1500.
    const double x = z.scale / oldScale * (offsetX + width / 2) - width / 2;
    // std::clamp needs ordered bounds, so the upper one is held at 0 when the content is narrower
    // than the view.
    z.offsetX = std::clamp(x, 0.0, std::max(0.0, z.contentWidth - width));
    return z;
}

std::optional<std::string> ChordListGeometry::rootName(std::int64_t root) {
    const char* name = app::chordinfo::chordRootName(root);
    if (!name) return std::nullopt;
    return name;
}

std::optional<std::string> ChordListGeometry::typeName(std::int64_t type) {
    const char* suffix = app::chordinfo::chordTypeSuffix(type);
    if (!suffix) return std::nullopt;
    return suffix;
}

std::optional<std::string> ChordListGeometry::chordText(const plist::Dictionary& chord) {
    auto numberOf = [&chord](const char* key) -> std::int64_t {
        const auto it = chord.find(key);
        // A missing key or a value that is not an integer becomes -1, which has no name.
        return it == chord.end() ? -1 : it->second.integerValue().value_or(-1);
    };
    const char* root = app::chordinfo::chordRootName(numberOf("root"));
    const char* suffix = app::chordinfo::chordTypeSuffix(numberOf("type"));
    // The engine's own chord types (35 and up) have no shared name: no text.
    if (!root || !suffix) return std::nullopt;
    std::string text = root;
    // The major triad's suffix is empty: its name is the root alone.
    if (*suffix) text += std::string("\n") + suffix;
    if (const char* bass = app::chordinfo::chordRootName(numberOf("onChord"))) text += std::string("\non ") + bass;
    return text;
}

// Doubles from 2, so 100 gives 128, 256 stays 256 and 0 gives 2.
std::int64_t ChordListGeometry::textureSide(double side) {
    std::int64_t p = 2;
    while (static_cast<double>(p) < side) p *= 2;
    return p;
}

}  // namespace nw::chordassist
