// The chord list's plain arithmetic: the sample searches over beats, bar
// lines (with the -2 / -3 codes of a beat shift) and chords against a linear
// scan, the zoom that keeps the centre sample, chord names and texture sides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chordassist/views/ChordListGeometry.h"
#include "chordassist/views/tests/HandMadeRecord.h"

namespace nw::chordassist {
namespace {

// The index in force at x found by walking the list: the last element at or
// before x (kind 1: a bar line before the first beat counts as before every
// sample, one past the last beat as after every sample); 0 when none is.
std::int64_t linearIndexOfSample(std::int64_t x, const plist::Array& list, int kind, const plist::Dictionary& r) {
    // Starting at 0 makes "nothing at or before x" and "element 0" the same answer, which
    // indexOfSample must also give for a list that is not empty.
    std::int64_t found = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::int64_t v = kind == kSampleListPlain   ? *list[k].asInteger()
                         : kind == kSampleListChords ? store::sampleOfChordAtIndex(k, r)
                                                     : store::shiftedSampleOfMeasureAtIndex(k, r);
        // The before-first code matches even for x = -1000, while any other negative value fails v
        // >= 0 and leaves found as it was.
        if (kind == kSampleListBarLines && v == store::kShiftedBeforeFirstBeat) found = std::int64_t(k);
        else if (v >= 0 && v <= x) found = std::int64_t(k);
    }
    return found;
}

TEST(ChordListGeometry, IndexOfSampleMatchesALinearScanOverEveryKindAndBeatShift) {
    // Negative shifts can push the first bar lines before the first beat, positive ones the last
    // bar lines past the last beat, so both codes come up beside ordinary positions.
    for (std::int64_t shift : {0, -2, -5, 3, 6, 9}) {
        testing::HandMadeRecord made;
        made.beats = 37;  // not a power of two, so the halves are uneven
        made.beatsPerChord = 3;
        made.beatShift = shift;
        const plist::Dictionary r = made.make();
        const plist::Array* lists[] = {store::beatDataInAnalyzedData(r), store::measureDataInAnalyzedData(r),
                                       store::chordDataInAnalyzedData(r)};
        for (int kind = 0; kind <= 2; ++kind) {
            // The range starts below sample 0 and runs on past the end. With beats 22050 apart, a
            // step of 1733 lands 12 or 13 times in each gap.
            for (std::int64_t x = -1000; x < made.numberOfSamples() + 50000; x += 1733) {
                ASSERT_EQ(ChordListGeometry::indexOfSample(x, lists[kind], kind, r),
                          linearIndexOfSample(x, *lists[kind], kind, r))
                    << "kind " << kind << " shift " << shift << " sample " << x;
            }
            // Exactly on every element's own sample.
            for (std::size_t k = 0; k < lists[kind]->size(); ++k) {
                const std::int64_t v = kind == 0 ? *(*lists[kind])[k].asInteger()
                                       : kind == 2 ? store::sampleOfChordAtIndex(k, r)
                                                   : store::shiftedSampleOfMeasureAtIndex(k, r);
                if (v < 0) continue;
                ASSERT_EQ(ChordListGeometry::indexOfSample(v, lists[kind], kind, r), std::int64_t(k))
                    << "kind " << kind << " shift " << shift;
            }
        }
    }
}

TEST(ChordListGeometry, IndexOfSampleTable) {
    testing::HandMadeRecord made;  // 64 beats from 11025, 22050 apart; bars every 4 beats
    plist::Dictionary plain = made.make();
    made.beatShift = -2;  // measure 0 before the first beat
    plist::Dictionary early = made.make();
    made.beatShift = 6;  // measure 15 past the last beat
    plist::Dictionary late = made.make();
    const plist::Array empty;
    struct Case {
        const char* what;
        const plist::Dictionary* record;
        int kind;
        std::int64_t sample;
        std::int64_t want;
    };
    // Beat n lies at 11025 + n * 22050, so beat 5 is at 121275. With shift 0, bar 3 covers beats
    // 12 to 15 and chord 7 beats 14 and 15, hence the probes at beats 13 and 15. With shift -2,
    // bar 1 moves from beat 4 to beat 2. With shift 6, bar 14 lands on beat 62 and bar 15 on beat
    // 66, beyond the last beat 63, so 14 stays the answer.
    const Case cases[] = {
        {"beat before the first", &plain, 0, 0, 0},
        {"beat 5 exactly", &plain, 0, 11025 + 5 * 22050, 5},
        {"just before beat 6", &plain, 0, 11025 + 6 * 22050 - 1, 5},
        {"past the last beat", &plain, 0, 99999999, 63},
        {"bar before the first", &plain, 1, 0, 0},
        {"inside bar 3", &plain, 1, 11025 + 13 * 22050, 3},
        {"bar code -2 is in force before bar 1", &early, 1, 20000, 0},
        {"bar 1 shifted to beat 2", &early, 1, 11025 + 2 * 22050, 1},
        {"bar code -3 is never in force", &late, 1, 99999999, 14},
        {"chord before the first", &plain, 2, 100, 0},
        {"chord 7 (beat 14)", &plain, 2, 11025 + 15 * 22050, 7},
        {"kind 3", &plain, 3, 5000, -1},
    };
    for (const Case& c : cases) {
        // Kind 3 gets the chord list, which is not empty, so its -1 comes from the unknown kind
        // and not from a lack of elements.
        const plist::Array* list = c.kind == 0   ? store::beatDataInAnalyzedData(*c.record)
                                   : c.kind == 1 ? store::measureDataInAnalyzedData(*c.record)
                                                 : store::chordDataInAnalyzedData(*c.record);
        EXPECT_EQ(ChordListGeometry::indexOfSample(c.sample, list, c.kind, *c.record), c.want) << c.what;
    }
    // No list and an empty list both give -1, unlike a sample before the first element, which
    // gives 0.
    EXPECT_EQ(ChordListGeometry::indexOfSample(5, nullptr, 0, plain), -1);
    EXPECT_EQ(ChordListGeometry::indexOfSample(5, &empty, 1, plain), -1);
}

TEST(ChordListGeometry, ZoomKeepsTheCentreSampleExceptAtTheEnds) {
    const double frame = 980, width = 980;
    const std::int64_t N = 44100 * 120;
    // The sample under the middle of the view: N cancels out, leaving the centre's x divided by
    // the width of one sample.
    auto centreSample = [&](double scale, double offset) {
        return (offset + width / 2) / (ChordListGeometry::sampleWidth(scale, frame) * double(N)) * double(N);
    };
    struct Case {
        double scale, factor, offset;
        const char* where;  // "centre", "start", "end"
    };
    // If the content width grows in step with the scale, the centre of {1, 0.6, 200} moves from x
    // 690 to 414, and 414 - 490 = -76 is held at offset 0. In {0.6, 0.5, 50} the product 0.3 is
    // below the lowest scale, so the real factor is 0.5 / 0.6.
    const Case cases[] = {{1, 1.5, 4000, "centre"}, {1, 0.7, 4000, "centre"}, {2, 0.5, 9000, "centre"},
                          {1, 1.5, 0, "centre"},    {1, 0.6, 200, "start"},   {1, 0.9, 9390, "end"}, {0.6, 0.5, 50, "start"}};
    for (const Case& c : cases) {
        const auto z = ChordListGeometry::zoom(c.scale, c.factor, c.offset, width, frame, N);
        EXPECT_DOUBLE_EQ(z.scale, ChordListGeometry::clampScale(c.scale * c.factor));
        EXPECT_DOUBLE_EQ(z.contentWidth, ChordListGeometry::sampleWidth(z.scale, frame) * double(N));
        const std::string where = c.where;
        if (where == "centre") {
            EXPECT_NEAR(centreSample(z.scale, z.offsetX), centreSample(c.scale, c.offset), 1e-6);
        }
        // Keeping the centre here would need a negative offset, so the exact limit is expected
        // instead.
        if (where == "start") {
            EXPECT_EQ(z.offsetX, 0.0) << c.factor;
        }
        if (where == "end") {
            EXPECT_DOUBLE_EQ(z.offsetX, z.contentWidth - width);
        }
    }
    // Products outside the range end on its limits: 2 * 3 = 6 gives 2, and 0.5 * 0.1 = 0.05 gives
    // 0.5.
    EXPECT_EQ(ChordListGeometry::zoom(2, 3, 0, width, frame, N).scale, 2.0);
    EXPECT_EQ(ChordListGeometry::zoom(0.5, 0.1, 0, width, frame, N).scale, 0.5);
}

TEST(ChordListGeometry, ChordTextsAndTheEngineOwnTypesHaveNoName) {
    struct Case {
        std::int64_t root, type, onChord;
        const char* want;  // nullptr: no name
    };
    // An empty type suffix drops its whole line, as in root 7 over 11. An onChord of -1 or 12 only
    // leaves out the bass line, while a root or type without a name leaves no text at all, even
    // with a valid bass (2, 58, 4).
    const Case cases[] = {{0, 0, -1, "C"},          {1, 19, -1, "C#\n7"},        {9, 8, 7, "A\nm\non G"},
                          {7, 0, 11, "G\non B"},    {11, 34, -1, "B\ncc"},       {4, 12, 12, "E\nmadd9"},
                          {2, 35, -1, nullptr},     {2, 58, 4, nullptr},          {12, 0, -1, nullptr},
                          {3, -1, -1, nullptr}};
    for (const Case& c : cases) {
        const auto text = ChordListGeometry::chordText(store::makeAnalyzedChord(0, c.root, c.type, c.onChord));
        if (c.want) EXPECT_EQ(text.value_or("<none>"), c.want);
        else EXPECT_FALSE(text.has_value()) << c.root << "/" << c.type;
    }
    for (std::int64_t t = 35; t <= 58; ++t) EXPECT_FALSE(ChordListGeometry::typeName(t).has_value()) << t;
    std::string roots;
    for (std::int64_t r = 0; r < 12; ++r) roots += ChordListGeometry::rootName(r).value_or("?") + " ";
    EXPECT_EQ(roots, "C C# D D# E F F# G G# A A# B ");
    EXPECT_FALSE(ChordListGeometry::rootName(-1).has_value());
    EXPECT_FALSE(ChordListGeometry::rootName(12).has_value());
    // Type 0 must give an empty name and not nullopt, because a type without a name would leave
    // the chord without text.
    EXPECT_EQ(ChordListGeometry::typeName(0).value_or("<none>"), "") << "the major triad has no suffix";
    EXPECT_EQ(ChordListGeometry::typeName(34).value_or("<none>"), "cc");
}

TEST(ChordListGeometry, TextureSidesArePowersOfTwoAtLeastTwo) {
    // Sides round up to a power of two and never go below 2: 2.5 gives 4 and 65 gives 128, while
    // 64 stays 64.
    const std::pair<double, std::int64_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {2.5, 4}, {17, 32}, {64, 64}, {65, 128}};
    for (auto [side, want] : cases) EXPECT_EQ(ChordListGeometry::textureSide(side), want) << side;
}

}  // namespace
}  // namespace nw::chordassist
