// The keyboard's arithmetic without widgets: each advance column brings the
// top key (G8) to the content's end, the centre-keeping offset with its
// clamps, and the bytes and options of each layout's messages.
#include <gtest/gtest.h>

#include "app/controls/keyboard/KeyboardLayout.h"

namespace nw::app::keyboard {
namespace {

// Key 127 is the last key, so the 127 advances of keys 0 to 126 give its left edge, and adding one
// white width must land exactly on the content width. The range holds 75 white keys, hence 75 * 91
// = 6825 in the first case.
TEST(KeyboardLayout, EachAdvanceColumnEndsItsTopWhiteKeyAtTheContentsEnd) {
    struct Case {
        KeyboardViewType type;
        Device device;
        bool small;
        double whiteWidth, contentWidth;
    };
    for (const Case& c : {Case{KeyboardViewTypeSimple, Device::Tablet, false, 91, 6825},
                          Case{KeyboardViewTypeSimple, Device::Phone, false, 46, 3450},
                          Case{KeyboardViewTypeRecording, Device::Tablet, false, 95, 7125},
                          Case{KeyboardViewTypeRecording, Device::Phone, false, 53, 3975},
                          Case{KeyboardViewTypeRecording, Device::Tablet, true, 73, 5475},
                          // The small column is a tablet's; a phone keeps its own.
                          Case{KeyboardViewTypeRecording, Device::Phone, true, 53, 3975}}) {
        double x = 0, octave = 0;
        for (std::int64_t k = 0; k < 127; ++k) x += keyAdvance(c.type, k, c.device, c.small);
        for (std::int64_t k = 0; k < 12; ++k) octave += keyAdvance(c.type, k, c.device, c.small);
        EXPECT_EQ(x + c.whiteWidth, c.contentWidth) << c.type << " small " << c.small;
        // An octave spans seven white widths, so an error in one black key's offset can't hide in
        // the full-range total.
        EXPECT_EQ(octave, 7 * c.whiteWidth) << c.type << " small " << c.small;
    }
    // The chord octave: twelve keys from C, B the last.
    double chord = 0;
    for (std::int64_t k = 0; k < 12; ++k) chord += keyAdvance(KeyboardViewTypeChord, k, Device::Tablet);
    // The twelve chord advances total 6 * 104 = 624, B's left edge: no key follows B, so its own
    // advance must add nothing here.
    EXPECT_EQ(chord + 104, 7 * 104);
    EXPECT_EQ(keyAdvance(KeyboardViewTypeChord, 0, Device::ShortPhone), 29);
    EXPECT_EQ(keyAdvance(KeyboardViewTypeChord, 0, Device::Phone), 33.5);
}

TEST(KeyboardLayout, CentreKeepingOffsetStaysInTheNewContent) {
    // The view's centre, 3000 + 512, keeps its share of the content: 3512 / 7125 * 5475 - 512 is
    // about 2186.7.
    EXPECT_DOUBLE_EQ(centreKeepingOffsetX(3000, 1024, 7125, 5475), (3000.0 + 512) / 7125 * 5475 - 512);
    // Unclamped, this would be about -118.6, left of the content.
    EXPECT_EQ(centreKeepingOffsetX(0, 1024, 7125, 5475), 0);
    // Unclamped, about 4569.6, past the largest offset of 4451.
    EXPECT_EQ(centreKeepingOffsetX(7125 - 1024, 1024, 7125, 5475), 5475 - 1024);
    // An old width of zero has no share to keep and must not be divided by.
    EXPECT_EQ(centreKeepingOffsetX(100, 1024, 0, 5475), 0);
}

TEST(KeyboardLayout, MessagesCarryTheirChannelVelocityAndOptions) {
    struct Case {
        KeyboardViewType type;
        std::uint8_t status;
        bool glissando;
        NoteMessage want;
    };
    for (const Case& c : {Case{KeyboardViewTypeSimple, 0x90, false, {{0x95, 60, 100}, 1}},
                          Case{KeyboardViewTypePianoRoll, 0x80, false, {{0x85, 60, 100}, 1}},
                          Case{KeyboardViewTypeChord, 0x90, false, {{0x98, 60, 100}, 1}},
                          Case{KeyboardViewTypeRecording, 0x90, false, {{0x95, 60, 100}, 0}},
                          Case{KeyboardViewTypeRecording, 0x90, true, {{0x95, 60, 117}, 1}},
                          Case{KeyboardViewTypeRecording, 0x80, true, {{0x85, 60, 117}, 1}}}) {
        // The part's channel 5 goes into the low nibble, 0x90 giving 0x95, but the chord layout
        // uses 8 instead. Only the glissando cases take the 117; the others carry 100.
        const NoteMessage m = noteMessage(c.type, c.status, 60, c.glissando, 5, 117);
        EXPECT_EQ(m.bytes, c.want.bytes) << c.type << " " << int(c.status);
        EXPECT_EQ(m.options, c.want.options) << c.type << " " << int(c.status);
    }
    EXPECT_TRUE(isWhiteKey(0));
    // In C++ -12 % 12 is 0, so a bare remainder test would take this for a white C.
    EXPECT_FALSE(isWhiteKey(-12));
    EXPECT_FALSE(isWhiteKey(61));
    EXPECT_EQ(keyLabelText(-1), std::nullopt);
    EXPECT_EQ(keyLabelText(128), std::nullopt);
}

}  // namespace
}  // namespace nw::app::keyboard
