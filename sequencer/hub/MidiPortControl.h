// What the hub sets on the app's MIDI port (the port implements it): where
// received MIDI goes, which channel it is moved to, whether received clock is
// followed and the timer that follows it. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "sequencer/audio/MidiTimer.h"
#include "sequencer/hub/NoteweaveMidiPortDelegate.h"

namespace nw::sequencer {

class MidiPortControl {
public:
    virtual ~MidiPortControl() = default;
    virtual void setDelegate(std::shared_ptr<NoteweaveMidiPortDelegate> delegate) = 0;
    virtual void setMidiTimer(std::shared_ptr<MidiTimer> timer) = 0;
    virtual void setIsMidiAutoSync(bool on) = 0;
    virtual void setTargetChannel(std::uint8_t channel) = 0;
};

}  // namespace nw::sequencer
