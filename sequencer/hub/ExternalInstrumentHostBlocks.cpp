/*
 * Gives the manager four callbacks that look their value up at each call instead of storing it, so
 * later changes show through without a second call; hub and model are held by reference.
 */
#include "sequencer/hub/ExternalInstrumentHostBlocks.h"

#include "model/ModelManager.h"

namespace nw::sequencer {

void setExternalInstrumentHostBlocks(ExternalInstrumentManager& manager, const SequenceManager& hub,
                                     const model::CommonModel& common) {
    manager.setIsHostPlaying([&hub] { return hub.isPlaying(); });
    manager.setCurrentHostTempo([&common] { return static_cast<double>(common.tempoFromAnyThread()); });
    manager.setCurrentHostBeat([&hub] { return hub.currentTimeStamp(true); });
    manager.setCurrentHostTimeSignature([&common](float* numerator, std::uint32_t* denominator) {
        // 4/4 is the answer if the lookup writes nothing.
        std::int32_t n = 4, d = 4;
        model::ModelManager::timeSignatureAtIndex(common.commonTimeSigFromAnyThread(), &n, &d);
        *numerator = static_cast<float>(n);
        *denominator = static_cast<std::uint32_t>(d);
    });
}

}  // namespace nw::sequencer
