// Receives what the engine's output-queue drains put into the record ring.
// Its implementer is the sequencer manager. Render thread: recMessage() must
// not allocate, lock or wait.
#pragma once

#include "sequencer/audio/MidiByteRing.h"

namespace nw::sequencer {

class AudioUnitDelegate {
public:
    virtual ~AudioUnitDelegate() = default;
    // Records in the ring: one byte (message length + 1), then the message.
    virtual void recMessage(MidiByteRing& recordRing) = 0;
};

}  // namespace nw::sequencer
