// LoopRemix: rearranges a phrase's track measure by measure. Each measure is
// cut into 16 steps; the remix type groups them into segments and the
// variation says from which step of the same measure each segment takes its
// material. Variations 16-31 then shorten or silence notes on a grid of 64
// sub-steps ("unique" gates); 32-95 fill empty segment starts and write rolls.
//
// Threads: main thread (allocates).
#pragma once

#include <array>
#include <cstdint>

#include "platform/audio/sequence/MusicSequence.h"

namespace nw::sequencer {

struct LoopRemixInfo {
    std::int8_t type = 0;       // 0-15
    std::int8_t variation = 0;  // 0-95
    double length = 0.0;        // the phrase length in beats
    double measureLength = 4.0; // beats per measure
    // Measure m is remixed when positions[m % 16] is set, else copied unchanged.
    std::array<bool, 16> positions{};
};

class LoopRemix {
public:
    LoopRemix() = delete;
    // Replaces `destination`'s contents by the remix of `source` (which is not
    // changed). 0, or kSequenceErrInvalidEventType (-10853) for a type or
    // variation out of range, leaving the destination as it was.
    static platform::audio::SequenceStatus loopRemixWithInfo(const LoopRemixInfo& info,
                                                             const platform::audio::MusicTrack& source,
                                                             platform::audio::MusicTrack& destination);
};

// The tables, for LoopRemix and its tests.
namespace loopremix {

inline constexpr std::uint8_t kRollContinues = 254;
inline constexpr std::uint8_t kRollNone = 255;

// Steps where type's segments start, ending at 255 (17 entries).
const std::uint8_t* segmentStarts(int type);
// Source step of each segment for a variation 0-95 (16 entries).
const std::uint8_t* sourceSteps(int variation);
// Percent of a note's duration per sub-step, for variations 16-31.
const std::array<std::uint8_t, 64>& gateRow(int variation);
// Per sub-step: 0-15 starts a run from that step, kRollContinues continues
// the run before, kRollNone is no roll; the velocity at a run's first sub-step
// is that of every note it writes. Variations 32-95.
struct RollRows {
    std::array<std::uint8_t, 64> source;
    std::array<std::uint8_t, 64> velocity;
};
const RollRows& rollRows(int variation);

}  // namespace loopremix

}  // namespace nw::sequencer
