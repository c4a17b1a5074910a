// The store's sequencer calls on the sequencer hub (SequenceManager), which
// the app wires into FileManager at start-up. Main thread only.
#pragma once

#include "model/store/StoreServices.h"

namespace nw::model::store {

class HubStoreSequencer : public StoreSequencer {
public:
    void stop() override;
    void top() override;
    void outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length, bool externalOnly) override;
    // The hub holds no pattern phrases, song blocks or command undo of its
    // own yet (its pattern-section and song-block work is still to land):
    // until then these three have nothing to clear or refresh.
    void clearAllPhrases() override {}
    void clearSeqUndo() override {}
    void updateAndEnableSongTracks(const std::vector<std::int32_t>&) override {}
    // The engine's tone-generator renewal is not reachable from the hub yet.
    void renewSoftToneGenerator() override {}
};

}  // namespace nw::model::store
