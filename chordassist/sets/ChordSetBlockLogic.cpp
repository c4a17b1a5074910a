/*
 * Looks up one chord-set entry inside a song's record and reads, fills, copies, pastes or disables
 * it in place, and turns it into the texts a block shows. The editing functions go through
 * chordSetAtIndex, whose null result covers a missing record, list or entry, so they need no
 * checks of their own for those. State lives in the record and the shared clipboard; nothing is
 * kept here between calls. The functions that change the record answer true when they did, and the
 * caller has to refresh its view and tell the screen.
 */
#include "chordassist/sets/ChordSetBlockLogic.h"

#include <algorithm>
#include <cstdio>

#include "chordassist/store/AnalyzedData.h"
#include "model/store/ClipboardManager.h"

namespace nw::chordassist {

namespace {

// A null dictionary, an absent key and a value that is no integer all read as 0, so the text
// functions below accept an incomplete chord set.
std::int64_t integerOf(const plist::Dictionary* d, const char* key) {
    if (!d) return 0;
    const auto it = d->find(key);
    return it != d->end() ? it->second.integerValue().value_or(0) : 0;
}

// Surplus arguments are ignored by snprintf, which lets patterns with one, two or three numbers
// share this helper. The numbers are long long, so patterns must use %lld. The longest pattern,
// the Japanese one, needs 47 bytes of text plus up to 60 for its numbers, which fits the buffer.
std::string format(const char* pattern, long long a, long long b = 0, long long c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

}  // namespace

plist::Dictionary* ChordSetBlockLogic::chordSetAtIndex(plist::Dictionary* record, std::int64_t index) {
    if (!record || index < 0) return nullptr;
    const auto it = record->find(store::kChordSetKey);
    if (it == record->end()) return nullptr;
    plist::Array* sets = it->second.asArray();
    // The negative index was turned away above, so the unsigned cast cannot wrap it into a large
    // one.
    if (!sets || static_cast<std::uint64_t>(index) >= sets->size()) return nullptr;
    // The pointer leads into the record itself: writing through it changes the song, and it lasts
    // only while the list is neither resized nor replaced.
    return (*sets)[static_cast<std::size_t>(index)].asDictionary();
}

const plist::Dictionary* ChordSetBlockLogic::chordSetAtIndex(const plist::Dictionary* record, std::int64_t index) {
    // Casting const away lets both overloads share one lookup. The lookup writes nothing, and the
    // result becomes const again on return.
    return chordSetAtIndex(const_cast<plist::Dictionary*>(record), index);
}

ChordSetBlockState ChordSetBlockLogic::stateOfChordSet(const plist::Dictionary* chordSet) {
    if (!chordSet) return kChordSetBlockStateEmpty;
    const auto it = chordSet->find("enabled");
    // The && binds before the ?:, so a missing or non-boolean "enabled" gives the empty state.
    // States 2 and 3 are not stored in the record and cannot come from here.
    return it != chordSet->end() && it->second.boolValue().value_or(false) ? kChordSetBlockStateSet
                                                                           : kChordSetBlockStateEmpty;
}

std::optional<ChordSetBlockLogic::Range> ChordSetBlockLogic::rangeForNewChordSet(std::int64_t measureCount,
                                                                                 std::int64_t playbackMeasure) {
    // No measures (no song) fails the second test as well.
    if (playbackMeasure < 0 || playbackMeasure >= measureCount) return std::nullopt;
    // With 10 measures and playback at 7, min(4, 3) gives 3; at 2, min(4, 8) gives 4. The test
    // above leaves at least one measure, so the length is never 0.
    return Range{playbackMeasure, std::min(kNewChordSetMeasures, measureCount - playbackMeasure)};
}

bool ChordSetBlockLogic::createChordSet(plist::Dictionary* record, std::int64_t index, std::int64_t playbackMeasure) {
    plist::Dictionary* set = chordSetAtIndex(record, index);
    if (!set) return false;
    // Dereferencing the record is fine here, because a null record already produced a null set. A
    // record without measure data counts 0 measures and is refused by the range rule.
    const plist::Array* measures = store::measureDataInAnalyzedData(*record);
    const std::int64_t count = measures ? static_cast<std::int64_t>(measures->size()) : 0;
    const std::optional<Range> range = rangeForNewChordSet(count, playbackMeasure);
    // The last refusal comes before the first write, so a false answer leaves an old position and
    // length as they were.
    if (!range) return false;
    (*set)["enabled"] = plist::Value(true);
    (*set)["position"] = plist::Value(range->position);
    (*set)["length"] = plist::Value(range->length);
    return true;
}

double ChordSetBlockLogic::playbackBandTop(bool phone) { return phone ? 40.0 : 75.0; }

std::vector<ChordSetBlockMenuItem> ChordSetBlockLogic::menuItems(ChordSetBlockState state, bool chordSetPastable) {
    if (state == kChordSetBlockStateEmpty) return {};
    std::vector<ChordSetBlockMenuItem> items{{"Cut", kChordSetCutAction}, {"Copy", kChordSetCopyAction}};
    if (chordSetPastable) items.push_back({"Paste", kChordSetPasteAction});
    items.push_back({"Delete", kChordSetDeleteAction});
    return items;
}

bool ChordSetBlockLogic::copyChordSet(const plist::Dictionary* record, std::int64_t index) {
    const plist::Dictionary* set = chordSetAtIndex(record, index);
    if (!set) return false;
    // The chords depend on the song's measures, so a set of 4 measures from position 6 in an
    // 8-measure song yields none and the clipboard keeps what it held.
    const std::optional<plist::Array> chords = store::chordDataOfChordSet(set, record);
    if (!chords) return false;
    return model::store::ClipboardManager::sharedManager().copyChordSet(set, &*chords);
}

bool ChordSetBlockLogic::pasteChordSet(plist::Dictionary* record, std::int64_t index) {
    plist::Dictionary* set = chordSetAtIndex(record, index);
    return set && model::store::ClipboardManager::sharedManager().pasteChordSetToChordSet(set);
}

bool ChordSetBlockLogic::deleteChordSet(plist::Dictionary* record, std::int64_t index) {
    plist::Dictionary* set = chordSetAtIndex(record, index);
    if (!set) return false;
    (*set)["enabled"] = plist::Value(false);
    return true;
}

std::string ChordSetBlockLogic::numberText(std::int64_t index) { return format("%lld", index + 1); }

std::string ChordSetBlockLogic::rangeText(const plist::Dictionary* chordSet) {
    const std::int64_t position = integerOf(chordSet, "position");
    // The position counts from 0 and the text from 1, so the first measure needs + 1 while
    // position + length is already the last one: position 7 and length 3 give "8 - 10".
    return format("%lld - %lld", position + 1, position + integerOf(chordSet, "length"));
}

std::string ChordSetBlockLogic::lengthText(const plist::Dictionary* chordSet) {
    return format("LENGTH : %lld", integerOf(chordSet, "length"));
}

std::string ChordSetBlockLogic::accessibilityLabel(ChordSetBlockState state, const plist::Dictionary* chordSet,
                                                   bool japanese) {
    // The state comes from the caller and not from the set, so a block shown as empty speaks the
    // plain name even when its dictionary still holds an old range.
    if (state == kChordSetBlockStateEmpty || !chordSet) return japanese ? "コードセットブロック" : "Chord Set Block";
    const std::int64_t position = integerOf(chordSet, "position");
    const std::int64_t length = integerOf(chordSet, "length");
    return format(japanese ? "コードセットブロック %lld から %lld 長さ %lld" : "Chord Set Block %lld to %lld Length %lld",
                  position + 1, position + length, length);
}

}  // namespace nw::chordassist
