// How received MIDI leaves the app's MIDI port: to the sequencer hub
// (through the interface the sequencer declares), to the instrument link's
// System Exclusive receiver and file-transfer module; and where the port
// reads the instrument's port number from.
#pragma once

#include <cstdint>

#include "sequencer/hub/NoteweaveMidiPortDelegate.h"

namespace nw::midi {

using NoteweaveMidiPortDelegate = sequencer::NoteweaveMidiPortDelegate;

class MidiPortSysExRecvDelegate {
public:
    virtual ~MidiPortSysExRecvDelegate() = default;
    // Input thread.
    virtual bool respondsToMIDIMessage(const std::uint8_t*, std::uint16_t) { return false; }
    virtual void recvSysExMessage(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port) = 0;
};

// The instrument link's song file sender as the port sees it: the port that
// file-transfer messages addressed to the instrument (port 0x7FFFFFFF) go to.
class MidiPortFileSender {
public:
    virtual ~MidiPortFileSender() = default;
    // Any thread.
    virtual std::int32_t basePortNo() const = 0;
};

class MidiRcvOxaDataDelegate {
public:
    virtual ~MidiRcvOxaDataDelegate() = default;
    // Input thread.
    virtual void notificationMidiRcvOxaDt(const std::uint8_t* bytes, std::uint16_t length) = 0;
};

// Kept for the instrument link; the port never calls it.
class MidiRcvDataDelegate {
public:
    virtual ~MidiRcvDataDelegate() = default;
};

}  // namespace nw::midi
