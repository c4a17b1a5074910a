// A song's analysis record and the questions asked of it: the plain
// dictionaries AnalyzedData, AnalyzedChord and ChordSet, their keys, and the
// lookups (the lists of a tempo type, bar-line and chord positions, the
// nearest bar line to a sample, a chord set as section chords). Pure
// functions of the record; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace nw::chordassist::store {

// 0 normal tempo, 1 double tempo, -1 half tempo.
using AudioTempoType = std::int32_t;
inline constexpr AudioTempoType kAudioTempoTypeHalf = -1;
inline constexpr AudioTempoType kAudioTempoTypeNormal = 0;
inline constexpr AudioTempoType kAudioTempoTypeDouble = 1;

inline constexpr int kNumberOfChordSets = 26;

// Record keys (the tempo-type keys take the suffix of tempoTypeSuffix).
inline constexpr const char* kBeatKey = "beat";
inline constexpr const char* kMeasureKey = "measure";
inline constexpr const char* kChordKey = "chord";
inline constexpr const char* kTempoKey = "tempo";
inline constexpr const char* kTempoTypeKey = "tempoType";
inline constexpr const char* kBeatShiftKey = "beatShift";
inline constexpr const char* kChordSetKey = "chordSet";
inline constexpr const char* kTitleKey = "title";
inline constexpr const char* kArtistNameKey = "artistName";
inline constexpr const char* kAlbumTitleKey = "albumTitle";

// Bar-line position codes besides -1 (out of range).
inline constexpr std::int64_t kShiftedBeforeFirstBeat = -2;
inline constexpr std::int64_t kShiftedPastLastBeat = -3;

// "" for normal, "_d" for double, "_h" for half; nullopt for other values.
std::optional<std::string> tempoTypeSuffix(AudioTempoType tempoType);

// One chord change: {"isValid": YES, "isThru": NO, "beatIndex", "root",
// "type", "onChord"}.
plist::Dictionary makeAnalyzedChord(std::int64_t beatIndex, std::int64_t root, std::int64_t type,
                                    std::int64_t onChord);
// {"enabled": NO, "position": 0, "length": 4}.
plist::Dictionary makeDefaultChordSet();

// The record's "tempoType" (0 when absent).
AudioTempoType tempoTypeOf(const plist::Dictionary& record);
std::int64_t beatShiftOf(const plist::Dictionary& record);

// The lists of the record's tempo type, or of the given one; nullptr when
// absent or for a tempo type other than -1, 0, 1.
const plist::Array* beatDataInAnalyzedData(const plist::Dictionary& record);
const plist::Array* measureDataInAnalyzedData(const plist::Dictionary& record);
const plist::Array* chordDataInAnalyzedData(const plist::Dictionary& record);
const plist::Array* beatDataInAnalyzedData(const plist::Dictionary& record, AudioTempoType tempoType);
const plist::Array* measureDataInAnalyzedData(const plist::Dictionary& record, AudioTempoType tempoType);
const plist::Array* chordDataInAnalyzedData(const plist::Dictionary& record, AudioTempoType tempoType);
// 0 when absent.
std::int64_t tempoInAnalyzedData(const plist::Dictionary& record);
std::int64_t tempoInAnalyzedData(const plist::Dictionary& record, AudioTempoType tempoType);

// The bar line's sample without the beat shift; -1 out of range.
std::int64_t originalSampleOfMeasureAtIndex(std::uint64_t measureIndex, const plist::Dictionary& record);
// With the beat shift: -1 measure out of range, -2 shifted beat below 0, -3
// shifted beat at or past the number of beats.
std::int64_t shiftedSampleOfMeasureAtIndex(std::uint64_t measureIndex, const plist::Dictionary& record);
// The chord set of `index` in the record's "chordSet" list; nullptr when the
// list is missing or shorter or the entry is no dictionary.
const plist::Dictionary* chordSetAtIndex(const plist::Dictionary& record, std::int64_t index);
// The samples a chord set covers: `start` the shifted sample of the bar line
// at its "position", `end` that of the bar line "length" bars on, or
// `numberOfSamples` when that bar line is past the list. Both are as
// shiftedSampleOfMeasureAtIndex gives them, codes included, so each caller
// reads -2 and -3 its own way. nullopt when the position is outside the
// measure list.
struct SampleSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
};
std::optional<SampleSpan> chordSetSampleSpan(const plist::Dictionary& chordSet, const plist::Dictionary& record,
                                             std::int64_t numberOfSamples);
// The sample of the chord's beat; -1 out of range.
std::int64_t sampleOfChordAtIndex(std::uint64_t chordIndex, const plist::Dictionary& record);
// The measure whose shifted start is nearest (a tie goes to the later one);
// -1 with no measures or a sample after the last measure start.
std::int64_t nearestMeasureIndexToSample(std::int64_t sample, const plist::Dictionary& record);
// The chord set's section chords, one per beat, "time" counted from its
// start, the first always valid; nullopt when the set does not fit the record.
std::optional<plist::Array> chordDataOfChordSet(const plist::Dictionary* chordSet, const plist::Dictionary* record);

}  // namespace nw::chordassist::store
