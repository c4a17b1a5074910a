/*
 * Forwards the store's sequencer calls to one SequenceManager, which hub() picks at each call.
 * Most methods pass straight through; updateAndEnableSongTracks also reads the live project from
 * ModelManager and fills in the phrase objects the hub lacks.
 */
#include "model/store/HubStoreSequencer.h"

#include "model/ModelManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::model::store {

sequencer::SequenceManager& HubStoreSequencer::hub() const {
    return hub_ ? *hub_ : sequencer::SequenceManager::sharedManager();
}

void HubStoreSequencer::stop() { hub().stop(); }
void HubStoreSequencer::top() { hub().top(); }
void HubStoreSequencer::outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length,
                                                     bool externalOnly) {
    hub().outMidiMessageFromMainThreadExternalOnly(bytes, length, externalOnly);
}

void HubStoreSequencer::clearAllPhrases() { hub().clearAllPhrases(); }

void HubStoreSequencer::clearSeqUndo() {
    // The pattern and song sequences are separate objects, each cleared by its own call; both must
    // exist by now.
    hub().pattSeq()->clearSeqUndo();
    hub().songSeq()->clearSeqUndo();
}

void HubStoreSequencer::updateAndEnableSongTracks(const std::vector<std::int32_t>& tracks) {
    sequencer::SequenceManager& h = hub();
    ModelManager& mm = ModelManager::sharedManager();
    // Only where the hub has no object yet: a slot or block that the load's
    // own observers already handed over keeps its object.
    for (int slot = 0; slot < sequencer::kPatternPhraseCount; ++slot) {
        // A slot without a model, or with an invalid one, is skipped. The null test on the hub's
        // side also makes a repeated call harmless: slots filled the first time are left alone.
        const PhraseModel* m = mm.phraseModelAtIndex(slot);
        if (m && m->isValid() && h.patternPhraseAtIndex(slot) == nullptr) h.createPatternPhraseAtIndex(slot, std::nullopt);
    }
    for (int block = 0; block < sequencer::kSongPhraseCount; ++block) {
        const SongPhraseModel* m = mm.songPhraseModelAtIndex(block);
        if (m && m->isValid() && h.songPhraseAtIndex(block) == nullptr) h.createSongPhraseAtIndex(block);
    }
    // Runs after both loops, so the refresh and the enabling already find the song blocks created
    // above.
    h.updateDataOfSongTrackAtIndexArray(tracks);
    h.enableSongTrackPlaybackAtIndexArray(tracks);
}

void HubStoreSequencer::renewSoftToneGenerator() { hub().auPlayer().renewSoftToneGenerator(); }

}  // namespace nw::model::store
