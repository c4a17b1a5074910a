// The rules of the chord-assist settings balloon, without widgets: the tempo
// types' factors and the chord sets' rescaling (a chord set is at most 128
// beats long), the switch of a song's tempo type (take the stored results of
// that type, or queue an analysis when it was never run) and the beat shift.
// The project tempo beside them follows content::ProjectSettingsLogic.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "chordassist/store/AnalyzedData.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/MediaItem.h"

namespace nw::chordassist::store {
class ACADatabaseManager;
}

namespace nw::chordassist {

class AudioChordAnalyzer;

inline constexpr double kMaximumChordSetBeats = 128.0;

// 0.5 half, 1 normal, 2 double.
float tempoFactor(store::AudioTempoType tempoType);
// The measures that 128 beats make in nume/deno, rounded up (32 in 4/4, 43 in 6/8).
std::int64_t maximumChordSetLength(std::int32_t numerator, std::int32_t denominator);
// Rescales every enabled chord set of `record` in place from one tempo type
// to another: position floor(f x position), length floor(f x length) within
// 1..maxLength.
void rescaleChordSets(plist::Dictionary& record, store::AudioTempoType from, store::AudioTempoType to,
                      std::int64_t maxLength);

class ChordAssistSettings {
public:
    enum class TempoSwitch { Unchanged, Switched, QueuedAnalysis };

    // `store` and `analyzer` nullptr: the shared ones. Not owned.
    explicit ChordAssistSettings(store::ACADatabaseManager* store = nullptr, AudioChordAnalyzer* analyzer = nullptr);

    // Switches `record` (the song's, as the screen holds it) to `newType`.
    // Switched: its results are stored, the record now uses them and was
    // written, the tempo table holds their tempo. QueuedAnalysis: the song is
    // queued at that tempo type; the rescaled chord sets were written first,
    // the record's "tempoType" is unchanged. Unchanged: the type was the
    // record's already, or the record could not be written; `record` is as
    // it was.
    TempoSwitch switchTempoType(plist::Dictionary& record, const platform::media::MediaItem& item,
                                store::AudioTempoType newType);

    // The beat shift asked for: -1 minus, +1 plus, 0 reset.
    static std::int64_t beatShiftAfter(const plist::Dictionary& record, int step);
    static std::int64_t resetBeatShift() { return 0; }

    // The label of the record's tempo type: "%d", 0 when absent.
    static std::string audioTempoText(const plist::Dictionary& record);

private:
    store::ACADatabaseManager& store() const;
    AudioChordAnalyzer& analyzer() const;

    store::ACADatabaseManager* store_;
    AudioChordAnalyzer* analyzer_;
};

}  // namespace nw::chordassist
