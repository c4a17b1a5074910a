// What the instrument-app picker decides, without widgets: which unit of the
// list is the part's (the last one matching its type, subtype and
// manufacturer) and what a tap on a unit writes into the part.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/TrackModel.h"
#include "sequencer/audio/RemoteAU.h"

namespace nw::mainscreen::picker {

using RemoteUnits = std::vector<std::shared_ptr<const sequencer::RemoteAU>>;

// The index of the last unit whose type, subtype and manufacturer equal the
// part's, or -1 (also for no part or an empty list).
int markedUnitIndex(const RemoteUnits& units, const model::TrackModel* track);

// Writes unit `index`'s type, subtype and manufacturer into the part, in that
// order: the manufacturer last, since the main screen's observer acts on its
// change. An index outside the list or no part writes nothing; answers
// whether it wrote.
bool writeUnitIntoPart(const RemoteUnits& units, int index, model::TrackModel* track);

// "(Instrument)" for 'auri', "(Generator)" for 'aurg', else empty.
const char* unitKindText(std::uint32_t componentType);

}  // namespace nw::mainscreen::picker
