// The in-process virtual MIDI system: the backend of every test, and of the app
// when the ALSA sequencer cannot open. Tests script devices, plug and unplug
// them, inject input and read back what was sent. Removing a device from the
// setup and restarting post no notices; only scripted plugging, unplugging and
// postNotice do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <vector>

#include "platform/coremidi/MidiServer.h"

namespace nw::coremidi {

class VirtualMidi {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Makes a fresh virtual system the process's backend and returns it.
    // Not while clients of an earlier backend are in use.
    static VirtualMidi& install();
    // The installed virtual system, or nullptr.
    static VirtualMidi* current();

    // Present from the start: no notice.
    MIDIDeviceRef addDevice(const DeviceSpec& spec);
    // A device arriving: object added, then setup changed.
    MIDIDeviceRef plugDevice(const DeviceSpec& spec);
    // A device leaving: object removed, then setup changed.
    void unplugDevice(MIDIDeviceRef device);
    // One bare notice, as the system would post it.
    void postNotice(MIDINotificationMessageID id);
    bool hasDevice(MIDIDeviceRef device) const;

    // The endpoint of a device's entity, 0 when none.
    MIDIEndpointRef source(MIDIDeviceRef device, std::size_t entity = 0, std::size_t index = 0) const;
    MIDIEndpointRef destination(MIDIDeviceRef device, std::size_t entity = 0, std::size_t index = 0) const;

    // Input from a device source, delivered on the calling thread (it plays
    // the read thread). One packet per call.
    void inject(MIDIEndpointRef source, const Bytes& bytes, MIDITimeStamp timestamp = 0);
    // Every packet sent to a device destination, in order. Any thread.
    std::vector<Bytes> sent(MIDIEndpointRef destination) const;
    // Called with each packet sent to a device destination, on the sending
    // thread, after it is logged and outside the system's lock (so it may
    // inject input). Empty: none.
    using SentObserver = std::function<void(MIDIEndpointRef destination, const Bytes& packet)>;
    void setSentObserver(SentObserver observer);
    void clearSent();
    int restartCount() const;

    // The default network session normally refuses every connection; tests
    // can make it accept them.
    void setNetworkSessionAcceptsConnections(bool accept);
    bool networkSessionAcceptsConnections() const;

    MidiServer& server() { return *server_; }

private:
    friend class VirtualDriver;
    std::shared_ptr<MidiServer> server_;
    mutable std::mutex mutex_;
    std::map<MIDIEndpointRef, std::vector<Bytes>> sent_;
    std::shared_ptr<const SentObserver> sentObserver_;
    int restarts_ = 0;
    bool acceptNetwork_ = false;
};

}  // namespace nw::coremidi
