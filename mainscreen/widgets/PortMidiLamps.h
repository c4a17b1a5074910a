// The lamps a MIDI port lights, kept for the whole run: the port reads its
// lamp pointer on the MIDI threads at any time, so the object it points to
// must never be freed while the port may use it. One set is made per port
// and registered with it; a transport bar's lamp view only follows the set
// while the bar lives, and a bar going away (a memory warning, a removal)
// leaves the port's pointer valid.
//
// Threads: the port calls lamps().turnOn...OnMainThread from the MIDI
// threads; everything here is main thread only.
#pragma once

#include "app/controls/MidiIndicatorLamps.h"

namespace nw::app {
class MidiIndicatorView;
}
namespace nw::midi {
class NoteweaveMidiPort;
}

namespace nw::mainscreen {

class PortMidiLamps {
public:
    // The set of `port`, made on the first call and never freed; registered
    // with the port (again, should anything else have taken its place).
    static PortMidiLamps& forPort(midi::NoteweaveMidiPort& port);

    // The view shows the lamps from now on (at once as they stand); a
    // following view replaces the one before.
    void follow(app::MidiIndicatorView* view);
    // Stops `view` following; nothing when another view follows now.
    void unfollow(const app::MidiIndicatorView* view);
    const app::MidiIndicatorView* follower() const { return follower_; }

    app::controls::MidiIndicatorLamps& lamps() { return lamps_; }

private:
    PortMidiLamps();
    void shown(app::controls::MidiIndicatorLamps::Lamp lamp, bool on);

    app::controls::MidiIndicatorLamps lamps_;
    app::MidiIndicatorView* follower_ = nullptr;
};

}  // namespace nw::mainscreen
