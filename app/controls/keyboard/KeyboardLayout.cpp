/*
 * Answers layout and message questions for the on-screen keyboard from its arguments and constant
 * tables alone, keeping no state between calls. Key advances and content sizes place the keys, and
 * the hit test then works on the frames the caller has actually laid out. Note messages are built
 * separately, from the layout type and the kind of touch.
 */
#include "app/controls/keyboard/KeyboardLayout.h"

#include <algorithm>
#include <cmath>

namespace nw::app::keyboard {

namespace {

// Per pitch class C .. B: tablet, phone.
constexpr double kSimple[12][2] = {{55, 28}, {36, 18}, {79, 40}, {12, 6},  {91, 46}, {55, 28},
                                   {36, 18}, {68, 35}, {23, 11}, {78, 40}, {13, 6},  {91, 46}};
// Each advance is the distance to the next key's left edge, so a black key's entry completes the
// white key before it: 57 + 38 = 95 puts D one white key after C.
constexpr double kRecLarge[12][2] = {{57, 31}, {38, 22}, {82, 45}, {13, 8},  {95, 53}, {57, 31},
                                     {38, 22}, {70, 39}, {25, 14}, {82, 46}, {13, 7},  {95, 53}};
constexpr double kRecSmall[12] = {44, 29, 63, 10, 73, 44, 29, 54, 19, 63, 10, 73};
// Tablet, the short phone, other phones.
constexpr double kChord[12][3] = {{63, 29, 33.5}, {41, 20, 23.5}, {91, 42, 49}, {13, 7, 8},
                                  {104, 49, 57},  {63, 29, 34},   {41, 20, 23.5}, {78, 36, 41.5},
                                  {26, 13, 16},   {91, 42, 49},   {13, 7, 8},   {0, 0, 0}};

}  // namespace

// The sign test comes first because -12 % 12 is 0 and would pass for a C.
bool isWhiteKey(std::int64_t index) {
    if (index < 0) return false;
    switch (index % 12) {
    case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
    default: return false;
    }
}

double keyAdvance(KeyboardViewType type, std::int64_t pitchClass, Device device, bool small) {
    // Wraps negative values too: -1 becomes 11, the B column.
    const auto pc = static_cast<std::size_t>(((pitchClass % 12) + 12) % 12);
    const int phone = device == Device::Tablet ? 0 : 1;
    switch (type) {
    case KeyboardViewTypeSimple: return kSimple[pc][phone];
    case KeyboardViewTypeRecording:
        return small && device == Device::Tablet ? kRecSmall[pc] : kRecLarge[pc][phone];
    case KeyboardViewTypeChord:
        return kChord[pc][device == Device::Tablet ? 0 : device == Device::ShortPhone ? 1 : 2];
    default: return 0;
    }
}

QSizeF contentSize(KeyboardViewType type, Device device, QSizeF frame) {
    const bool tablet = device == Device::Tablet;
    switch (type) {
    // The 128 keys include 75 white ones, so the width is 75 white advances: 75 * 91 = 6825 and 75
    // * 46 = 3450.
    case KeyboardViewTypeSimple: return {tablet ? 6825.0 : 3450.0, frame.height()};
    case KeyboardViewTypePianoRoll: return {frame.width(), tablet ? 4352.0 : 2176.0};
    case KeyboardViewTypeRecording: return {tablet ? kRecLargeContentWidth : 3975.0, frame.height()};
    default: return frame;
    }
}

std::optional<std::string> keyLabelText(std::int64_t index) {
    // Key 127 is not a multiple of 12, so it must be caught before the general test.
    if (index == 127) return std::string("G8");
    if (index < 0 || index > 127 || index % 12 != 0) return std::nullopt;
    return "C" + std::to_string(index / 12 - 2);
}

std::int64_t keyIndexAtPoint(KeyboardViewType type, const std::vector<QRectF>& frames, double contentHeight,
                             QPointF point) {
    if (frames.empty()) return -1;
    const QRectF& first = frames.front();
    double c = 0, span = 0;
    if (type == KeyboardViewTypePianoRoll) {
        c = contentHeight - point.y();
        span = 12 * first.height();
    } else {
        c = point.x();
        span = 7 * first.width();
    }
    if (span <= 0) return -1;
    // With a first key 91 wide an octave spans 637, so x = 700 gives octave 1 and keys 12 to 23
    // are tried.
    const auto octave = static_cast<std::int64_t>(std::trunc(c / span));
    std::int64_t white = -1, black = -1;
    for (std::int64_t i = octave * 12; i < octave * 12 + 12; ++i) {
        // The top octave runs past the last key: 120 to 131 against 128 frames.
        if (i < 0 || i >= static_cast<std::int64_t>(frames.size())) continue;
        // Edges as the platform's frame test has them: the right and bottom edges are outside.
        const QRectF& f = frames[static_cast<std::size_t>(i)];
        if (point.x() < f.left() || point.x() >= f.right() || point.y() < f.top() || point.y() >= f.bottom()) continue;
        (isWhiteKey(i) ? white : black) = i;
    }
    return black >= 0 ? black : white;
}

double centreKeepingOffsetX(double oldOffsetX, double viewWidth, double oldContentWidth, double newContentWidth) {
    if (oldContentWidth <= 0) return 0;
    // Scales the centre, not the edge: offset 1000 in an 800 wide view, going from 7125 to 5475,
    // gives 1400 / 7125 * 5475 - 400, about 675.8.
    const double x = (oldOffsetX + viewWidth / 2) / oldContentWidth * newContentWidth - viewWidth / 2;
    return std::clamp(x, 0.0, std::max(0.0, newContentWidth - viewWidth));
}

NoteMessage noteMessage(KeyboardViewType type, std::uint8_t status, std::uint8_t note, bool glissando,
                        std::uint8_t partChannel, std::uint8_t glissandoVelocity) {
    const std::uint8_t channel = type == KeyboardViewTypeChord ? kChordChannel : (partChannel & 0x0F);
    const std::uint8_t velocity = glissando ? glissandoVelocity : kFixedVelocity;
    const std::int32_t options = type == KeyboardViewTypeRecording && !glissando ? 0 : 1;
    // The status keeps only its high nibble: 0x95 on channel 3 goes out as 0x93.
    return {{static_cast<std::uint8_t>((status & 0xF0) | channel), static_cast<std::uint8_t>(note & 0x7F), velocity},
            options};
}

}  // namespace nw::app::keyboard
