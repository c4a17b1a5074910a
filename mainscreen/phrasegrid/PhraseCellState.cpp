/*
 * Orders the checks by early return: an empty slot beats all playing facts, the still-playing
 * phrase beats the active one, and without a playing sequence nothing returns playing.
 */
#include "mainscreen/phrasegrid/PhraseCellState.h"

#include "mainscreen/PlaybackButtonStates.h"

namespace nw::mainscreen {

std::int32_t phraseCellState(const PhraseCellFacts& f) {
    if (!f.slotValid) return kPhraseButtonEmpty;
    if (f.sequencePlays && f.stillPlayingOnPart) return kPhraseButtonPlaying;
    if (f.activePhrase) {
        if (f.trackState == 2 && f.sequencePlays) return kPhraseButtonPlaying;
        if (f.trackState == 1) return kPhraseButtonWaiting;
        return kPhraseButtonActiveStopped;
    }
    return kPhraseButtonIdle;
}

}  // namespace nw::mainscreen
