// The offline render of a list of timed MIDI messages through a tone
// generator core: the start-up messages first, then every message handed to
// MidiIn between Process calls of at most 256 frames, then the tail until no
// voice sounds (at most 10 s past the last message). Used by nw-tgrender and
// the render benchmark. Main thread (the core's render thread here): the
// output buffers are sized before the loop starts, so nothing in it allocates.
#pragma once

#include "tools/nw-tgrender/MidiFileReader.h"

#include <cstdint>
#include <functional>
#include <vector>

class CKsynIF;

namespace nw::tgrender {

inline constexpr int kMaxFrames = 256;
inline constexpr double kMaxTailSeconds = 10.0;

struct StereoBuffer {
    std::vector<float> left, right;
};

// Called around every Process call (for the benchmark's timing); may be empty.
using CallObserver = std::function<void(bool before)>;

// Sends the four start-up messages to a fresh core.
void SendStartupMessages(CKsynIF* core);
// The channels the core's voice assignment holds now.
int SoundingChannels(CKsynIF* core);
// Renders `messages` at `rate` into `out`; answers the frames rendered.
long RenderMessages(CKsynIF* core, const std::vector<TimedMessage>& messages, int rate, StereoBuffer* out,
                    const CallObserver& observer = {});

}  // namespace nw::tgrender
