// The export tests' sequencer hub: the landed hub on an engine whose offline
// driver never runs (the hub only needs one to exist), made the shared hub
// for the test, with the hub tests' export project loaded into the live
// model and the phrase and block objects made as a project load makes them.
// Its song holds 44 notes: 16 on part 2 (two blocks of 8) and 28 on part 3
// (a 4-note block looping from beat 4 to the song's end at beat 32).
// Main thread.
#pragma once

#include <memory>

#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::content::views::test {

inline constexpr int kLoadedSongNotes = 44;

class LoadedHub {
public:
    LoadedHub();
    ~LoadedHub();
    LoadedHub(const LoadedHub&) = delete;
    LoadedHub& operator=(const LoadedHub&) = delete;
    sequencer::SequenceManager& hub() { return *hub_; }

private:
    std::unique_ptr<sequencer::MultiChannelAUPlayer> engine_;
    std::unique_ptr<sequencer::SequenceManager> hub_;
};

}  // namespace nw::content::views::test
