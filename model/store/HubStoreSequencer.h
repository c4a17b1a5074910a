// The store's sequencer calls on the sequencer hub (SequenceManager), which
// the app wires into FileManager at start-up. Main thread only.
#pragma once

#include "model/store/StoreServices.h"

namespace nw::sequencer {
class SequenceManager;
}

namespace nw::model::store {

class HubStoreSequencer : public StoreSequencer {
public:
    // `hub` null: the app's shared hub, looked up at each call. A harness that
    // builds its own hub names it here; it must outlive this object.
    explicit HubStoreSequencer(sequencer::SequenceManager* hub = nullptr) : hub_(hub) {}

    void stop() override;
    void top() override;
    void outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length, bool externalOnly) override;
    // Every pattern phrase and song block object of the hub goes.
    void clearAllPhrases() override;
    // The command undo of both sequences.
    void clearSeqUndo() override;
    // The hub gets an object for each valid phrase slot and each valid song
    // block of the live project that it has none for yet (an unreadable one
    // is reported to the hub's delegate and left out); then the parts' song
    // blocks are refreshed and enabled. A project load and nw-seq both make
    // their objects here.
    void updateAndEnableSongTracks(const std::vector<std::int32_t>& tracks) override;
    // The engine's tone generator is made anew, so that new wave data is read.
    void renewSoftToneGenerator() override;

private:
    sequencer::SequenceManager& hub() const;
    sequencer::SequenceManager* hub_;
};

}  // namespace nw::model::store
