/*
 * Plays the MIDI hardware in memory. A send to a device ends in VirtualDriver::send, which logs
 * each packet under its destination and then shows it to the observer; inject() goes the other
 * way, building a packet list and delivering it through the server. mutex_ guards the log, the
 * observer, the restart count and the network switch, and is not held while the server or an
 * observer runs.
 */
#include "platform/coremidi/VirtualMidi.h"

#include <memory>

#include "platform/coremidi/Backend.h"

namespace nw::coremidi {

// Belongs to the server, which the VirtualMidi in turn holds, and points back with a plain
// reference. The VirtualMidi must therefore outlive every user of its server.
class VirtualDriver final : public Driver {
public:
    explicit VirtualDriver(VirtualMidi& owner) : owner_(owner) {}
    const char* name() const override { return "virtual"; }
    OSStatus send(std::int32_t address, const MIDIPacketList* list) override {
        std::vector<VirtualMidi::Bytes> packets;
        std::shared_ptr<const VirtualMidi::SentObserver> observer;
        {
            std::lock_guard lock(owner_.mutex_);
            // The address is taken as the endpoint reference itself, the same key that sent()
            // looks up.
            auto& log = owner_.sent_[static_cast<MIDIEndpointRef>(address)];
            const MIDIPacket* p = &list->packet[0];
            for (std::uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
                log.emplace_back(p->data, p->data + p->length);
                // A second copy for the observer, because clearSent() or another send may change
                // the log once the lock is released.
                packets.push_back(log.back());
            }
            // Sharing ownership lets setSentObserver replace the observer while this send is still
            // calling the old one.
            observer = owner_.sentObserver_;
        }
        // Outside the lock: an observer may inject the device's answer at once.
        if (observer) {
            for (const auto& packet : packets) (*observer)(static_cast<MIDIEndpointRef>(address), packet);
        }
        return noErr;
    }
    OSStatus connectSource(const EndpointSpec& source) override {
        return source.refusesConnection ? kMIDINoConnection : noErr;
    }
    OSStatus removeDevice(MIDIDeviceRef) override { return noErr; }
    OSStatus restart() override {
        std::lock_guard lock(owner_.mutex_);
        ++owner_.restarts_;
        return noErr;
    }

private:
    VirtualMidi& owner_;
};

namespace {
std::mutex gVirtualMutex;
std::unique_ptr<VirtualMidi> gVirtual;
}  // namespace

VirtualMidi& VirtualMidi::install() {
    auto v = std::make_unique<VirtualMidi>();
    // The driver needs the owner's address, so the object is made first. Moving the unique_ptr
    // later does not move the object, so this reference and `ref` stay valid.
    v->server_ = std::make_shared<MidiServer>(std::make_unique<VirtualDriver>(*v));
    VirtualMidi& ref = *v;
    installServer(ref.server_, BackendKind::Virtual);
    std::lock_guard lock(gVirtualMutex);
    // The previous system stays alive: objects of an earlier test phase may still hold its server.
    static std::vector<std::unique_ptr<VirtualMidi>> retired;
    if (gVirtual) retired.push_back(std::move(gVirtual));
    gVirtual = std::move(v);
    return ref;
}

VirtualMidi* VirtualMidi::current() {
    std::lock_guard lock(gVirtualMutex);
    return gVirtual.get();
}

MIDIDeviceRef VirtualMidi::addDevice(const DeviceSpec& spec) { return server_->addDevice(spec); }

MIDIDeviceRef VirtualMidi::plugDevice(const DeviceSpec& spec) {
    // Registered before the notices, so a notify procedure can already look the device up.
    // unplugDevice likewise removes first, and its notice names a reference that has left the
    // registry.
    const MIDIDeviceRef d = server_->addDevice(spec);
    server_->postNotice({kMIDIMsgObjectAdded, 0, d});
    server_->postNotice({kMIDIMsgSetupChanged, 0, 0});
    return d;
}

void VirtualMidi::unplugDevice(MIDIDeviceRef device) {
    server_->removeDeviceObject(device);
    server_->postNotice({kMIDIMsgObjectRemoved, 0, device});
    server_->postNotice({kMIDIMsgSetupChanged, 0, 0});
}

void VirtualMidi::postNotice(MIDINotificationMessageID id) { server_->postNotice({id, 0, 0}); }

bool VirtualMidi::hasDevice(MIDIDeviceRef device) const {
    for (MIDIDeviceRef d : server_->deviceRefs()) {
        if (d == device) return true;
    }
    return false;
}

MIDIEndpointRef VirtualMidi::source(MIDIDeviceRef device, std::size_t entity, std::size_t index) const {
    return server_->entityEndpoint(server_->entity(device, entity), index, true);
}

MIDIEndpointRef VirtualMidi::destination(MIDIDeviceRef device, std::size_t entity, std::size_t index) const {
    return server_->entityEndpoint(server_->entity(device, entity), index, false);
}

// Builds a one-packet list with the caller's timestamp unchanged; if the bytes do not fit in a
// packet, nothing is delivered. No lock is held, so a read procedure may send an answer straight
// back, which locks mutex_ in the driver.
void VirtualMidi::inject(MIDIEndpointRef source, const Bytes& bytes, MIDITimeStamp timestamp) {
    std::vector<std::uint8_t> storage(sizeof(MIDIPacketList) + bytes.size() + 16);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* p = MIDIPacketListInit(list);
    if (MIDIPacketListAdd(list, storage.size(), p, timestamp, bytes.size(), bytes.data()) == nullptr) return;
    server_->deliver(source, list);
}

std::vector<VirtualMidi::Bytes> VirtualMidi::sent(MIDIEndpointRef destination) const {
    std::lock_guard lock(mutex_);
    auto it = sent_.find(destination);
    // Hands out a copy, so later sends do not alter it. A destination that was never sent to gives
    // an empty list.
    return it == sent_.end() ? std::vector<Bytes>{} : it->second;
}

void VirtualMidi::setSentObserver(SentObserver observer) {
    std::lock_guard lock(mutex_);
    // An empty function is stored as a null pointer, which is what send() tests before calling.
    sentObserver_ = observer ? std::make_shared<const SentObserver>(std::move(observer)) : nullptr;
}

void VirtualMidi::clearSent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

int VirtualMidi::restartCount() const {
    std::lock_guard lock(mutex_);
    return restarts_;
}

// The session reads this switch when it is enabled and at each addConnection, so changing it
// leaves connections already recorded in place.
void VirtualMidi::setNetworkSessionAcceptsConnections(bool accept) {
    std::lock_guard lock(mutex_);
    acceptNetwork_ = accept;
}

bool VirtualMidi::networkSessionAcceptsConnections() const {
    std::lock_guard lock(mutex_);
    return acceptNetwork_;
}

}  // namespace nw::coremidi
