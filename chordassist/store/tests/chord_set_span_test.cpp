// A chord set's place in the record: the set of an index, and the samples
// from its first bar line to the bar line after its last (the song's end
// past the list), with the beat shift's -2 / -3 codes left for the caller.
#include <gtest/gtest.h>

#include "chordassist/store/AnalyzedData.h"

namespace nw::chordassist::store {
namespace {

using plist::Array;
using plist::Dictionary;

// Ten beats 100 samples apart, bar lines on beats 0, 4 and 8, two chord sets.
Dictionary spanRecord(std::int64_t beatShift) {
    Dictionary r;
    r[kBeatKey] = Array{0, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    r[kMeasureKey] = Array{0, 4, 8};
    r[kTempoTypeKey] = 0;
    r[kBeatShiftKey] = static_cast<long long>(beatShift);
    r[kChordSetKey] = Array{makeDefaultChordSet(), plist::Value("not a set"), makeDefaultChordSet()};
    return r;
}

TEST(AnalyzedDataLookups, ChordSetSampleSpans) {
    constexpr std::int64_t kSongEnd = 1000;
    struct Case {
        const char* what;
        std::int64_t shift;
        plist::Value position, length;
        bool fits;
        std::int64_t start, end;
    };
    const Case cases[] = {
        {"first bar", 0, 0, 1, true, 0, 400},
        {"two bars from bar 1", 0, 1, 1, true, 400, 800},
        {"up to the last bar line: the song's end", 0, 1, 2, true, 400, kSongEnd},
        {"past the list: the song's end", 0, 2, 5, true, 800, kSongEnd},
        {"no length: the same bar line twice", 0, 1, 0, true, 400, 400},
        {"a real position is cut to its whole part", 0, 1.9, 1.0, true, 400, 800},
        {"shifted before the first beat keeps the code", -1, 0, 1, true, kShiftedBeforeFirstBeat, 300},
        {"shifted past the last beat keeps the code", 2, 1, 1, true, 600, kShiftedPastLastBeat},
        {"position at the measure count", 0, 3, 1, false, 0, 0},
        {"negative position", 0, -1, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        Dictionary set{{"enabled", true}, {"position", c.position}, {"length", c.length}};
        const auto span = chordSetSampleSpan(set, spanRecord(c.shift), kSongEnd);
        ASSERT_EQ(span.has_value(), c.fits) << c.what;
        if (!span) continue;
        EXPECT_EQ(span->start, c.start) << c.what;
        EXPECT_EQ(span->end, c.end) << c.what;
    }
    Dictionary noMeasures = spanRecord(0);
    noMeasures.erase(kMeasureKey);
    EXPECT_FALSE(chordSetSampleSpan(makeDefaultChordSet(), noMeasures, kSongEnd).has_value());
}

TEST(AnalyzedDataLookups, ChordSetAtIndex) {
    const Dictionary r = spanRecord(0);
    const Array& sets = *r.at(kChordSetKey).asArray();
    EXPECT_EQ(chordSetAtIndex(r, 0), sets[0].asDictionary());
    EXPECT_EQ(chordSetAtIndex(r, 2), sets[2].asDictionary());
    EXPECT_EQ(chordSetAtIndex(r, 1), nullptr) << "an entry that is no dictionary";
    EXPECT_EQ(chordSetAtIndex(r, 3), nullptr);
    EXPECT_EQ(chordSetAtIndex(r, -1), nullptr);
    EXPECT_EQ(chordSetAtIndex(Dictionary{}, 0), nullptr);
}

}  // namespace
}  // namespace nw::chordassist::store
