/*
 * Answers questions about one analysis record, reaching the beat, measure and chord lists by a key
 * made of a stem and the tempo type's suffix. A measure entry is an index into the beat list and a
 * beat entry is a sample, so a bar line is resolved measure to beat to sample, with the beat shift
 * added to the beat index on the way. Indexes are checked at each hop, and a failure comes back as
 * null, nullopt, zero or a negative code. Chord positions are looked up in the same beat list, but
 * without the shift. List pointers returned here point into the caller's record.
 */
#include "chordassist/store/AnalyzedData.h"

namespace nw::chordassist::store {

namespace {

// The caller must have checked `i` against the size. An element with no integer value reads as 0,
// which in the measure list means beat 0, not an error.
std::int64_t integerAt(const plist::Array& list, std::size_t i) {
    return list[i].integerValue().value_or(0);
}

std::int64_t integerIn(const plist::Dictionary& d, const std::string& key) {
    auto it = d.find(key);
    return it == d.end() ? 0 : it->second.integerValue().value_or(0);
}

// Double tempo turns the stem "beat" into the key "beat_d". The result is borrowed from `record`
// and must not outlive that entry.
const plist::Array* listOf(const plist::Dictionary& record, const char* stem, AudioTempoType tempoType) {
    auto suffix = tempoTypeSuffix(tempoType);
    if (!suffix) return nullptr;
    auto it = record.find(stem + *suffix);
    return it == record.end() ? nullptr : it->second.asArray();
}

plist::Dictionary emptySectionChord() {
    return {{"isValid", false}, {"root", 0}, {"type", 0}, {"isThru", false}};
}

}  // namespace

// The normal type has an empty suffix, so callers must test the optional and not the text to
// recognise a refused type.
std::optional<std::string> tempoTypeSuffix(AudioTempoType tempoType) {
    switch (tempoType) {
    case kAudioTempoTypeNormal: return std::string();
    case kAudioTempoTypeDouble: return std::string("_d");
    case kAudioTempoTypeHalf: return std::string("_h");
    default: return std::nullopt;
    }
}

plist::Dictionary makeAnalyzedChord(std::int64_t beatIndex, std::int64_t root, std::int64_t type,
                                    std::int64_t onChord) {
    return {{"isValid", true},
            {"isThru", false},
            {"beatIndex", static_cast<long long>(beatIndex)},
            {"root", static_cast<long long>(root)},
            {"type", static_cast<long long>(type)},
            {"onChord", static_cast<long long>(onChord)}};
}

plist::Dictionary makeDefaultChordSet() { return {{"enabled", false}, {"position", 0}, {"length", 4}}; }

AudioTempoType tempoTypeOf(const plist::Dictionary& record) {
    return static_cast<AudioTempoType>(integerIn(record, kTempoTypeKey));
}
std::int64_t beatShiftOf(const plist::Dictionary& record) { return integerIn(record, kBeatShiftKey); }

const plist::Array* beatDataInAnalyzedData(const plist::Dictionary& r) { return listOf(r, kBeatKey, tempoTypeOf(r)); }
const plist::Array* measureDataInAnalyzedData(const plist::Dictionary& r) {
    return listOf(r, kMeasureKey, tempoTypeOf(r));
}
const plist::Array* chordDataInAnalyzedData(const plist::Dictionary& r) { return listOf(r, kChordKey, tempoTypeOf(r)); }
const plist::Array* beatDataInAnalyzedData(const plist::Dictionary& r, AudioTempoType t) { return listOf(r, kBeatKey, t); }
const plist::Array* measureDataInAnalyzedData(const plist::Dictionary& r, AudioTempoType t) {
    return listOf(r, kMeasureKey, t);
}
const plist::Array* chordDataInAnalyzedData(const plist::Dictionary& r, AudioTempoType t) {
    return listOf(r, kChordKey, t);
}
std::int64_t tempoInAnalyzedData(const plist::Dictionary& r) { return tempoInAnalyzedData(r, tempoTypeOf(r)); }
std::int64_t tempoInAnalyzedData(const plist::Dictionary& r, AudioTempoType t) {
    auto suffix = tempoTypeSuffix(t);
    return suffix ? integerIn(r, kTempoKey + *suffix) : 0;
}

std::int64_t originalSampleOfMeasureAtIndex(std::uint64_t m, const plist::Dictionary& record) {
    const plist::Array* beats = beatDataInAnalyzedData(record);
    const plist::Array* measures = measureDataInAnalyzedData(record);
    if (!beats || !measures || m >= measures->size()) return -1;
    // With beats 100 samples apart, a measure entry of 4 gives sample 400.
    const std::int64_t b = integerAt(*measures, m);
    if (b < 0 || static_cast<std::uint64_t>(b) >= beats->size()) return -1;
    return integerAt(*beats, static_cast<std::size_t>(b));
}

std::int64_t shiftedSampleOfMeasureAtIndex(std::uint64_t m, const plist::Dictionary& record) {
    const std::int64_t shift = beatShiftOf(record);
    // With no shift a bad beat index gives -1; the codes -2 and -3 come only from the shifted path
    // below.
    if (shift == 0) return originalSampleOfMeasureAtIndex(m, record);
    const plist::Array* beats = beatDataInAnalyzedData(record);
    const plist::Array* measures = measureDataInAnalyzedData(record);
    if (!measures || m >= measures->size()) return -1;
    const std::int64_t b = integerAt(*measures, m) + shift;
    // This test must come before the cast below: a shifted beat of -1 would become a huge unsigned
    // index and be reported as past the last beat.
    if (b < 0) return kShiftedBeforeFirstBeat;
    if (!beats || static_cast<std::uint64_t>(b) >= beats->size()) return kShiftedPastLastBeat;
    return integerAt(*beats, static_cast<std::size_t>(b));
}

const plist::Dictionary* chordSetAtIndex(const plist::Dictionary& record, std::int64_t index) {
    const auto it = record.find(kChordSetKey);
    const plist::Array* sets = it == record.end() ? nullptr : it->second.asArray();
    if (!sets || index < 0 || static_cast<std::uint64_t>(index) >= sets->size()) return nullptr;
    return (*sets)[static_cast<std::size_t>(index)].asDictionary();
}

std::optional<SampleSpan> chordSetSampleSpan(const plist::Dictionary& chordSet, const plist::Dictionary& record,
                                             std::int64_t numberOfSamples) {
    const plist::Array* measures = measureDataInAnalyzedData(record);
    const std::int64_t count = measures ? static_cast<std::int64_t>(measures->size()) : 0;
    const std::int64_t p = integerIn(chordSet, "position");
    const std::int64_t n = integerIn(chordSet, "length");
    if (p < 0 || p >= count) return std::nullopt;
    SampleSpan span;
    span.start = shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(p), record);
    // With three measures, position 1 and length 1 end at measure 2, while length 2 reaches index
    // 3, which is no measure, and so ends at `numberOfSamples`.
    span.end = p + n < count ? shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(p + n), record)
                             : numberOfSamples;
    return span;
}

std::int64_t sampleOfChordAtIndex(std::uint64_t c, const plist::Dictionary& record) {
    const plist::Array* beats = beatDataInAnalyzedData(record);
    const plist::Array* chords = chordDataInAnalyzedData(record);
    if (!beats || !chords || c >= chords->size()) return -1;
    const plist::Dictionary* chord = (*chords)[c].asDictionary();
    if (!chord) return -1;
    // The beat shift is left out here: it moves bar lines, not chords.
    const std::int64_t b = integerIn(*chord, "beatIndex");
    if (b < 0 || static_cast<std::uint64_t>(b) >= beats->size()) return -1;
    return integerAt(*beats, static_cast<std::size_t>(b));
}

std::int64_t nearestMeasureIndexToSample(std::int64_t sample, const plist::Dictionary& record) {
    const plist::Array* measures = measureDataInAnalyzedData(record);
    if (!measures) return -1;
    std::int64_t previous = 0;
    // Stops at the first start at or after the sample, so it relies on starts in rising order.
    // With starts 0, 400 and 800, sample 199 compares 199 with 201 and gives measure 0.
    for (std::uint64_t m = 0; m < measures->size(); ++m) {
        // Error codes are negative, so they lie before every sample.
        const std::int64_t s = shiftedSampleOfMeasureAtIndex(m, record);
        if (s == sample) return static_cast<std::int64_t>(m);
        if (s > sample) {
            if (m == 0) return 0;
            // Strictly nearer to the earlier start; a tie goes to the later one.
            return (sample - previous < s - sample) ? static_cast<std::int64_t>(m - 1) : static_cast<std::int64_t>(m);
        }
        previous = s;
    }
    // No start reached the sample. Bar lines shifted past the last beat end up here too, as their
    // code is negative.
    return -1;
}

// Walks the unshifted beats `i` of the section and looks for chords at the shifted beat `h`. With
// bar lines at beats 0, 4, 8, position 1, length 1 and shift 1, `i` runs from 4 to 7 and the first
// lookup is at beat 5.
std::optional<plist::Array> chordDataOfChordSet(const plist::Dictionary* chordSet, const plist::Dictionary* record) {
    if (!chordSet || !record) return std::nullopt;
    const plist::Array* B = beatDataInAnalyzedData(*record);
    const plist::Array* M = measureDataInAnalyzedData(*record);
    const plist::Array* C = chordDataInAnalyzedData(*record);
    if (!B || !M || !C) return std::nullopt;
    const std::int64_t shift = beatShiftOf(*record);
    const std::int64_t p = integerIn(*chordSet, "position");
    const std::int64_t n = integerIn(*chordSet, "length");
    const auto measureCount = static_cast<std::int64_t>(M->size());
    const auto beatCount = static_cast<std::int64_t>(B->size());
    // `p + n` may equal the measure count: of three measures, position 2 with length 1 fits and
    // runs to the last beat, while length 2 is refused.
    if (p < 0 || p >= measureCount || n < 0 || p + n > measureCount) return std::nullopt;
    const std::int64_t first = integerAt(*M, static_cast<std::size_t>(p));
    const std::int64_t end = (p + n == measureCount) ? beatCount : integerAt(*M, static_cast<std::size_t>(p + n));
    if (first < 0 || end < 1) return std::nullopt;
    plist::Array out;
    // A length of 0 makes both ends the same beat, which gives an empty list and not nullopt.
    if (first > end - 1) return out;

    auto beatIndexOf = [&](std::size_t c) -> std::int64_t {
        const plist::Dictionary* d = (*C)[c].asDictionary();
        return d ? integerIn(*d, "beatIndex") : 0;
    };
    // Works on a copy, so the record stays as it is. "beatIndex" is dropped because "time" takes
    // its place.
    auto copyOf = [&](std::size_t c) {
        const plist::Dictionary* d = (*C)[c].asDictionary();
        plist::Dictionary entry = d ? *d : emptySectionChord();
        entry.erase("beatIndex");
        return entry;
    };

    // `h` rises by one per beat, so passed chords are not needed again. This holds only for chords
    // sorted by "beatIndex".
    std::size_t cursor = 0;  // only moves forward
    for (std::int64_t i = first; i < end; ++i) {
        const std::int64_t h = i + shift;
        plist::Dictionary entry;
        // A section has to open with a chord, so its first beat takes the one in force there: an
        // exact match, else the latest earlier one, else the first in the list. With chords at
        // beats 1, 5, 9 and `h` 10, the cursor runs off the end and the beat-9 chord is copied.
        if (i == first) {
            if (C->empty()) {
                entry = emptySectionChord();
            } else if (h < 0) {
                entry = copyOf(0);
            } else {
                while (cursor < C->size() && beatIndexOf(cursor) < h) ++cursor;
                if (cursor < C->size() && beatIndexOf(cursor) == h) entry = copyOf(cursor);
                else if (cursor > 0) entry = copyOf(cursor - 1);
                else entry = copyOf(0);
            }
            // Needed for the empty entry, which is made with "isValid" false.
            entry["isValid"] = true;
        } else if (h < 0 || h > beatCount) {
            entry = emptySectionChord();
        } else {
            while (cursor < C->size() && beatIndexOf(cursor) < h) ++cursor;
            // Later beats take exact matches only; a chord that merely goes on sounding gives an
            // empty entry.
            entry = (cursor < C->size() && beatIndexOf(cursor) == h) ? copyOf(cursor) : emptySectionChord();
        }
        entry["time"] = static_cast<long long>(i - first);
        out.emplace_back(std::move(entry));
    }
    return out;
}

}  // namespace nw::chordassist::store
