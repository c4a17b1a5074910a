/*
 * Finds the part's unit in a list and copies a chosen unit into the part, both by the same three
 * description fields, so what one writes the other finds again.
 */
#include "mainscreen/picker/InstrumentAppChoice.h"

namespace nw::mainscreen::picker {

int markedUnitIndex(const RemoteUnits& units, const model::TrackModel* track) {
    if (track == nullptr) return -1;
    int marked = -1;
    // Runs to the end without a break: with equal units at 0 and 3 the answer is 3.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto& d = units[i]->_desc;
        if (d.componentType == track->interAppAudioType() && d.componentSubType == track->interAppAudioSubType() &&
            d.componentManufacturer == track->interAppAudioManufacturer())
            marked = static_cast<int>(i);
    }
    return marked;
}

bool writeUnitIntoPart(const RemoteUnits& units, int index, model::TrackModel* track) {
    // The sign is tested before the cast, which would turn -1 into a huge number.
    if (track == nullptr || index < 0 || static_cast<std::size_t>(index) >= units.size()) return false;
    const auto& d = units[static_cast<std::size_t>(index)]->_desc;
    track->setInterAppAudioType(d.componentType);
    track->setInterAppAudioSubType(d.componentSubType);
    track->setInterAppAudioManufacturer(d.componentManufacturer);
    return true;
}

const char* unitKindText(std::uint32_t componentType) {
    if (componentType == sequencer::kRemoteInstrumentType) return "(Instrument)";
    if (componentType == sequencer::kRemoteGeneratorType) return "(Generator)";
    return "";
}

}  // namespace nw::mainscreen::picker
