// Hand-made song records for the chord-set checks: `measures` bars of
// `beatsPerBar` beats (one beat every 22050 samples), a chord change on
// every bar line (root = bar % 12, type = bar % 35), and the 26 default
// chord sets. Any thread.
#pragma once

#include <cstdint>

#include "chordassist/store/AnalyzedData.h"
#include "platform/foundation/PropertyList.h"

namespace nw::chordassist::testing {

// Builds the lists so that they agree with each other. For 2 measures of 4 beats the beats are 0,
// 22050 and so on up to 154350, while the bars and chord changes both sit at beats 0 and 4.
inline plist::Dictionary makeRecord(std::int64_t measures, std::int64_t beatsPerBar) {
    plist::Array beats, bars, chords, sets;
    for (std::int64_t b = 0; b < measures * beatsPerBar; ++b) beats.emplace_back(b * 22050);
    for (std::int64_t m = 0; m < measures; ++m) {
        // A bar is stored as the index of its first beat, not as a sample position.
        bars.emplace_back(m * beatsPerBar);
        chords.emplace_back(store::makeAnalyzedChord(m * beatsPerBar, m % 12, m % 35, -1));
    }
    // The sets are added even for 0 measures, so a test can tap a block of a record that has no
    // song content.
    for (int i = 0; i < store::kNumberOfChordSets; ++i) sets.emplace_back(store::makeDefaultChordSet());
    return plist::Dictionary{{store::kBeatKey, plist::Value(std::move(beats))},
                             {store::kMeasureKey, plist::Value(std::move(bars))},
                             {store::kChordKey, plist::Value(std::move(chords))},
                             {store::kTempoKey, plist::Value(120)},
                             {store::kTempoTypeKey, plist::Value(0)},
                             {store::kChordSetKey, plist::Value(std::move(sets))}};
}

// Returns a reference into the record, so edits through it are seen by a block using that record.
// Nothing is checked: the record needs its chord-set list and the index must be below its size.
inline plist::Dictionary& chordSetOf(plist::Dictionary& record, std::size_t index) {
    return *(*record.at(store::kChordSetKey).asArray())[index].asDictionary();
}

// Writes the range without comparing it with the song, which lets a test build a set running past
// the last measure.
inline void setChordSet(plist::Dictionary& record, std::size_t index, bool enabled, std::int64_t position,
                        std::int64_t length) {
    plist::Dictionary& set = chordSetOf(record, index);
    set["enabled"] = plist::Value(enabled);
    set["position"] = plist::Value(position);
    set["length"] = plist::Value(length);
}

// The fallback is -999 rather than 0, because 0 is a valid position and a missing key would
// otherwise pass a check for it.
inline std::int64_t intOf(const plist::Dictionary& d, const char* key) {
    const auto it = d.find(key);
    return it == d.end() ? -999 : it->second.integerValue().value_or(-999);
}

}  // namespace nw::chordassist::testing
