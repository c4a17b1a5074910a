// The MIDI lamps as the app's MIDI port sees them. Engines never include Qt:
// the transport bar's lamp logic (app/controls) implements this.
#pragma once

namespace nw::midi {

class MidiIndicator {
public:
    virtual ~MidiIndicator() = default;
    // Any thread; never waits.
    virtual void turnOnInputLEDOnMainThread() = 0;
    virtual void turnOnOutputLEDOnMainThread() = 0;
};

}  // namespace nw::midi
