/*
 * Passes each engine call on to the shared object that serves it, with the arguments unchanged.
 * Calls about pattern phrases and song blocks go to the sequencer hub, the auto-disconnect switch
 * to the MIDI port, and the hosted-instrument slots to the external instrument manager. The class
 * keeps no state of its own.
 */
#include "mainscreen/ObservedEngines.h"

#include "midi/NoteweaveMidiPort.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {
// Fetched inside each forwarding method and not held in a member, so constructing a SharedEngines
// touches no engine.
sequencer::SequenceManager& hub() { return sequencer::SequenceManager::sharedManager(); }
}  // namespace

bool SharedEngines::createPatternPhraseAtIndex(int slot, const std::optional<std::string>& path) {
    return hub().createPatternPhraseAtIndex(slot, path);
}
void SharedEngines::clearPatternPhraseAtIndex(int slot, bool directly) { hub().clearPatternPhraseAtIndex(slot, directly); }
bool SharedEngines::createSongPhraseAtIndex(int block) { return hub().createSongPhraseAtIndex(block); }
bool SharedEngines::createSongPhraseAtIndex(int block, int patternPhrase, int section) {
    return hub().createSongPhraseAtIndex(block, patternPhrase, section);
}
void SharedEngines::clearSongPhraseAtIndex(int block) { hub().clearSongPhraseAtIndex(block); }
void SharedEngines::prevPhraseIndex(int* prev, int* next, int block) { hub().prevPhraseIndex(prev, next, block); }
void SharedEngines::requestEventsOfSongPhraseAtIndex(int block, int eventType) {
    hub().requestEventsOfSongPhraseAtIndex(block, eventType);
}
void SharedEngines::setEnableAutoDisconnectWhenAppResignActive(bool on) {
    midi::NoteweaveMidiPort::instance().setEnableAutoDisconnectWhenAppResignActive(on);
}
void SharedEngines::setEnableExternalInstrumentOnTGSlot(int slot, bool enable) {
    // This lookup yields a pointer that can be null. Without a manager the call does nothing and
    // reports nothing back.
    if (sequencer::ExternalInstrumentManager* manager = sequencer::ExternalInstrumentManager::sharedInstance())
        manager->setEnableExternalInstrumentOnTGSlot(slot, enable);
}

}  // namespace nw::mainscreen
