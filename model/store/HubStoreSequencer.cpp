#include "model/store/HubStoreSequencer.h"

#include "sequencer/hub/SequenceManager.h"

namespace nw::model::store {

void HubStoreSequencer::stop() { sequencer::SequenceManager::sharedManager().stop(); }
void HubStoreSequencer::top() { sequencer::SequenceManager::sharedManager().top(); }
void HubStoreSequencer::outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length,
                                                     bool externalOnly) {
    sequencer::SequenceManager::sharedManager().outMidiMessageFromMainThreadExternalOnly(bytes, length, externalOnly);
}

}  // namespace nw::model::store
