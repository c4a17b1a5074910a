/*
 * Keeps the tables of clients, ports, devices, entities and endpoints behind the CoreMIDI calls,
 * and passes hardware work to a Driver. Devices come in through addDevice or syncDevices; clients
 * add their own virtual endpoints, which have entity 0 and an owning client. Input reaches read
 * procedures through deliver, and output leaves through send. mutex_ guards the tables but is
 * released before any driver call or client callback, so these may call back into the server. What
 * they need is therefore copied out under the lock first.
 */
#include "platform/coremidi/MidiServer.h"

#include "platform/coremidi/Backend.h"
#include "platform/coremidi/NetworkSession.h"

namespace nw::coremidi {

// Takes ownership of the driver, which must not be null: later calls use driver_ without checking.
MidiServer::MidiServer(std::unique_ptr<Driver> driver) : driver_(std::move(driver)) {}
MidiServer::~MidiServer() = default;

// Builds the whole tree under one lock, so no other thread sees a device with only some of its
// entities. Returns the new device's ref and posts no notice.
MIDIDeviceRef MidiServer::addDevice(const DeviceSpec& spec) {
    std::lock_guard lock(mutex_);
    const MIDIDeviceRef d = nextRef();
    Device dev{spec, {}};
    // Every device thus has a nonzero id to report; one that comes without an id uses its own ref.
    if (dev.spec.uniqueId == 0) dev.spec.uniqueId = static_cast<std::int32_t>(d);
    for (const EntitySpec& es : spec.entities) {
        const MIDIEntityRef e = nextRef();
        Entity ent{es.name, d, {}, {}};
        // Sources first, then destinations, each in the order of the spec; the index lookups
        // follow this order.
        for (int pass = 0; pass < 2; ++pass) {
            const bool source = pass == 0;
            for (const EndpointSpec& eps : source ? es.sources : es.destinations) {
                const MIDIEndpointRef ep = nextRef();
                // Owner 0 and no read procedure: the endpoint belongs to a device, so
                // clientDispose passes over it and send goes to the driver or the network session.
                endpoints_[ep] = Endpoint{eps, e, source, 0, nullptr};
                (source ? ent.sources : ent.destinations).push_back(ep);
            }
        }
        entities_[e] = std::move(ent);
        dev.entities.push_back(e);
    }
    devices_[d] = std::move(dev);
    deviceOrder_.push_back(d);
    return d;
}

// The caller must hold mutex_. Removes the device with its entities and endpoints, and drops every
// port's connection to them so that no port keeps a ref to a missing source. The driver is not
// called. An unknown ref does nothing.
void MidiServer::eraseDeviceLocked(MIDIDeviceRef d) {
    auto it = devices_.find(d);
    if (it == devices_.end()) return;
    for (MIDIEntityRef e : it->second.entities) {
        // Points into the entity's own lists, so the entity may be erased only after this loop.
        for (const auto* list : {&entities_[e].sources, &entities_[e].destinations}) {
            for (MIDIEndpointRef ep : *list) {
                endpoints_.erase(ep);
                for (auto& [ref, port] : ports_) port.connections.erase(ep);
            }
        }
        entities_.erase(e);
    }
    devices_.erase(it);
    std::erase(deviceOrder_, d);
}

bool MidiServer::removeDeviceObject(MIDIDeviceRef device) {
    std::lock_guard lock(mutex_);
    if (!devices_.count(device)) return false;
    eraseDeviceLocked(device);
    return true;
}

void MidiServer::removeAllDevices() {
    std::lock_guard lock(mutex_);
    // Works on a copy, since eraseDeviceLocked removes entries from deviceOrder_ and would
    // invalidate the loop.
    const auto order = deviceOrder_;
    for (MIDIDeviceRef d : order) eraseDeviceLocked(d);
}

std::vector<MIDIDeviceRef> MidiServer::deviceRefs() const {
    std::lock_guard lock(mutex_);
    return deviceOrder_;
}

// Brings the devices in line with `devices` while leaving equal ones alone, so their refs and
// connections survive. With A and B present and B and C wanted, A is erased, B keeps its ref and C
// is added at the end. A device whose spec changed is removed and added again under new refs,
// losing its connections.
void MidiServer::syncDevices(const std::vector<DeviceSpec>& devices) {
    // Points into the caller's `devices`, which outlives the call.
    std::vector<const DeviceSpec*> toAdd;
    {
        std::lock_guard lock(mutex_);
        std::vector<MIDIDeviceRef> stale;
        for (MIDIDeviceRef d : deviceOrder_) {
            const DeviceSpec& have = devices_.at(d).spec;
            // Network devices are kept even when the list does not name them.
            bool kept = have.network;
            for (const DeviceSpec& want : devices) kept = kept || want == have;
            if (!kept) stale.push_back(d);
        }
        for (MIDIDeviceRef d : stale) eraseDeviceLocked(d);
        for (const DeviceSpec& want : devices) {
            bool present = false;
            for (MIDIDeviceRef d : deviceOrder_) present = present || devices_.at(d).spec == want;
            if (!present) toAdd.push_back(&want);
        }
    }
    // Outside the locked block because addDevice takes mutex_ itself.
    for (const DeviceSpec* spec : toAdd) addDevice(*spec);
}

// Maps a driver's address back to an endpoint ref, or 0 if none matches. The direction is needed
// because a port that both reads and writes can use one address for its source and its
// destination. Clients' own endpoints (entity 0) are not considered.
MIDIEndpointRef MidiServer::endpointWithDriverAddress(std::int32_t address, bool source) const {
    std::lock_guard lock(mutex_);
    for (const auto& [ref, ep] : endpoints_) {
        if (ep.entity != 0 && ep.isSource == source && ep.spec.driverAddress == address) return ref;
    }
    return 0;
}

std::optional<EndpointSpec> MidiServer::endpointSpec(MIDIEndpointRef endpoint) const {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(endpoint);
    if (it == endpoints_.end()) return std::nullopt;
    return it->second.spec;
}

// Calls the notify procedures on the calling thread, after releasing the lock so that they can
// query the server. The shared_ptr copies keep a procedure alive if its client is disposed
// meanwhile; such a client may still receive this one notice.
void MidiServer::postNotice(const MIDINotification& notice) {
    std::vector<std::shared_ptr<MIDINotifyProc>> procs;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [ref, c] : clients_) {
            // Clients may register without a procedure; calling an empty std::function would
            // throw.
            if (c.notify && *c.notify) procs.push_back(c.notify);
        }
    }
    for (const auto& p : procs) (*p)(notice);
}

// Hands the list to each input port connected to `source`, one after another on the calling
// thread, with the context that port gave when connecting. Targets are collected first, so a read
// procedure may connect, disconnect or dispose ports without disturbing the loop.
void MidiServer::deliver(MIDIEndpointRef source, const MIDIPacketList* list) {
    std::vector<std::pair<std::shared_ptr<MIDIReadProc>, void*>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [ref, port] : ports_) {
            auto c = port.connections.find(source);
            if (port.input && c != port.connections.end() && port.read) targets.emplace_back(port.read, c->second);
        }
    }
    for (const auto& [read, refCon] : targets) (*read)(list, refCon);
}

OSStatus MidiServer::clientCreate(const std::string&, MIDINotifyProc notify, MIDIClientRef* out) {
    std::lock_guard lock(mutex_);
    const MIDIClientRef c = nextRef();
    // Shared so that postNotice can go on using the procedure without the lock.
    clients_[c] = Client{std::make_shared<MIDINotifyProc>(std::move(notify))};
    if (out) *out = c;
    return noErr;
}

OSStatus MidiServer::clientDispose(MIDIClientRef client) {
    std::lock_guard lock(mutex_);
    if (!clients_.erase(client)) return kMIDIInvalidClient;
    // Ports go with their client, and so do the virtual endpoints below.
    std::erase_if(ports_, [&](const auto& p) { return p.second.client == client; });
    for (auto it = endpoints_.begin(); it != endpoints_.end();) {
        if (it->second.owner == client) {
            // The ref must leave the ordered lists before the erase below, which invalidates `it`.
            // An endpoint is in only one of the two lists; the other erase finds nothing.
            std::erase(ownSources_, it->first);
            std::erase(ownDestinations_, it->first);
            it = endpoints_.erase(it);
        } else {
            ++it;
        }
    }
    return noErr;
}

OSStatus MidiServer::inputPortCreate(MIDIClientRef client, MIDIReadProc read, MIDIPortRef* out) {
    std::lock_guard lock(mutex_);
    if (!clients_.count(client)) return kMIDIInvalidClient;
    const MIDIPortRef p = nextRef();
    ports_[p] = Port{client, true, std::make_shared<MIDIReadProc>(std::move(read)), {}};
    if (out) *out = p;
    return noErr;
}

OSStatus MidiServer::outputPortCreate(MIDIClientRef client, MIDIPortRef* out) {
    std::lock_guard lock(mutex_);
    if (!clients_.count(client)) return kMIDIInvalidClient;
    const MIDIPortRef p = nextRef();
    // An output port has no read procedure and gets no connections; send takes its destination on
    // each call.
    ports_[p] = Port{client, false, nullptr, {}};
    if (out) *out = p;
    return noErr;
}

// The specs of connected device sources are copied before the port and its connections go, then
// the driver is told without the lock. Virtual sources are skipped, as the driver was never asked
// to connect them.
OSStatus MidiServer::portDispose(MIDIPortRef port) {
    std::vector<EndpointSpec> disconnected;
    {
        std::lock_guard lock(mutex_);
        auto it = ports_.find(port);
        if (it == ports_.end()) return kMIDIInvalidPort;
        for (const auto& [ep, refCon] : it->second.connections) {
            auto e = endpoints_.find(ep);
            if (e != endpoints_.end() && e->second.entity != 0) disconnected.push_back(e->second.spec);
        }
        ports_.erase(it);
    }
    for (const auto& spec : disconnected) driver_->disconnectSource(spec);
    return noErr;
}

// Works in three steps: check port and source under the lock, let the driver connect a device
// source without it, then record the connection under the lock again. A driver error is returned
// before anything is recorded. Connecting a source again replaces its context.
OSStatus MidiServer::portConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* refCon) {
    EndpointSpec spec;
    bool device = false;
    {
        std::lock_guard lock(mutex_);
        auto p = ports_.find(port);
        if (p == ports_.end() || !p->second.input) return kMIDIInvalidPort;
        auto e = endpoints_.find(source);
        if (e == endpoints_.end()) return kMIDIUnknownEndpoint;
        if (!e->second.isSource) return kMIDIWrongEndpointType;
        spec = e->second.spec;
        device = e->second.entity != 0;
    }
    if (device) {
        const OSStatus s = driver_->connectSource(spec);
        if (s != noErr) return s;
    }
    std::lock_guard lock(mutex_);
    // Looked up afresh: the port may have been disposed while the lock was released, and the
    // earlier iterator would then be invalid.
    auto p = ports_.find(port);
    if (p == ports_.end()) return kMIDIInvalidPort;
    p->second.connections[source] = refCon;
    return noErr;
}

OSStatus MidiServer::portDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) {
    std::optional<EndpointSpec> spec;
    {
        std::lock_guard lock(mutex_);
        auto p = ports_.find(port);
        if (p == ports_.end()) return kMIDIInvalidPort;
        // The entry goes before the driver is told, so any deliver that starts afterwards already
        // skips this port.
        if (!p->second.connections.erase(source)) return kMIDINoConnection;
        auto e = endpoints_.find(source);
        if (e != endpoints_.end() && e->second.entity != 0) spec = e->second.spec;
    }
    if (spec) driver_->disconnectSource(*spec);
    return noErr;
}

ItemCount MidiServer::numberOfDevices() const {
    std::lock_guard lock(mutex_);
    return deviceOrder_.size();
}

MIDIDeviceRef MidiServer::device(ItemCount i) const {
    std::lock_guard lock(mutex_);
    return i < deviceOrder_.size() ? deviceOrder_[i] : 0;
}

ItemCount MidiServer::numberOfEntities(MIDIDeviceRef d) const {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(d);
    return it == devices_.end() ? 0 : it->second.entities.size();
}

MIDIEntityRef MidiServer::entity(MIDIDeviceRef d, ItemCount i) const {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(d);
    // Gives 0 for an unknown device as well as for an index past the end.
    return it == devices_.end() || i >= it->second.entities.size() ? 0 : it->second.entities[i];
}

ItemCount MidiServer::numberOfEntityEndpoints(MIDIEntityRef e, bool source) const {
    std::lock_guard lock(mutex_);
    auto it = entities_.find(e);
    if (it == entities_.end()) return 0;
    return (source ? it->second.sources : it->second.destinations).size();
}

MIDIEndpointRef MidiServer::entityEndpoint(MIDIEntityRef e, ItemCount i, bool source) const {
    std::lock_guard lock(mutex_);
    auto it = entities_.find(e);
    if (it == entities_.end()) return 0;
    const auto& list = source ? it->second.sources : it->second.destinations;
    return i < list.size() ? list[i] : 0;
}

// Lists device endpoints in device, entity and spec order, followed by the clients' own in
// creation order. This order defines the indexes of MIDIGetSource and MIDIGetDestination.
std::vector<MIDIEndpointRef> MidiServer::endpoints(bool source) const {
    std::lock_guard lock(mutex_);
    std::vector<MIDIEndpointRef> out;
    for (MIDIDeviceRef d : deviceOrder_) {
        // at() relies on deviceOrder_ and the entity lists naming only existing objects; a stale
        // ref would throw.
        for (MIDIEntityRef e : devices_.at(d).entities) {
            const Entity& ent = entities_.at(e);
            const auto& list = source ? ent.sources : ent.destinations;
            out.insert(out.end(), list.begin(), list.end());
        }
    }
    const auto& own = source ? ownSources_ : ownDestinations_;
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

OSStatus MidiServer::endpointEntity(MIDIEndpointRef ep, MIDIEntityRef* out) const {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(ep);
    if (it == endpoints_.end()) return kMIDIObjectNotFound;
    // For a virtual endpoint this writes 0 and the call still returns kMIDIObjectNotFound; for an
    // unknown one `out` stays untouched.
    if (out) *out = it->second.entity;
    return it->second.entity == 0 ? kMIDIObjectNotFound : noErr;
}

OSStatus MidiServer::entityDevice(MIDIEntityRef e, MIDIDeviceRef* out) const {
    std::lock_guard lock(mutex_);
    auto it = entities_.find(e);
    if (it == entities_.end()) return kMIDIObjectNotFound;
    if (out) *out = it->second.device;
    return noErr;
}

// Finds the object's kind by trying each table, which works because a ref appears in only one of
// them. An unknown object gives kMIDIObjectNotFound; a known one without the property, such as a
// device with no manufacturer, gives kMIDIUnknownProperty.
OSStatus MidiServer::stringProperty(MIDIObjectRef o, const std::string& property, std::string* out) const {
    std::lock_guard lock(mutex_);
    // Points into a table entry, so the copy to `out` has to happen before the lock is released.
    const std::string* value = nullptr;
    if (auto d = devices_.find(o); d != devices_.end()) {
        if (property == kMIDIPropertyName || property == kMIDIPropertyDisplayName) value = &d->second.spec.name;
        if (property == kMIDIPropertyManufacturer && d->second.spec.manufacturer) value = &*d->second.spec.manufacturer;
    } else if (auto e = entities_.find(o); e != entities_.end()) {
        if (property == kMIDIPropertyName || property == kMIDIPropertyDisplayName) value = &e->second.name;
    } else if (auto ep = endpoints_.find(o); ep != endpoints_.end()) {
        if (property == kMIDIPropertyName) value = &ep->second.spec.name;
        if (property == kMIDIPropertyDisplayName && ep->second.spec.displayName) value = &*ep->second.spec.displayName;
    } else {
        return kMIDIObjectNotFound;
    }
    if (value == nullptr) return kMIDIUnknownProperty;
    if (out) *out = *value;
    return noErr;
}

OSStatus MidiServer::integerProperty(MIDIObjectRef o, const std::string& property, std::int32_t* out) const {
    std::lock_guard lock(mutex_);
    // The unique id is the only integer property; for others the tables merely decide which error
    // fits.
    if (property != kMIDIPropertyUniqueID) {
        return devices_.count(o) || entities_.count(o) || endpoints_.count(o) ? kMIDIUnknownProperty
                                                                             : kMIDIObjectNotFound;
    }
    if (auto ep = endpoints_.find(o); ep != endpoints_.end()) {
        // 0 means that the endpoint has no id of its own.
        if (ep->second.spec.uniqueId == 0) return kMIDIUnknownProperty;
        if (out) *out = ep->second.spec.uniqueId;
        return noErr;
    }
    auto d = devices_.find(o);
    // Entities carry no unique id.
    if (d == devices_.end()) return entities_.count(o) ? kMIDIUnknownProperty : kMIDIObjectNotFound;
    if (out) *out = d->second.spec.uniqueId;
    return noErr;
}

// Picks one of three routes under the lock and takes it afterwards: the network session, a
// client's own destination, or the driver. `port` must be an output port and is not otherwise
// used.
OSStatus MidiServer::send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list) {
    std::shared_ptr<MIDIReadProc> own;
    std::int32_t address = -1;
    bool network = false;
    {
        std::lock_guard lock(mutex_);
        auto p = ports_.find(port);
        if (p == ports_.end() || p->second.input) return kMIDIInvalidPort;
        auto e = endpoints_.find(destination);
        if (e == endpoints_.end()) return kMIDIUnknownEndpoint;
        if (e->second.isSource) return kMIDIWrongEndpointType;
        if (e->second.entity == 0) {
            // Non-null for every virtual destination, even one created with an empty procedure. So
            // `own` alone marks this route, and the inner check decides whether there is anything
            // to call.
            own = e->second.read;
        } else {
            address = e->second.spec.driverAddress;
            network = devices_.at(entities_.at(e->second.entity).device).spec.network;
        }
    }
    if (network) return MIDINetworkSession::defaultSession().sendToConnection(list);
    if (own) {
        // Runs on the sender's thread before send returns, with a null context because no
        // connection is involved.
        if (*own) (*own)(list, nullptr);
        return noErr;
    }
    // A destination with ref 7 and address -1 is thus sent to the driver as 7.
    if (address < 0) address = static_cast<std::int32_t>(destination);  // virtual devices go by reference
    return driver_->send(address, list);
}

OSStatus MidiServer::received(MIDIEndpointRef source, const MIDIPacketList* list) {
    {
        std::lock_guard lock(mutex_);
        auto e = endpoints_.find(source);
        if (e == endpoints_.end()) return kMIDIUnknownEndpoint;
        // Only virtual sources may emit this way; input from device sources comes through deliver
        // directly.
        if (!e->second.isSource || e->second.entity != 0) return kMIDIWrongEndpointType;
    }
    // Called after the block ends, since deliver locks mutex_ itself.
    deliver(source, list);
    return noErr;
}

OSStatus MidiServer::sourceCreate(MIDIClientRef client, const std::string& name, MIDIEndpointRef* out) {
    std::lock_guard lock(mutex_);
    if (!clients_.count(client)) return kMIDIInvalidClient;
    const MIDIEndpointRef ep = nextRef();
    // Entity 0 marks the endpoint as virtual, and `client` as owner lets clientDispose find it. A
    // source has no read procedure because nothing is sent to it.
    endpoints_[ep] = Endpoint{EndpointSpec{name, name, false, -1, 0}, 0, true, client, nullptr};
    ownSources_.push_back(ep);
    if (out) *out = ep;
    return noErr;
}

OSStatus MidiServer::destinationCreate(MIDIClientRef client, const std::string& name, MIDIReadProc read,
                                       MIDIEndpointRef* out) {
    std::lock_guard lock(mutex_);
    if (!clients_.count(client)) return kMIDIInvalidClient;
    const MIDIEndpointRef ep = nextRef();
    // The read procedure is shared so that send can call it after releasing the lock, even if the
    // endpoint is disposed meanwhile.
    endpoints_[ep] = Endpoint{EndpointSpec{name, name, false, -1, 0}, 0, false, client,
                              std::make_shared<MIDIReadProc>(std::move(read))};
    ownDestinations_.push_back(ep);
    if (out) *out = ep;
    return noErr;
}

OSStatus MidiServer::endpointDispose(MIDIEndpointRef ep) {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(ep);
    if (it == endpoints_.end()) return kMIDIUnknownEndpoint;
    // Device endpoints leave only together with their device.
    if (it->second.entity != 0) return kMIDINotPermitted;
    endpoints_.erase(it);
    std::erase(ownSources_, ep);
    std::erase(ownDestinations_, ep);
    // Ports of any client may be connected to this source, so all of them are searched.
    for (auto& [ref, port] : ports_) port.connections.erase(ep);
    return noErr;
}

OSStatus MidiServer::setupRemoveDevice(MIDIDeviceRef d) {
    {
        std::lock_guard lock(mutex_);
        if (!devices_.count(d)) return kMIDIObjectNotFound;
    }
    // The driver goes first: if it refuses, the device stays in the tables and the caller gets its
    // error.
    const OSStatus s = driver_->removeDevice(d);
    if (s != noErr) return s;
    // The result is ignored because the device may already have gone while the lock was released,
    // which is still a success for the caller.
    removeDeviceObject(d);
    return noErr;
}

// Leaves the tables alone; any change to the devices is up to the driver.
OSStatus MidiServer::restart() { return driver_->restart(); }

}  // namespace nw::coremidi
