// The state a phrase cell shows when the grid refreshes it, from the slot,
// the pattern sequence and the part's records (the numbers of
// mainscreen/PlaybackButtonStates.h). Any thread (plain values).
#pragma once

#include <cstdint>

namespace nw::mainscreen {

struct PhraseCellFacts {
    bool slotValid = false;          // the slot holds a phrase
    bool sequencePlays = false;      // the pattern sequence plays
    bool stillPlayingOnPart = false; // the phrase is its part's playingPhraseOfTrack
    bool activePhrase = false;       // the phrase is its part's activePhrase
    std::int32_t trackState = 0;     // trackPlaybackState of the part, forced: 0, 1 waiting, 2 playing
};

// Empty (0) without a phrase; playing (4) while the sequence plays the
// phrase still playing on its part; for the active phrase 4 when its part
// plays in a playing sequence, waiting (3) when its part waits, else active
// stopped (2); any other phrase idle (1).
std::int32_t phraseCellState(const PhraseCellFacts& facts);

}  // namespace nw::mainscreen
