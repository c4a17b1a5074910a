// The balloon's rules over the live models, the result store and the queue.
#include "chordassist/config/ChordAssistSettings.h"

#include <cmath>

#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"

namespace nw::chordassist {

// Any other type counts as 1, so the result is never zero and rescaleChordSets() can divide by it.
float tempoFactor(store::AudioTempoType tempoType) {
    switch (tempoType) {
    case store::kAudioTempoTypeHalf: return 0.5f;
    case store::kAudioTempoTypeDouble: return 2.0f;
    default: return 1.0f;
    }
}

// Turns the beat limit into whole measures, rounded up. Beats are quarter notes: 4/4 gives 4 per
// measure, 6/8 gives 6 / 8 * 4 = 3. The denominator must not be zero.
std::int64_t maximumChordSetLength(std::int32_t numerator, std::int32_t denominator) {
    const double beatsPerMeasure = static_cast<double>(numerator) / static_cast<double>(denominator) * 4.0;
    return static_cast<std::int64_t>(std::ceil(kMaximumChordSetBeats / beatsPerMeasure));
}

void rescaleChordSets(plist::Dictionary& record, store::AudioTempoType from, store::AudioTempoType to,
                      std::int64_t maxLength) {
    // The ratio of the two tempos: half to double is 2 / 0.5 = 4, double to half is 0.25.
    const float f = tempoFactor(to) / tempoFactor(from);
    auto it = record.find(store::kChordSetKey);
    if (it == record.end() || !it->second.asArray()) return;
    for (plist::Value& value : *it->second.asArray()) {
        plist::Dictionary* set = value.asDictionary();
        if (!set) continue;
        auto enabled = set->find("enabled");
        // Sets that are disabled, or have no readable flag, keep their old position and length.
        if (enabled == set->end() || !enabled->second.boolValue().value_or(false)) continue;
        // A missing or non-numeric entry reads as 0, which then gives position 0 and length 1.
        const auto read = [&](const char* key) {
            auto v = set->find(key);
            return v == set->end() ? 0.0 : v->second.realValue().value_or(0.0);
        };
        // Rounding down loses detail, so switching there and back may not restore a set. At factor
        // 0.25, position 6 becomes 1, and going back at 4 gives 4.
        const auto position = static_cast<long long>(std::floor(f * static_cast<float>(read("position"))));
        auto length = static_cast<long long>(std::floor(f * static_cast<float>(read("length"))));
        // Shrinking can round a length to 0, as 2 * 0.25 does, so it is held at 1 or more and then
        // capped at maxLength.
        if (length < 1) length = 1;
        if (length > maxLength) length = maxLength;
        (*set)["position"] = plist::Value(position);
        (*set)["length"] = plist::Value(length);
    }
}

// Both pointers may be null and aren't owned, so objects passed in must outlive this one.
ChordAssistSettings::ChordAssistSettings(store::ACADatabaseManager* store, AudioChordAnalyzer* analyzer)
    : store_(store), analyzer_(analyzer) {}

// The shared store is looked up at each use, not at construction.
store::ACADatabaseManager& ChordAssistSettings::store() const {
    return store_ ? *store_ : store::ACADatabaseManager::sharedManager();
}

AudioChordAnalyzer& ChordAssistSettings::analyzer() const {
    return analyzer_ ? *analyzer_ : AudioChordAnalyzer::sharedAnalyzer();
}

ChordAssistSettings::TempoSwitch ChordAssistSettings::switchTempoType(plist::Dictionary& record,
                                                                      const platform::media::MediaItem& item,
                                                                      store::AudioTempoType newType) {
    const store::AudioTempoType oldType = store::tempoTypeOf(record);
    if (newType == oldType) return TempoSwitch::Unchanged;
    // These three only show whether the record already has results for the new type. Don't use
    // them after record is replaced below.
    const plist::Array* beats = store::beatDataInAnalyzedData(record, newType);
    const plist::Array* measures = store::measureDataInAnalyzedData(record, newType);
    const plist::Array* chords = store::chordDataInAnalyzedData(record, newType);
    // Copied out now, because it is needed after record has been replaced.
    const std::int64_t tempo = store::tempoInAnalyzedData(record, newType);

    std::int32_t numerator = 4, denominator = 4;
    // The length cap follows the project's time signature, not anything in the song's record.
    model::ModelManager::timeSignatureAtIndex(model::ModelManager::sharedManager().commonModel().commonTimeSig(),
                                              &numerator, &denominator);
    // The screen's record changes only once the store holds the change: a
    // failed write leaves both as they were.
    plist::Dictionary updated = record;
    rescaleChordSets(updated, oldType, newType, maximumChordSetLength(numerator, denominator));

    const std::string mediaID = store::persistentIDString(item);
    // All three results are needed to switch at once; if one is missing the song is analyzed
    // again.
    if (beats && measures && chords) {
        updated[store::kTempoTypeKey] = plist::Value(static_cast<long long>(newType));
        if (!store().saveAnalyzedData(&updated, mediaID)) return TempoSwitch::Unchanged;
        record = std::move(updated);
        // Runs only after a successful save, with the new type's tempo.
        store().addAudioDataWithID(mediaID, tempo);
        return TempoSwitch::Switched;
    }
    // The analysis merges its result into the stored record, so the stored
    // one must have the rescaled chord sets before the song is queued.
    if (!store().saveAnalyzedData(&updated, mediaID)) return TempoSwitch::Unchanged;
    record = std::move(updated);
    // The tempo type in the record is left at the old value on this path; only the chord sets were
    // changed.
    analyzer().startAnalyzingMediaItemWithTempoType(&item, newType);
    return TempoSwitch::QueuedAnalysis;
}

// Not limited to a range and not stored: a shift of 0 with step -1 gives -1.
std::int64_t ChordAssistSettings::beatShiftAfter(const plist::Dictionary& record, int step) {
    return store::beatShiftOf(record) + step;
}

std::string ChordAssistSettings::audioTempoText(const plist::Dictionary& record) {
    return std::to_string(store::tempoInAnalyzedData(record));
}

}  // namespace nw::chordassist
