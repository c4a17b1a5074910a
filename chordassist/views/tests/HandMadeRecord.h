// A hand-made analysis record for the view tests: beats every `beatSamples`
// samples from `firstBeat`, a bar line every four beats, one chord per beat
// cycling through a few roots and types, and the 26 default chord sets
// (testing::setChordSet of the chord-set checks sets one up).
#pragma once

#include <cstdint>

#include "chordassist/sets/tests/RecordFixtures.h"
#include "chordassist/store/AnalyzedData.h"
#include "platform/foundation/PropertyList.h"

namespace nw::chordassist::testing {

struct HandMadeRecord {
    std::int64_t beats = 64;
    std::int64_t beatSamples = 22050;  // 120 bpm
    std::int64_t firstBeat = 11025;
    std::int64_t beatsPerChord = 2;
    std::int64_t beatShift = 0;

    std::int64_t beatSample(std::int64_t b) const { return firstBeat + b * beatSamples; }
    std::int64_t numberOfSamples() const { return beatSample(beats); }

    plist::Dictionary make() const {
        plist::Array beatList, measureList, chordList, sets;
        for (std::int64_t b = 0; b < beats; ++b) beatList.push_back(beatSample(b));
        for (std::int64_t b = 0; b < beats; b += 4) measureList.push_back(b);
        static const std::int64_t roots[] = {0, 5, 7, 9, 2, 4};
        static const std::int64_t types[] = {0, 19, 8, 10, 2, 0};
        for (std::int64_t b = 0, i = 0; b < beats; b += beatsPerChord, ++i)
            chordList.emplace_back(store::makeAnalyzedChord(b, roots[i % 6], types[i % 6], i % 5 == 4 ? 7 : -1));
        for (int i = 0; i < store::kNumberOfChordSets; ++i) sets.emplace_back(store::makeDefaultChordSet());
        plist::Dictionary record;
        record[store::kBeatKey] = beatList;
        record[store::kMeasureKey] = measureList;
        record[store::kChordKey] = chordList;
        record[store::kTempoKey] = 120;
        record[store::kTempoTypeKey] = 0;
        record[store::kBeatShiftKey] = beatShift;
        record[store::kChordSetKey] = sets;
        return record;
    }
};

}  // namespace nw::chordassist::testing
