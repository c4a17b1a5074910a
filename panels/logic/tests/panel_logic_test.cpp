// The panels' arithmetic: value <-> position over a range, the value texts,
// the chord lane's chords and span, pitch-bend halves, the part slider table
// against the part model and the mixer's strip order.
#include <gtest/gtest.h>

#include "model/TrackModel.h"
#include "panels/logic/ChordLane.h"
#include "panels/logic/MixerStrips.h"
#include "panels/logic/PartSliders.h"
#include "panels/logic/PitchBend.h"
#include "panels/logic/ValueScale.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {
namespace {

// Checks both directions separately against fixed numbers, then together as a round trip, so an
// error that cancels out between them is still caught.
TEST(ValueScaleTest, PositionsAndValuesOverARange) {
    struct Case {
        ValueScale scale;
        std::int64_t value;
        double position;
    };
    // The cases past the ends, 200 and -30, must clamp to 1 and 0, and the range 5..5 must give 0
    // without dividing by its zero span.
    for (const Case& c : {Case{{0, 127}, 0, 0.0}, Case{{0, 127}, 127, 1.0}, Case{{0, 127}, 200, 1.0},
                          Case{{-24, 24}, 0, 0.5}, Case{{-24, 24}, -30, 0.0}, Case{{5, 5}, 5, 0.0},
                          Case{{0, 16383}, 8192, 8192.0 / 16383}}) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(c.scale.positionOfValue(c.value), c.position);
    }
    struct Back {
        ValueScale scale;
        double position;
        std::int64_t value;
    };
    // Position 0.5 of 0..127 is 63.5 and rounds up to 64, while 0.499 is about 63.4 and gives 63.
    // Positions 1.5 and -1 clamp to the ends.
    for (const Back& b : {Back{{0, 127}, 0.5, 64}, Back{{0, 127}, 0.499, 63}, Back{{0, 127}, 1.5, 127},
                          Back{{0, 127}, -1, 0}, Back{{-24, 24}, 0.5, 0}, Back{{-24, 24}, 1.0, 24}}) {
        SCOPED_TRACE(b.position);
        EXPECT_EQ(b.scale.valueOfPosition(b.position), b.value);
    }
    // Every value of a range comes back from its own position.
    const ValueScale r{-24, 24};
    // Includes the negative half, where adding the minimum back matters.
    for (std::int64_t v = -24; v <= 24; ++v) EXPECT_EQ(r.valueOfPosition(r.positionOfValue(v)), v);
}

// Samples the edges where a text changes form: both sides of the pan centre, the sign around zero,
// the first and last notes, and the first index past each name table.
TEST(ValueTextsTest, TextsOfValues) {
    EXPECT_EQ(panText(0), "L64");
    EXPECT_EQ(panText(63), "L1");
    EXPECT_EQ(panText(64), "C");
    EXPECT_EQ(panText(127), "R63");
    EXPECT_EQ(signedText(2), "+2");
    EXPECT_EQ(signedText(0), "0");
    EXPECT_EQ(signedText(-12), "-12");
    EXPECT_EQ(noteNameText(60), "C3");
    EXPECT_EQ(noteNameText(0), "C-2");
    EXPECT_EQ(noteNameText(127), "G8");
    EXPECT_EQ(noteNameText(128), "");
    EXPECT_EQ(measuresText(16, 4), "4 bars");
    EXPECT_EQ(measuresText(4, 4), "1 bar");
    EXPECT_EQ(measuresText(5, 4), "2 bars") << "a part measure counts whole";
    EXPECT_EQ(measuresText(9, 3), "3 bars");
    EXPECT_EQ(wholeMeasures(8, 0), 0);
    EXPECT_EQ(chordFollowTypeText(kChordFollowTypeCount), "");
    EXPECT_EQ(recQuantizeText(0), "OFF");
    EXPECT_EQ(recQuantizeText(kRecQuantizeCount), "");
}

// Builds a chord slot in the form laneChords reads. The "onChord" key is added only when a bass is
// given, so other chords lack it entirely rather than holding a placeholder.
plist::Value chord(bool valid, int root, int type, double time, std::optional<int> bass = std::nullopt) {
    plist::Dictionary d{{"isValid", plist::Value(valid)}, {"root", plist::Value(root)}, {"type", plist::Value(type)},
                        {"isThru", plist::Value(false)}, {"time", plist::Value(time)}};
    if (bass) d["onChord"] = plist::Value(*bass);
    return plist::Value(d);
}

// Covers filtering, labels and the beat limit on one chord list, then the lane's span and x
// positions.
TEST(ChordLaneTest, ValidSlotsWithTheirBeatsAndLabels) {
    // Slot 1 is invalid, so the four results carry slots 0, 2, 3 and 4; checking the slot numbers
    // proves they are not renumbered.
    const plist::Array chords{chord(true, 0, 0, 0), chord(false, 2, 0, 1), chord(true, 9, 8, 2),
                              chord(true, 7, 0, 6, 11), chord(true, 5, 0, 8)};
    const std::vector<LaneChord> all = laneChords(chords);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], (LaneChord{0, 0, "C"}));
    EXPECT_EQ(all[1], (LaneChord{2, 2, "Am"}));
    EXPECT_EQ(all[2].slot, 3);
    EXPECT_EQ(all[2].label, "G\non B");
    // The limit is exclusive, so the chord at beat 8 drops out and slot 3, at beat 6, becomes the
    // last.
    const std::vector<LaneChord> within = laneChords(chords, 8);
    ASSERT_EQ(within.size(), 3u) << "beat 8 lies on the end";
    EXPECT_EQ(within.back().slot, 3);
    EXPECT_TRUE(laneChords({}).empty());

    EXPECT_EQ(laneVisibleBeats(8, 4), 8);
    EXPECT_EQ(laneVisibleBeats(9, 4), 12);
    EXPECT_EQ(laneVisibleBeats(0, 4), 4) << "at least one measure";
    EXPECT_EQ(laneVisibleBeats(6, 3), 6);
    // A quarter of the 16 visible beats lands at a quarter of 800; with no visible beats the
    // result is 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(laneX(4, 16, 800), 200);
    EXPECT_DOUBLE_EQ(laneX(4, 0, 800), 0);
}

// Runs each case in both directions, joining the halves and splitting the value. The pair 0x01 and
// 0x02 gives 2 * 128 + 1 = 257, and its unequal halves would expose a swap.
TEST(PitchBendTest, HalvesAndTheirValue) {
    struct Case {
        std::uint8_t lsb, msb;
        std::int32_t value;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 0x40, kPitchBendCentre}, Case{0x7F, 0x7F, kPitchBendMaximum},
                          Case{0x01, 0x02, 257}}) {
        EXPECT_EQ(pitchBendFromLsbMsb(c.lsb, c.msb), c.value);
        EXPECT_EQ(pitchBendLsb(c.value), c.lsb);
        EXPECT_EQ(pitchBendMsb(c.value), c.msb);
    }
    EXPECT_EQ(pitchBendFromLsbMsb(0xFF, 0xFF), kPitchBendMaximum) << "only seven bits of each";
}

// Records key paths in the order they are heard, one entry per notification, so repeated or
// unexpected ones stay visible to the test.
struct KeysHeard : model::ModelObserver {
    std::vector<std::string> keys;
    void observeValueForKeyPath(const std::string& keyPath, model::Model&, const model::ModelChange&,
                                const std::string*) override {
        keys.push_back(keyPath);
    }
};

TEST(PartSlidersTest, EachSliderReadsAndWritesTheKeyItNames) {
    // Written through the table, heard by the model under the key the table
    // names and read back: a row pointing at another field shows.
    const auto& table = partSliders();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].key);
        // A fresh model for each row keeps one slider's write from hiding a mistake in the next.
        model::TrackModel t;
        KeysHeard heard;
        // Listening to every field, not just the expected one, is what reveals a row that writes
        // elsewhere.
        for (const auto& f : model::TrackModel::fields()) t.addObserver(&heard, f.keyPath);
        table[i].write(t, 33);
        // Compares the whole list, so a missing, second or wrongly named notification fails.
        EXPECT_EQ(heard.keys, (std::vector<std::string>{table[i].key}));
        EXPECT_EQ(table[i].read(t), 33);
        EXPECT_EQ(partSliderOfKey(table[i].key), static_cast<std::int32_t>(i));
        // heard is declared after t and is destroyed first, so it is taken off the model while
        // both still exist.
        for (const auto& f : model::TrackModel::fields()) t.removeObserver(&heard, f.keyPath);
    }
    // A key that no slider uses must give no index, rather than a default such as 0.
    EXPECT_EQ(partSliderOfKey("trackName"), std::nullopt);
}

// Uses an order that differs from the part numbers, so returning the strip itself, or the row
// stored at that index, would fail.
TEST(MixerStripsTest, StripsFollowTheDisplayRows) {
    const std::array<std::int64_t, kMixerPartCount> rows{3, 0, 1, 2, 7, 6, 5, 4};
    EXPECT_EQ(partOfStrip(rows, 0), 1);
    EXPECT_EQ(partOfStrip(rows, 3), 0);
    // Part 7 is on row 4, because the last four parts are in reverse order.
    EXPECT_EQ(partOfStrip(rows, 4), 7);
    // Rows end at 7, so strip 8 matches no part.
    EXPECT_EQ(partOfStrip(rows, 8), -1);
}

}  // namespace
}  // namespace nw::panels
