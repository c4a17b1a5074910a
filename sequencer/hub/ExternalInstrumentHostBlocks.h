// The host blocks through which hosted units follow the sequencer: playing
// from the hub, tempo and time signature from the common model, the beat from
// the song sequence's position. The main screen calls this when it is
// created, before the graph starts; the blocks then run on the render thread
// and read only atomics. Recording and the disconnection report stay unset.
#pragma once

#include "model/CommonModel.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

// Main thread. `hub` and `common` must outlive the manager's use of the blocks.
void setExternalInstrumentHostBlocks(ExternalInstrumentManager& manager, const SequenceManager& hub,
                                     const model::CommonModel& common);

}  // namespace nw::sequencer
