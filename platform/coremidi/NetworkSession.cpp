/*
 * Runs the default network session: enabling it opens the installed transport and puts a "Network"
 * device in the registry, and disabling undoes both. Outgoing packet lists are walked and handed
 * to the transport packet by packet; incoming bytes are wrapped in a one-packet list and delivered
 * from the device's source. Changes take gChangeMutex first and mutex_ second. mutex_ covers only
 * short reads and writes of the session's state and is released before a call to the transport or
 * the registry, because events and getters lock it too.
 */
#include "platform/coremidi/NetworkSession.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

#include "platform/coremidi/Backend.h"
#include "platform/coremidi/MidiServer.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::coremidi {

namespace {

std::mutex gDriverMutex;
std::shared_ptr<NetworkSessionDriver> gDriver;

// Serialises enabling, disabling, inviting and ending; never held while the
// transport's events run.
std::mutex gChangeMutex;

// The backend is tested first because VirtualMidi::current() keeps answering with the last virtual
// system even after another backend has been installed.
bool virtualSystemAccepts() {
    const VirtualMidi* v = currentBackend() == BackendKind::Virtual ? VirtualMidi::current() : nullptr;
    return v != nullptr && v->networkSessionAcceptsConnections();
}

// Unique ids that stay the same for one network name across enable and
// disable (and process runs): FNV-1a of the name and a role letter.
std::int32_t stableId(const std::string& name, char role) {
    std::uint32_t h = 2166136261u;
    for (char c : name + '/' + role) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    // Clears the sign bit and sets the lowest, so the id is positive and never 0, which a spec
    // reads as "none". A hash of 0x80000000, for example, becomes 1.
    return static_cast<std::int32_t>((h & 0x7FFFFFFFu) | 1u);
}

}  // namespace

// Swaps only the shared pointer. A session that is listening holds its own reference in driver_,
// so the replaced transport stays alive until that session is disabled.
void installNetworkSessionDriver(std::shared_ptr<NetworkSessionDriver> driver) {
    std::lock_guard lock(gDriverMutex);
    gDriver = std::move(driver);
}

std::shared_ptr<NetworkSessionDriver> networkSessionDriver() {
    std::lock_guard lock(gDriverMutex);
    return gDriver;
}

MIDINetworkSession& MIDINetworkSession::defaultSession() {
    static MIDINetworkSession session;
    return session;
}

std::string MIDINetworkSession::networkName() const {
    char name[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the name fills it.
    // The fallback keeps the name non-empty, as the ids and the endpoint names are built from it.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

MIDINetworkConnectionPolicy MIDINetworkSession::connectionPolicy() const {
    std::lock_guard lock(mutex_);
    return policy_;
}

void MIDINetworkSession::setConnectionPolicy(MIDINetworkConnectionPolicy policy) {
    std::lock_guard lock(mutex_);
    policy_ = policy;
}

bool MIDINetworkSession::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

// Acts only on a change of state. enabled_ records the request, not the outcome: it stays true
// when no transport is installed or listening fails, so another attempt needs a disable first.
void MIDINetworkSession::setEnabled(bool enabled) {
    std::lock_guard change(gChangeMutex);
    std::shared_ptr<NetworkSessionDriver> running;
    {
        std::lock_guard lock(mutex_);
        if (enabled_ == enabled) return;
        enabled_ = enabled;
        running = driver_;
    }
    if (!enabled) {
        // No transport was taken at enable, so there is no device to remove either.
        if (running == nullptr) return;
        // Called without mutex_, since ending the connection can report networkPeerDisconnected,
        // which locks it.
        running->end();
        running->stopListening();
        {
            std::lock_guard lock(mutex_);
            driver_ = nullptr;
            // driver_ was still set until here, so a peer that connected between end() and
            // stopListening() may have been recorded; this drops it.
            connections_.clear();
        }
        removeDevice();
        return;
    }
    // The virtual system needs neither transport nor device: the session counts as enabled and the
    // endpoints stay 0.
    if (virtualSystemAccepts()) return;
    const std::shared_ptr<NetworkSessionDriver> driver = networkSessionDriver();
    if (driver == nullptr) return;
    std::string whyNot;
    if (!driver->listen(networkName(), kNetworkSessionControlPort, this, whyNot)) {
        log("the network session cannot listen on ports " + std::to_string(kNetworkSessionControlPort) + " and " +
            std::to_string(kNetworkSessionControlPort + 1) + ": " + whyNot);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        driver_ = driver;
    }
    addDevice();
}

// Called from setEnabled with gChangeMutex held. The notices run client procedures on this thread,
// so such a procedure must not change the session itself: it would lock the same mutex twice.
void MIDINetworkSession::addDevice() {
    const std::shared_ptr<MidiServer> server = currentServer();
    if (server == nullptr) return;
    const std::string name = networkName();
    DeviceSpec spec;
    spec.name = kNetworkDeviceName;
    spec.uniqueId = stableId(name, 'd');
    // This flag, not a driver address, marks the device whose sends belong to the session; both
    // endpoints below carry -1 as their address.
    spec.network = true;
    EntitySpec entity;
    entity.name = kNetworkDeviceName;
    // The role letters 's', 'D' and 'd' give source, destination and device different hash inputs
    // under the same host name.
    entity.sources.push_back(EndpointSpec{name, name, false, -1, stableId(name, 's')});
    entity.destinations.push_back(EndpointSpec{name, name, false, -1, stableId(name, 'D')});
    spec.entities.push_back(std::move(entity));
    const MIDIDeviceRef device = server->addDevice(spec);
    const MIDIEntityRef e = server->entity(device, 0);
    {
        std::lock_guard lock(mutex_);
        // Stored before the notices go out, so a notify procedure that asks for the session's
        // endpoints already gets them. The server is held weakly: the session does not keep a
        // replaced registry alive.
        server_ = server;
        device_ = device;
        source_ = server->entityEndpoint(e, 0, true);
        destination_ = server->entityEndpoint(e, 0, false);
    }
    server->postNotice(MIDINotification{kMIDIMsgObjectAdded, 0, device});
    server->postNotice(MIDINotification{kMIDIMsgSetupChanged, 0, 0});
}

void MIDINetworkSession::removeDevice() {
    std::shared_ptr<MidiServer> server;
    MIDIDeviceRef device = 0;
    {
        std::lock_guard lock(mutex_);
        server = server_.lock();
        device = device_;
        server_.reset();
        // Zeroed before the device leaves the registry, so networkReceived drops later input
        // instead of delivering from a removed source.
        device_ = source_ = destination_ = 0;
    }
    if (server == nullptr || device == 0) return;
    server->removeDeviceObject(device);
    server->postNotice(MIDINotification{kMIDIMsgObjectRemoved, 0, device});
    server->postNotice(MIDINotification{kMIDIMsgSetupChanged, 0, 0});
}

std::vector<std::shared_ptr<MIDINetworkConnection>> MIDINetworkSession::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool MIDINetworkSession::addConnection(const std::shared_ptr<MIDINetworkConnection>& connection) {
    if (connection == nullptr) return false;
    // Accepted connections are only recorded here, with no port check and no limit of one.
    if (virtualSystemAccepts()) {
        std::lock_guard lock(mutex_);
        connections_.push_back(connection);
        return true;
    }
    std::lock_guard change(gChangeMutex);
    std::shared_ptr<NetworkSessionDriver> driver;
    {
        std::lock_guard lock(mutex_);
        if (driver_ == nullptr || !connections_.empty()) return false;
        // The data port is one above the control port, so 65535 is refused: its data port would be
        // 65536, beyond 16 bits. 65534 is the highest that works.
        if (connection->host.port == 0 || connection->host.port > 65534) return false;
        driver = driver_;
        // While this is set, peer events leave connections_ alone, and the result of invite()
        // alone decides what is recorded. mutex_ is free during the call, which can block for
        // seconds.
        inviting_ = true;
    }
    const bool ok = driver->invite(connection->host.address, static_cast<std::uint16_t>(connection->host.port));
    std::lock_guard lock(mutex_);
    inviting_ = false;
    if (ok) connections_.push_back(connection);
    return ok;
}

// Finds the connection by pointer, so another object with the same host is not a match. It is
// erased before end(), so new sends are dropped while the queued ones leave.
bool MIDINetworkSession::removeConnection(const std::shared_ptr<MIDINetworkConnection>& connection) {
    std::lock_guard change(gChangeMutex);
    std::shared_ptr<NetworkSessionDriver> driver;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find(connections_.begin(), connections_.end(), connection);
        if (it == connections_.end()) return false;
        connections_.erase(it);
        driver = driver_;
    }
    if (driver != nullptr) driver->end();
    return true;
}

MIDIEndpointRef MIDINetworkSession::sourceEndpoint() const {
    std::lock_guard lock(mutex_);
    return source_;
}

MIDIEndpointRef MIDINetworkSession::destinationEndpoint() const {
    std::lock_guard lock(mutex_);
    return destination_;
}

OSStatus MIDINetworkSession::sendToConnection(const MIDIPacketList* list) {
    std::shared_ptr<NetworkSessionDriver> driver;
    {
        std::lock_guard lock(mutex_);
        if (connections_.empty()) return noErr;  // dropped: nobody to send to
        driver = driver_;
    }
    // A connection without a driver is one accepted for the virtual system; sends to it succeed
    // and go nowhere.
    if (driver == nullptr || list == nullptr) return noErr;
    const MIDIPacket* p = &list->packet[0];
    for (std::uint32_t i = 0; i < list->numPackets; ++i) {
        // Stops at the first packet the transport rejects; the packets before it have already been
        // handed over.
        if (!driver->send(p->data, p->length)) return kMIDIMessageSendErr;
        p = MIDIPacketNext(p);
    }
    return noErr;
}

void MIDINetworkSession::networkPeerConnected(const std::string& address, std::uint16_t controlPort) {
    std::shared_ptr<NetworkSessionDriver> refuse;
    {
        std::lock_guard lock(mutex_);
        // An outgoing invitation is recorded by addConnection instead, and a second peer is not
        // added to the list.
        if (inviting_ || !connections_.empty() || driver_ == nullptr) return;
        if (policy_ == MIDINetworkConnectionPolicy_Anyone) {
            connections_.push_back(
                std::make_shared<MIDINetworkConnection>(MIDINetworkConnection{{address, address, controlPort}}));
            return;
        }
        refuse = driver_;
    }
    // Not ours to accept: ended off the transport's thread, which reports it.
    log("the network session ends a connection from " + address + ": its policy accepts no one");
    // The lambda owns a reference to the driver, so it outlives a disable that happens before this
    // thread runs.
    std::thread([refuse] { refuse->end(); }).detach();
}

void MIDINetworkSession::networkPeerDisconnected() {
    std::lock_guard lock(mutex_);
    if (!inviting_) connections_.clear();
}

void MIDINetworkSession::networkReceived(const std::uint8_t* bytes, std::size_t length) {
    std::shared_ptr<MidiServer> server;
    MIDIEndpointRef source = 0;
    {
        std::lock_guard lock(mutex_);
        server = server_.lock();
        source = source_;
    }
    // A packet's length field has 16 bits, hence the upper limit.
    if (server == nullptr || source == 0 || bytes == nullptr || length == 0 || length > 65535) return;
    // Room for the list header, the bytes and some slack: 3 bytes of input get
    // sizeof(MIDIPacketList) + 19. The buffer lives only for this call, which suffices because
    // deliver() runs the read procedures before it returns.
    std::vector<std::uint8_t> storage(sizeof(MIDIPacketList) + length + 16);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* p = MIDIPacketListInit(list);
    if (MIDIPacketListAdd(list, storage.size(), p, MIDIGetCurrentHostTime(), length, bytes) == nullptr) return;
    server->deliver(source, list);
}

}  // namespace nw::coremidi
