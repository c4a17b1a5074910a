/*
 * Hands each sequencer call straight to the shared hub and returns the hub's own result, adding no
 * checks, state or conversions.
 */
#include "mainscreen/ObservedSequencer.h"

#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {
// Evaluated on every call, so no reference to the hub is stored in the object.
sequencer::SequenceManager& hub() { return sequencer::SequenceManager::sharedManager(); }
}  // namespace

bool HubSequencer::createPatternPhraseAtIndex(int slot, const std::optional<std::string>& path) {
    return hub().createPatternPhraseAtIndex(slot, path);
}
void HubSequencer::clearPatternPhraseAtIndex(int slot, bool directly) { hub().clearPatternPhraseAtIndex(slot, directly); }
bool HubSequencer::createSongPhraseAtIndex(int block) { return hub().createSongPhraseAtIndex(block); }
bool HubSequencer::createSongPhraseAtIndex(int block, int patternPhrase, int section) {
    return hub().createSongPhraseAtIndex(block, patternPhrase, section);
}
void HubSequencer::clearSongPhraseAtIndex(int block) { hub().clearSongPhraseAtIndex(block); }
// Both pointers go through untouched; the caller owns the two ints and must keep them alive for
// the call.
void HubSequencer::prevPhraseIndex(int* prev, int* next, int block) { hub().prevPhraseIndex(prev, next, block); }
void HubSequencer::requestEventsOfSongPhraseAtIndex(int block, int eventType) {
    hub().requestEventsOfSongPhraseAtIndex(block, eventType);
}

}  // namespace nw::mainscreen
