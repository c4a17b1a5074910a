// Stand-in for the hub's phrase tables: the pattern phrase of each of the 208
// slots and the song phrase of each of the 256 blocks, by index. The hub's
// pattern-section and song-block work (which creates, enables and removes the
// phrase objects and records their owners in HubRenderCopies) replaces this
// table; until then whoever builds the phrase objects puts them here.
//
// Threads: main thread.
#pragma once

#include <array>
#include <memory>

#include "sequencer/PatternPhrase.h"
#include "sequencer/SongPhrase.h"
#include "sequencer/hub/SequenceManagerDelegate.h"

namespace nw::sequencer {

struct PhraseTablesStandIn {
    std::array<std::shared_ptr<PatternPhrase>, kPatternPhraseCount> pattern;
    std::array<std::shared_ptr<SongPhrase>, kSongPhraseCount> song;

    PatternPhrase* patternAt(int slot) const {
        return slot >= 0 && slot < kPatternPhraseCount ? pattern[static_cast<std::size_t>(slot)].get() : nullptr;
    }
    SongPhrase* songAt(int block) const {
        return block >= 0 && block < kSongPhraseCount ? song[static_cast<std::size_t>(block)].get() : nullptr;
    }
};

}  // namespace nw::sequencer
