// The chord label's arithmetic: the slot of a position under a time
// signature, the backwards search for the valid slot, the text of a chord.
#include <gtest/gtest.h>

#include "app/controls/chordinfo/ChordLabel.h"

namespace nw::app::chordinfo {
namespace {

plist::Dictionary chord(std::int64_t root, std::int64_t type, std::optional<std::int64_t> bass = std::nullopt,
                        bool valid = true) {
    plist::Dictionary d{{"isValid", plist::Value(valid ? 1 : 0)},
                        {"root", plist::Value(root)},
                        {"type", plist::Value(type)},
                        {"isThru", plist::Value(false)}};
    if (bass) d["onChord"] = plist::Value(*bass);
    return d;
}

TEST(ChordLabel, SlotIsThePositionInQuarterNotesClamped) {
    struct Case {
        std::int64_t measure, beat;
        std::int32_t nume, deno;
        std::int64_t slot;
    };
    for (const Case c : {Case{2, 3, 6, 8, 7}, Case{1, 2, 4, 4, 6}, Case{0, 0, 4, 4, 0}, Case{3, 1, 3, 4, 10},
                         Case{1, 5, 7, 16, 3}, Case{40, 0, 4, 4, 127}, Case{-1, 0, 4, 4, 0}, Case{1, 1, 2, 2, 6}}) {
        EXPECT_EQ(chordSlotAt(c.measure, c.beat, c.nume, c.deno), c.slot)
            << c.nume << "/" << c.deno << " measure " << c.measure << " beat " << c.beat;
    }
}

TEST(ChordLabel, SearchFindsTheLastValidSlotAtOrBeforeThePosition) {
    plist::Array chords;
    for (int i = 0; i < 128; ++i) chords.emplace_back(chord(0, 0, std::nullopt, i == 10 || i == 40));
    struct Case {
        std::int64_t slot;
        std::optional<std::size_t> found;
    };
    for (const Case c : {Case{0, std::nullopt}, Case{9, std::nullopt}, Case{10, 10}, Case{39, 10}, Case{40, 40},
                         Case{127, 40}, Case{500, 40}, Case{-1, std::nullopt}}) {
        EXPECT_EQ(findValidChordSlot(chords, c.slot), c.found) << "slot " << c.slot;
    }
    EXPECT_EQ(findValidChordSlot({}, 5), std::nullopt);
}

TEST(ChordLabel, TextNamesRootSuffixAndBass) {
    struct Case {
        plist::Dictionary chord;
        const char* text;
    };
    const Case cases[] = {
        {chord(9, 0, 7), "A\non G"},   {chord(9, 10), "Am7"},       {chord(9, 0), "A"},
        {chord(1, 3, 11), "C#M7(#11)\non B"}, {chord(11, 34), "Bcc"}, {chord(6, 21), "F#7(b5)"},
        {chord(0, 19, 12), "C7"},      {chord(0, 19, -1), "C7"},    {chord(12, 0), ""},
        {chord(0, 35), ""},            {chord(-1, 0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(chordLabelText(c.chord), c.text) << c.text;
    EXPECT_STREQ(chordTypeSuffix(0), "");
    EXPECT_STREQ(chordTypeSuffix(17), "dim");
    EXPECT_EQ(chordTypeSuffix(35), nullptr);
}

}  // namespace
}  // namespace nw::app::chordinfo
