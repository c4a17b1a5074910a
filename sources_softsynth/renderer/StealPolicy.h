// Voice stealing policies: which sounding voice to take when no channel is
// free. They read plain candidate records (the channel pool fills them when
// it lands; tests build them), never the channels. Pure functions, any
// thread; the voice assignment calls them from the core's thread.
#pragma once

#include <cstdint>

namespace ksyn::spcm::svtg {

struct StealCandidate {
    uint16_t age = 0;          // the pool entry's score: larger is older, 0 never taken
    uint8_t flags = 0;         // channel-key flags (0x80 released, 0x08 held by the damper)
    uint8_t noteKeyState = 0;  // the note key's state byte (0xC0 and above: released)
    int part = -1;             // 0-16, or -1 for none
    int note = 0;
    int rangeValue = 0;        // the key-range value the range filter compares
};

struct StealContext {
    uint8_t newNoteByte = 0;   // the new note's key byte: picks the key range
    int rangeLimit = 128;      // the channel's limit
    uint8_t lowestNote[17];    // each part's lowest held note (LowestHeldNote), 255 none
    StealContext() {
        for (uint8_t& n : lowestNote) n = 255;
    }
};

// 254 when fewer than two notes are held or the lowest occurs twice.
uint8_t LowestHeldNote(const uint8_t* notes, int count);

// The policy of entry `policy` (0-31): the index of the candidate to take,
// or -1 for none. Entries 10, 11, 14 and 15 never find a voice.
int StealPolicy(int policy, const StealCandidate* candidates, int count, const StealContext& ctx);

}  // namespace ksyn::spcm::svtg
