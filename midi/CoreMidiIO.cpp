/*
 * Connects the app to the system's MIDI endpoints: it lists destinations and sources under small
 * port numbers, sends to a destination by number and hands incoming packets to the delegate with
 * their source's number. The numbers are positions in lists that are rebuilt whenever the MIDI
 * setup or the app's own virtual endpoints change, so they do not outlast a rebuild. Sent messages
 * also run through a parser for that destination, whose note counts let held notes be switched off
 * before a port or session goes away. outMutex_ guards the sending side, inMutex_ the source list,
 * and rebuildMutex_ keeps rebuilds from overlapping.
 */
#include "midi/CoreMidiIO.h"

#include <atomic>

#include "midi/rtpmidi/PlatformSessionDriver.h"
#include "platform/coremidi/NetworkSession.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::midi {

using namespace nw::coremidi;

namespace {
// The kind of the last added / removed notice; a setup-changed notice acts on
// it. Later notices overwrite it and nothing resets it.
std::atomic<int> gLastObjectNotice{0};

// Matched as whole strings with case counted, so a different spelling needs its own entry.
const std::vector<std::string> kMakerNames = {"ZELVAR Corporation", "Zelvar Corporation", "Zelvar"};
}  // namespace

CoreMidiIO::CoreMidiIO() {
    // The platform's network session runs on the RTP-MIDI stack.
    if (coremidi::networkSessionDriver() == nullptr) coremidi::installNetworkSessionDriver(rtpmidi::platformSessionDriver());
    // Runs before the client exists, so notify() hears nothing of the removals made here.
    removeAllMIDIDevices();
    // The callback holds a plain pointer to this object, which is why the destructor disposes of
    // the client. On failure clientRef_ stays 0, and the port and virtual endpoint methods check
    // for that and do nothing.
    if (MIDIClientCreate("client", [this](const MIDINotification& n) { notify(n); }, &clientRef_) != noErr) {
        clientRef_ = 0;
        return;
    }
    createOutPort();
    createInPort();
}

// The order matters: removeAllSession() sends the note-offs while the output port and the
// connections still exist, then the ports go, and the client they belong to goes last. The
// delegate, if one is still set, gets a network status call from here.
CoreMidiIO::~CoreMidiIO() {
    removeAllSession();
    disposeOutPort();
    disposeInPort();
    disposeClient();
    // The session this object enabled stops listening with it (its notices no longer reach this client).
    if (enabledNetworkSession_.exchange(false)) MIDINetworkSession::defaultSession().setEnabled(false);
}

// Added and removed notices are just remembered; the work waits for the setup-changed notice.
// Added followed by setup changed rebuilds the ports, removed followed by setup changed clears the
// listed makers' devices first, and a setup change before either does nothing. The remembered kind
// is shared by all objects of this class.
void CoreMidiIO::notify(const MIDINotification& notice) {
    switch (notice.messageID) {
    case kMIDIMsgObjectAdded:
    case kMIDIMsgObjectRemoved:
        gLastObjectNotice.store(notice.messageID);
        break;
    case kMIDIMsgSetupChanged: {
        const int last = gLastObjectNotice.load();
        if (last == kMIDIMsgObjectRemoved) {
            removeAllMIDIDevices();
            resetupMidiPorts();
        } else if (last == kMIDIMsgObjectAdded) {
            resetupMidiPorts();
        }
        break;
    }
    default:
        break;
    }
}

// Builds the three lists locally and swaps them in together, so that index i means the same
// destination in destEndpointRefs_, parsers_ and noteOnLogs_. If the port cannot be created the
// lists stay as they were, which is empty after disposeOutPort().
void CoreMidiIO::createOutPort() {
    std::lock_guard lock(outMutex_);
    if (clientRef_ == 0 || MIDIOutputPortCreate(clientRef_, "outputPort", &outPortRef_) != noErr) {
        outPortRef_ = 0;
        return;
    }
    std::vector<MIDIEndpointRef> dests;
    std::vector<std::unique_ptr<MidiParser>> parsers;
    std::vector<std::unique_ptr<NoteOnLog>> logs;
    auto append = [&](MIDIEndpointRef ep) {
        auto parser = std::make_unique<MidiParser>();
        parser->setMidiReceiver(this);
        // Taken before the endpoint is appended, so it equals the endpoint's index: with two
        // destinations already listed, the new parser reports port 2 and its notes are counted in
        // noteOnLogs_[2].
        parser->setPort(static_cast<std::uint8_t>(dests.size()));
        dests.push_back(ep);
        parsers.push_back(std::move(parser));
        logs.push_back(std::make_unique<NoteOnLog>());
    };
    const ItemCount n = MIDIGetNumberOfDestinations();
    for (ItemCount i = 0; i < n; ++i) {
        const MIDIEndpointRef ep = MIDIGetDestination(i);
        // Our own virtual destination is among the system's destinations too. Listing it would
        // send the app's output back into its own input.
        if (ep != 0 && ep != virtualDestEndpointRef_) append(ep);
    }
    // Our virtual source is not a system destination, so it is added by hand. Being last, it
    // leaves the numbers of the other destinations as they are.
    if (virtualSourceEndpointRef_ != 0) append(virtualSourceEndpointRef_);
    destEndpointRefs_ = std::move(dests);
    parsers_ = std::move(parsers);
    noteOnLogs_ = std::move(logs);
}

void CoreMidiIO::createInPort() {
    if (clientRef_ == 0) return;
    MIDIReadProc read = [this](const MIDIPacketList* list, void* refCon) {
        readPackets(list, static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(refCon)));
    };
    MIDIPortRef port = 0;
    if (MIDIInputPortCreate(clientRef_, "inputPort", std::move(read), &port) != noErr) return;
    std::vector<MIDIEndpointRef> sources;
    const ItemCount n = MIDIGetNumberOfSources();
    for (ItemCount i = 0; i < n; ++i) {
        const MIDIEndpointRef ep = MIDIGetSource(i);
        if (ep == 0 || ep == virtualSourceEndpointRef_) continue;
        // The context carries the port number that readPackets() will report. It is the count of
        // sources connected so far, so a source that fails to connect uses up no number: if the
        // second of three fails, the third becomes port 1.
        void* context = reinterpret_cast<void*>(static_cast<std::uintptr_t>(sources.size()));
        if (MIDIPortConnectSource(port, ep, context) == noErr) sources.push_back(ep);
    }
    // Not connected to the input port, because this endpoint has a read callback of its own. It is
    // listed so that it has a port number like the others.
    if (virtualDestEndpointRef_ != 0) sources.push_back(virtualDestEndpointRef_);
    std::lock_guard lock(inMutex_);
    inPortRef_ = port;
    srcEndpointRefs_ = std::move(sources);
}

void CoreMidiIO::readPackets(const MIDIPacketList* list, std::uint8_t port) {
    MidiIODelegate* d = delegate();
    if (d == nullptr) return;
    const MIDIPacket* p = &list->packet[0];
    // Packets vary in length, so the next one is found with MIDIPacketNext() and not by array
    // index. A packet is passed on whole, without being split into messages.
    for (std::uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
        d->midiIORecvMessage(this, p->data, p->length, port, p->timeStamp);
    }
}

void CoreMidiIO::disposeOutPort() {
    std::lock_guard lock(outMutex_);
    // Has to run before the lists are cleared and the port is disposed of, since it sends through
    // both. It locks outMutex_ again while it is held here, and so does sendMidiMessage() below
    // it, so that mutex must be recursive.
    cleanupRetainedNoteOn();
    destEndpointRefs_.clear();
    parsers_.clear();
    noteOnLogs_.clear();
    if (outPortRef_ != 0 && MIDIPortDispose(outPortRef_) == noErr) outPortRef_ = 0;
}

void CoreMidiIO::disposeInPort() {
    MIDIPortRef port;
    {
        // The lock is released before the port is disposed of, so a read callback that needs
        // inMutex_ for srcEndpointRefs() is not held up by the disposal.
        std::lock_guard lock(inMutex_);
        srcEndpointRefs_.clear();
        port = inPortRef_;
    }
    if (port != 0 && MIDIPortDispose(port) == noErr) {
        std::lock_guard lock(inMutex_);
        inPortRef_ = 0;
    }
}

void CoreMidiIO::disposeClient() {
    if (clientRef_ != 0 && MIDIClientDispose(clientRef_) == noErr) clientRef_ = 0;
}

// Both sides are torn down and built again under one lock, so two rebuilds cannot mix their steps.
// In between the lists are empty, and a message sent by another thread in that gap is dropped by
// the range check in sendMidiMessage().
void CoreMidiIO::rebuildPortsQuietly() {
    std::lock_guard lock(rebuildMutex_);
    disposeOutPort();
    disposeInPort();
    createOutPort();
    createInPort();
}

void CoreMidiIO::resetupMidiPorts() {
    rebuildPortsQuietly();
    // The delegate is told after rebuildMutex_ has been released, so it can query the new ports or
    // start another rebuild from this call.
    if (MidiIODelegate* d = delegate()) d->midiIOStatusChanged(this);
}

void CoreMidiIO::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) {
    if (port < 0) return;
    alignas(8) std::uint8_t storage[kPacketListSize];
    auto* list = reinterpret_cast<MIDIPacketList*>(storage);
    MIDIPacket* p = MIDIPacketListInit(list);
    // The packet is built on the stack before the lock is taken, which keeps the locked part down
    // to the lookup, the send and the note count.
    if (MIDIPacketListAdd(list, sizeof storage, p, 0, length, bytes) == nullptr) return;  // too long: dropped
    std::lock_guard lock(outMutex_);
    if (static_cast<std::size_t>(port) >= destEndpointRefs_.size()) return;
    const MIDIEndpointRef ep = destEndpointRefs_[port];
    // A virtual source has no destination to send to; MIDIReceived() hands the packet to whoever
    // listens to it. The check against 0 keeps an unset virtual source from matching.
    if (ep == virtualSourceEndpointRef_ && ep != 0) {
        MIDIReceived(ep, list);
    } else {
        MIDISend(outPortRef_, ep, list);
    }
    // The parser sees the bytes that were just sent and calls back into receiveNoteOnOfChannel()
    // and receiveNoteOffOfChannel(), which keep the count of sounding notes for this port.
    if (static_cast<std::size_t>(port) < parsers_.size()) parsers_[port]->setMidiData(bytes, length, 0);
}

bool CoreMidiIO::receiveNoteOnOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint8_t port) {
    // Called by our own per-destination parsers, under outMutex_.
    if (port >= noteOnLogs_.size()) return true;
    auto& c = noteOnLogs_[port]->count[ch][note];
    // A note-on with velocity 0 is a note-off in MIDI and lowers the count. The count stops at 0,
    // so a stray note-off cannot wrap the unsigned value.
    if (vel > 0) {
        ++c;
    } else if (c > 0) {
        --c;
    }
    return true;
}

bool CoreMidiIO::receiveNoteOffOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t, std::uint8_t port) {
    if (port >= noteOnLogs_.size()) return true;
    auto& c = noteOnLogs_[port]->count[ch][note];
    if (c > 0) --c;
    return true;
}

void CoreMidiIO::cleanupRetainedNoteOn() {
    std::lock_guard lock(outMutex_);
    for (std::size_t port = 0; port < noteOnLogs_.size(); ++port) {
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            for (std::uint8_t note = 0; note < 128; ++note) {
                // The count is copied because the note-offs sent below pass through the parser,
                // which lowers the stored value during the loop. A note started twice has a count
                // of 2 and gets two note-offs; on channel index 2 the status byte is 0x80 | 2 =
                // 0x82.
                const std::uint64_t n = noteOnLogs_[port]->count[ch][note];
                const std::uint8_t off[3] = {static_cast<std::uint8_t>(0x80 | ch), note, 0};
                for (std::uint64_t k = 0; k < n; ++k) sendMidiMessage(off, 3, static_cast<std::int32_t>(port));
                noteOnLogs_[port]->count[ch][note] = 0;
            }
        }
    }
}

bool CoreMidiIO::startSession(const std::string& name, const std::string& address, std::uint64_t port) {
    auto connection = std::make_shared<MIDINetworkConnection>(MIDINetworkConnection{{name, address, port}});
    MIDINetworkSession& session = MIDINetworkSession::defaultSession();
    session.setConnectionPolicy(MIDINetworkConnectionPolicy_Anyone);
    // Records that this object was the one to switch the session on. The destructor switches it
    // off only then, and leaves alone a session that was already enabled.
    if (!session.isEnabled()) {
        session.setEnabled(true);
        enabledNetworkSession_ = true;
    }
    // A refused connection returns without telling the delegate, and the session stays enabled.
    if (!session.addConnection(connection)) return false;
    if (MidiIODelegate* d = delegate()) d->midiIONetworkStatusChanged(this);
    return true;
}

void CoreMidiIO::startSessionCompletion(const std::string& name, const std::string& address, std::uint64_t port,
                                        std::function<void(bool)> completion) {
    // startSession() runs on a background queue, and the completion is called there too, not on
    // the caller's thread. The block holds a plain this pointer, so the object has to outlive it.
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, name, address, port, completion] {
        const bool ok = startSession(name, address, port);
        if (completion) completion(ok);
    });
}

// Held notes are switched off first, while the connections can still carry the messages. It then
// removes every connection of the shared default session, including ones that this object did not
// start.
void CoreMidiIO::removeAllSession() {
    cleanupRetainedNoteOn();
    MIDINetworkSession& session = MIDINetworkSession::defaultSession();
    for (const auto& c : session.connections()) session.removeConnection(c);
    if (MidiIODelegate* d = delegate()) d->midiIONetworkStatusChanged(this);
}

std::int32_t CoreMidiIO::sessions() const {
    return static_cast<std::int32_t>(MIDINetworkSession::defaultSession().connections().size());
}

std::int32_t CoreMidiIO::destinations() const {
    std::lock_guard lock(outMutex_);
    return static_cast<std::int32_t>(destEndpointRefs_.size());
}

std::int32_t CoreMidiIO::sources() const {
    std::lock_guard lock(inMutex_);
    return static_cast<std::int32_t>(srcEndpointRefs_.size());
}

// Returns a copy, so callers can walk the list or ask the system about an endpoint without holding
// the lock. The port numbers in it can be out of date after the next rebuild.
std::vector<MIDIEndpointRef> CoreMidiIO::destEndpointRefs() const {
    std::lock_guard lock(outMutex_);
    return destEndpointRefs_;
}

std::vector<MIDIEndpointRef> CoreMidiIO::srcEndpointRefs() const {
    std::lock_guard lock(inMutex_);
    return srcEndpointRefs_;
}

namespace {
std::optional<std::string> displayName(MIDIEndpointRef ep) {
    std::string name;
    if (ep == 0 || MIDIObjectGetStringProperty(ep, kMIDIPropertyDisplayName, &name) != noErr) return std::nullopt;
    return name;
}
template <class List>
MIDIEndpointRef at(const List& list, std::int32_t port) {
    // A negative or too large port gives 0, the value for no endpoint, so the lookups below need
    // no range checks of their own.
    return port >= 0 && static_cast<std::size_t>(port) < list.size() ? list[port] : 0;
}
}  // namespace

std::optional<std::string> CoreMidiIO::nameOfDestinationPort(std::int32_t port) const {
    return displayName(at(destEndpointRefs(), port));
}

std::optional<std::string> CoreMidiIO::nameOfSourcePort(std::int32_t port) const {
    return displayName(at(srcEndpointRefs(), port));
}

bool CoreMidiIO::isNetworkDestinationPort(std::int32_t port) const {
    const MIDIEndpointRef ep = at(destEndpointRefs(), port);
    // Without the check for 0, a port out of range would match a session that has no endpoint.
    return ep != 0 && ep == MIDINetworkSession::defaultSession().destinationEndpoint();
}

bool CoreMidiIO::isNetworkSourcePort(std::int32_t port) const {
    const MIDIEndpointRef ep = at(srcEndpointRefs(), port);
    return ep != 0 && ep == MIDINetworkSession::defaultSession().sourceEndpoint();
}

bool CoreMidiIO::isVirtualDestinationPort(std::int32_t port) const {
    const MIDIEndpointRef ep = at(destEndpointRefs(), port);
    return ep != 0 && ep == virtualSourceEndpointRef_;
}

// Climbs from a source to its entity and device, then down to the first source or destination of
// the device's first entity, and returns that endpoint's port number. If a device's sources are
// ports 3 and 4 and port 3 is its first, both give 3. Any missing link, or an endpoint that is not
// in our list, gives -1.
std::int32_t CoreMidiIO::walkToFirstEndpoint(std::int32_t sourcePort, bool toSource) const {
    const MIDIEndpointRef src = at(srcEndpointRefs(), sourcePort);
    MIDIEntityRef entity = 0;
    MIDIDeviceRef device = 0;
    if (src == 0 || MIDIEndpointGetEntity(src, &entity) != noErr || entity == 0) return -1;
    if (MIDIEntityGetDevice(entity, &device) != noErr || device == 0) return -1;
    const MIDIEntityRef first = MIDIDeviceGetEntity(device, 0);
    if (first == 0) return -1;
    const MIDIEndpointRef target = toSource ? MIDIEntityGetSource(first, 0) : MIDIEntityGetDestination(first, 0);
    if (target == 0) return -1;
    const auto list = toSource ? srcEndpointRefs() : destEndpointRefs();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == target) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t CoreMidiIO::basePortOfDestinationFromSourcePort(std::int32_t port) const {
    return walkToFirstEndpoint(port, false);
}

std::int32_t CoreMidiIO::basePortOfSourcePort(std::int32_t port) const { return walkToFirstEndpoint(port, true); }

// Returns the unique ID of the device that owns the endpoint, or 0 when the endpoint has no entity
// or device or the property cannot be read.
std::int32_t CoreMidiIO::deviceIdOfEndpoint(MIDIEndpointRef endpoint) {
    MIDIEntityRef entity = 0;
    MIDIDeviceRef device = 0;
    std::int32_t id = 0;
    if (MIDIEndpointGetEntity(endpoint, &entity) != noErr || MIDIEntityGetDevice(entity, &device) != noErr) return 0;
    if (MIDIObjectGetIntegerProperty(device, kMIDIPropertyUniqueID, &id) != noErr) return 0;
    return id;
}

std::int32_t CoreMidiIO::deviceIdOfDestinationPort(std::int32_t port) const {
    return deviceIdOfEndpoint(at(destEndpointRefs(), port));
}

std::int32_t CoreMidiIO::deviceIdOfSourcePort(std::int32_t port) const {
    return deviceIdOfEndpoint(at(srcEndpointRefs(), port));
}

MIDIEndpointRef CoreMidiIO::endpointOfDestinationPort(std::int32_t port) const {
    return at(destEndpointRefs(), port);
}

void CoreMidiIO::removeAllMIDIDevices() {
    // Counts down because removing a device shifts the ones after it. With three devices the
    // indexes are 2, 1, 0; with none the body never runs, although the counter is unsigned.
    for (ItemCount i = MIDIGetNumberOfDevices(); i-- > 0;) {
        const MIDIDeviceRef d = MIDIGetDevice(i);
        std::string maker;
        // A device whose maker cannot be read is left in place, as is one whose maker is not in
        // kMakerNames.
        if (d == 0 || MIDIObjectGetStringProperty(d, kMIDIPropertyManufacturer, &maker) != noErr) continue;
        for (const auto& name : kMakerNames) {
            if (maker == name) {
                MIDISetupRemoveDevice(d);
                break;
            }
        }
    }
    MIDIRestart();
}

void CoreMidiIO::createVirtualDestinationEndpointWithName(const std::string& name) {
    // Our own virtual source: what we send there, others receive.
    if (clientRef_ == 0 || virtualSourceEndpointRef_ != 0) return;
    if (MIDISourceCreate(clientRef_, name, &virtualSourceEndpointRef_) != noErr) virtualSourceEndpointRef_ = 0;
    // The rebuild is what gives the new endpoint its port number. The delegate is not told of it,
    // unlike after a setup change.
    rebuildPortsQuietly();
}

void CoreMidiIO::createVirtualSourceEndpointWithName(const std::string& name) {
    // Our own virtual destination: what others send there arrives like a source's input.
    if (clientRef_ == 0 || virtualDestEndpointRef_ != 0) return;
    MIDIReadProc read = [this](const MIDIPacketList* list, void*) {
        // The port number is looked up for each packet list because a rebuild can move this
        // endpoint. While it is not in the list, as in the middle of a rebuild, its input is
        // dropped.
        const auto sources = srcEndpointRefs();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (sources[i] == virtualDestEndpointRef_) return readPackets(list, static_cast<std::uint8_t>(i));
        }
    };
    if (MIDIDestinationCreate(clientRef_, name, std::move(read), &virtualDestEndpointRef_) != noErr) {
        virtualDestEndpointRef_ = 0;
    }
    rebuildPortsQuietly();
}

void CoreMidiIO::disposeVirtualDestinationEndpoint() {
    if (clientRef_ == 0 || virtualSourceEndpointRef_ == 0) return;
    const MIDIEndpointRef ep = virtualSourceEndpointRef_;
    disposeOutPort();  // switch the notes off while the endpoint still exists
    // The reference is cleared after the note-offs have gone out, since sendMidiMessage() compares
    // against it to choose MIDIReceived(). The rebuild then makes an output list without the
    // endpoint.
    if (MIDIEndpointDispose(ep) == noErr) virtualSourceEndpointRef_ = 0;
    rebuildPortsQuietly();
}

void CoreMidiIO::disposeVirtualSourceEndpoint() {
    if (clientRef_ == 0 || virtualDestEndpointRef_ == 0) return;
    // Cleared before the rebuild, so that createInPort() no longer lists it. No note-offs are
    // needed here, because this endpoint carries input only.
    if (MIDIEndpointDispose(virtualDestEndpointRef_) == noErr) virtualDestEndpointRef_ = 0;
    rebuildPortsQuietly();
}

}  // namespace nw::midi
