/*
 * Filters a section's chord slots into the entries a lane draws, and converts between beats,
 * measures and x positions. The functions share no state: laneVisibleBeats gives the span that
 * laneX can scale by.
 */
#include "panels/logic/ChordLane.h"

#include <algorithm>
#include <cmath>

#include "app/controls/chordinfo/ChordLabel.h"

namespace nw::panels {

std::vector<LaneChord> laneChords(const plist::Array& chords, double beforeBeat) {
    std::vector<LaneChord> out;
    for (std::size_t slot = 0; slot < chords.size(); ++slot) {
        const plist::Value& chord = chords[slot];
        const plist::Value* valid = chord.find("isValid");
        // A slot without the flag, or with one that does not read as a boolean, counts as invalid.
        if (valid == nullptr || !valid->boolValue().value_or(false)) continue;
        const plist::Value* time = chord.find("time");
        const double beat = time ? time->realValue().value_or(0) : 0;
        if (beat >= beforeBeat) continue;
        const plist::Dictionary* d = chord.asDictionary();
        // The index in the source array is kept, so skipped slots leave holes in the numbering.
        out.push_back({static_cast<std::int64_t>(slot), beat, d ? app::chordinfo::chordLabelText(*d) : std::string()});
    }
    return out;
}

double laneX(double beat, double visibleBeats, double width) {
    if (visibleBeats <= 0) return 0;
    return beat / visibleBeats * width;
}

double laneVisibleBeats(double lengthBeats, double beatsPerMeasure) {
    if (beatsPerMeasure <= 0) return std::max(lengthBeats, 0.0);
    // The small subtraction keeps rounding noise just above a whole number from adding a measure;
    // 9 beats in fours are 2.25, so 3 measures and 12 beats.
    const double measures = std::max(1.0, std::ceil(lengthBeats / beatsPerMeasure - 1e-9));
    return measures * beatsPerMeasure;
}

}  // namespace nw::panels
