// The offline render of a list of timed MIDI messages through a tone
// generator core: the start-up messages first, then every message handed to
// MidiIn between Process calls of at most 256 frames, then the tail past the
// last voice until the output has stayed below 1/32768 for 0.5 s (at most 10 s
// past the last message). A dry render keeps the three effect blocks at type
// 0/0 throughout. Used by nw-tgrender and the render benchmark. Main thread
// (the core's render thread here): the output buffers are sized before the
// loop starts (or the sink takes one block at a time), so nothing in it
// allocates.
#pragma once

#include "tools/nw-tgrender/MidiFileReader.h"

#include <cstdint>
#include <functional>
#include <vector>

class CKsynIF;

namespace nw::tgrender {

inline constexpr int kMaxFrames = 256;
inline constexpr double kMaxTailSeconds = 10.0;
inline constexpr double kQuietSeconds = 0.5;
inline constexpr float kQuietLevel = 1.0f / 32768.0f;

struct StereoBuffer {
    std::vector<float> left, right;
};

// Called around every Process call (for the benchmark's timing); may be empty.
using CallObserver = std::function<void(bool before)>;

struct RenderOptions {
    bool dry = false;       // effects off (the blocks at 0/0)
    CallObserver observer;  // may be empty
};

// Sends the four start-up messages to a fresh core.
void SendStartupMessages(CKsynIF* core);
// Writes type 0/0 to the reverb, chorus and variation blocks.
void SendDryEffectWords(CKsynIF* core);
// True when any of the core's three effect blocks has a type other than 0/0.
bool AnyEffectOn(CKsynIF* core);
// The channels the core's voice assignment holds now.
int SoundingChannels(CKsynIF* core);
// The frames RenderMessages sizes its output to: the last message's time, the
// longest tail and one call's worth.
long RenderCapacity(const std::vector<TimedMessage>& messages, int rate);
// Renders `messages` at `rate` into `out`; answers the frames rendered. Output
// buffers that already hold RenderCapacity frames are reused as they are. With
// `dry`, the dry words follow the start-up state and every System Exclusive
// message that turned a block on again (the caller sends the start-up messages).
long RenderMessages(CKsynIF* core, const std::vector<TimedMessage>& messages, int rate, StereoBuffer* out,
                    const RenderOptions& options = {});
// Sees each rendered call's frames (at most kMaxFrames), in order; the
// pointers hold only until it returns. False stops the render there (the
// output cannot take more).
using BlockSink = std::function<bool(const float* left, const float* right, int frames)>;
// The same render handed block by block to `sink`, holding no more than one
// call's frames: for renders too long to hold. Answers the frames rendered.
long RenderMessagesTo(CKsynIF* core, const std::vector<TimedMessage>& messages, int rate, const BlockSink& sink,
                      const RenderOptions& options = {});

}  // namespace nw::tgrender
