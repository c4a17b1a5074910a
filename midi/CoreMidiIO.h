// The transport over our CoreMIDI layer: one client with one input port
// connected to every connectable source and one output port for every
// destination, the default network session, and per destination a log of the
// notes it has switched on.
//
// Threads: input arrives on the CoreMIDI read thread; notices on the notify
// thread; sends from any thread. A recursive lock guards the destination
// list, its parsers and note-on logs (a send, the note clean-up it triggers,
// and a rebuild never meet); another guards the source list; a third lets one
// rebuild of the ports run at a time.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "midi/MidiIO.h"
#include "midi/MidiParser.h"
#include "midi/NoteOnLog.h"
#include "platform/coremidi/CoreMidi.h"

namespace nw::midi {

class CoreMidiIO : public MidiIO, private MidiParserDelegate {
public:
    static constexpr std::size_t kPacketListSize = 1024;

    CoreMidiIO();
    ~CoreMidiIO() override;

    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) override;
    bool startSession(const std::string& name, const std::string& address, std::uint64_t port) override;
    void startSessionCompletion(const std::string& name, const std::string& address, std::uint64_t port,
                                std::function<void(bool)> completion) override;
    void removeAllSession() override;
    std::optional<std::string> nameOfDestinationPort(std::int32_t port) const override;
    std::optional<std::string> nameOfSourcePort(std::int32_t port) const override;
    std::int32_t destinations() const override;
    std::int32_t sources() const override;
    std::int32_t sessions() const override;

    bool isNetworkDestinationPort(std::int32_t port) const;
    bool isNetworkSourcePort(std::int32_t port) const;
    bool isVirtualDestinationPort(std::int32_t port) const;
    std::int32_t basePortOfDestinationFromSourcePort(std::int32_t port) const;
    std::int32_t basePortOfSourcePort(std::int32_t port) const;
    static std::int32_t deviceIdOfEndpoint(coremidi::MIDIEndpointRef endpoint);
    std::int32_t deviceIdOfDestinationPort(std::int32_t port) const;
    std::int32_t deviceIdOfSourcePort(std::int32_t port) const;
    coremidi::MIDIEndpointRef endpointOfDestinationPort(std::int32_t port) const;
    std::vector<coremidi::MIDIEndpointRef> destEndpointRefs() const;
    std::vector<coremidi::MIDIEndpointRef> srcEndpointRefs() const;

    void resetupMidiPorts();
    void cleanupRetainedNoteOn();
    void removeAllMIDIDevices();
    void createVirtualDestinationEndpointWithName(const std::string& name);
    void createVirtualSourceEndpointWithName(const std::string& name);
    void disposeVirtualDestinationEndpoint();
    void disposeVirtualSourceEndpoint();

    // The client's notify procedure.
    void notify(const coremidi::MIDINotification& notice);

private:
    bool receiveNoteOnOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint8_t port) override;
    bool receiveNoteOffOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint8_t port) override;

    void createOutPort();
    void createInPort();
    void disposeOutPort();
    void disposeInPort();
    void disposeClient();
    void rebuildPortsQuietly();
    void readPackets(const coremidi::MIDIPacketList* list, std::uint8_t port);
    std::int32_t walkToFirstEndpoint(std::int32_t sourcePort, bool toSource) const;

    coremidi::MIDIClientRef clientRef_ = 0;
    coremidi::MIDIPortRef outPortRef_ = 0;
    coremidi::MIDIPortRef inPortRef_ = 0;
    coremidi::MIDIEndpointRef virtualDestEndpointRef_ = 0;
    coremidi::MIDIEndpointRef virtualSourceEndpointRef_ = 0;

    // Serialises whole rebuilds of the two ports: one asked for by the app and
    // one started by a device notice must not both create an input port, or
    // every source would stay connected twice and deliver each message twice.
    std::mutex rebuildMutex_;

    mutable std::recursive_mutex outMutex_;
    std::vector<coremidi::MIDIEndpointRef> destEndpointRefs_;
    std::vector<std::unique_ptr<MidiParser>> parsers_;
    std::vector<std::unique_ptr<NoteOnLog>> noteOnLogs_;

    mutable std::mutex inMutex_;
    std::vector<coremidi::MIDIEndpointRef> srcEndpointRefs_;

    std::atomic<bool> enabledNetworkSession_{false};  // startSession enabled the platform session
};

}  // namespace nw::midi
