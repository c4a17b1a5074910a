// The object registry behind the CoreMIDI layer, shared by both backends:
// devices, entities and endpoints with their properties, clients, ports and
// their connections, and delivery of input to the connected read procedures.
// A backend's Driver moves bytes in and out of the process.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/coremidi/Backend.h"
#include "platform/coremidi/CoreMidi.h"

namespace nw::coremidi {

struct EndpointSpec {
    std::string name;
    std::optional<std::string> displayName;  // absent: the property cannot be read
    bool refusesConnection = false;          // virtual system: MIDIPortConnectSource fails
    std::int32_t driverAddress = -1;         // ALSA: client << 8 | port
    std::int32_t uniqueId = 0;               // 0: none (the property cannot be read)
    bool operator==(const EndpointSpec&) const = default;
};
struct EntitySpec {
    std::string name;
    std::vector<EndpointSpec> sources;
    std::vector<EndpointSpec> destinations;
    bool operator==(const EntitySpec&) const = default;
};
struct DeviceSpec {
    std::string name;
    std::optional<std::string> manufacturer;  // absent: the property cannot be read
    std::int32_t uniqueId = 0;                // 0: the registry assigns one
    std::vector<EntitySpec> entities;
    bool network = false;  // the network session's device: sends go to its connection, kept across syncs
    bool operator==(const DeviceSpec&) const = default;
};

class MidiServer;

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char* name() const = 0;
    // Any thread. Sends to a device destination (not one of our own endpoints).
    virtual OSStatus send(std::int32_t driverAddress, const MIDIPacketList* list) = 0;
    virtual OSStatus connectSource(const EndpointSpec& source) = 0;
    virtual void disconnectSource(const EndpointSpec&) {}
    // Answers whether the device may leave the setup (the registry removes it).
    virtual OSStatus removeDevice(MIDIDeviceRef device) = 0;
    virtual OSStatus restart() = 0;
};

class MidiServer {
public:
    explicit MidiServer(std::unique_ptr<Driver> driver);
    ~MidiServer();
    Driver& driver() { return *driver_; }

    // ---- registry, for the backends ----
    MIDIDeviceRef addDevice(const DeviceSpec& spec);
    bool removeDeviceObject(MIDIDeviceRef device);
    void removeAllDevices();
    std::vector<MIDIDeviceRef> deviceRefs() const;
    // Brings the registry to these devices, matched by unique id: unchanged
    // devices keep their references, changed ones are replaced. No notice.
    void syncDevices(const std::vector<DeviceSpec>& devices);
    // The endpoint of a device with this driver address (source or destination), 0 when none.
    MIDIEndpointRef endpointWithDriverAddress(std::int32_t address, bool source) const;
    std::optional<EndpointSpec> endpointSpec(MIDIEndpointRef endpoint) const;
    // Runs every client's notify procedure on the calling thread.
    void postNotice(const MIDINotification& notice);
    // Runs the read procedure of every input port connected to `source`, on the calling thread.
    void deliver(MIDIEndpointRef source, const MIDIPacketList* list);

    // ---- the CoreMIDI API ----
    OSStatus clientCreate(const std::string& name, MIDINotifyProc notify, MIDIClientRef* out);
    OSStatus clientDispose(MIDIClientRef client);
    OSStatus inputPortCreate(MIDIClientRef client, MIDIReadProc read, MIDIPortRef* out);
    OSStatus outputPortCreate(MIDIClientRef client, MIDIPortRef* out);
    OSStatus portDispose(MIDIPortRef port);
    OSStatus portConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* refCon);
    OSStatus portDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);
    ItemCount numberOfDevices() const;
    MIDIDeviceRef device(ItemCount i) const;
    ItemCount numberOfEntities(MIDIDeviceRef d) const;
    MIDIEntityRef entity(MIDIDeviceRef d, ItemCount i) const;
    ItemCount numberOfEntityEndpoints(MIDIEntityRef e, bool source) const;
    MIDIEndpointRef entityEndpoint(MIDIEntityRef e, ItemCount i, bool source) const;
    std::vector<MIDIEndpointRef> endpoints(bool source) const;
    OSStatus endpointEntity(MIDIEndpointRef ep, MIDIEntityRef* out) const;
    OSStatus entityDevice(MIDIEntityRef e, MIDIDeviceRef* out) const;
    OSStatus stringProperty(MIDIObjectRef o, const std::string& property, std::string* out) const;
    OSStatus integerProperty(MIDIObjectRef o, const std::string& property, std::int32_t* out) const;
    OSStatus send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);
    OSStatus received(MIDIEndpointRef source, const MIDIPacketList* list);
    OSStatus sourceCreate(MIDIClientRef client, const std::string& name, MIDIEndpointRef* out);
    OSStatus destinationCreate(MIDIClientRef client, const std::string& name, MIDIReadProc read,
                               MIDIEndpointRef* out);
    OSStatus endpointDispose(MIDIEndpointRef ep);
    OSStatus setupRemoveDevice(MIDIDeviceRef d);
    OSStatus restart();

private:
    struct Endpoint {
        EndpointSpec spec;
        MIDIEntityRef entity = 0;  // 0 for our own virtual endpoints
        bool isSource = false;
        MIDIClientRef owner = 0;
        std::shared_ptr<MIDIReadProc> read;  // our own virtual destination
    };
    struct Entity {
        std::string name;
        MIDIDeviceRef device = 0;
        std::vector<MIDIEndpointRef> sources, destinations;
    };
    struct Device {
        DeviceSpec spec;
        std::vector<MIDIEntityRef> entities;
    };
    struct Client {
        std::shared_ptr<MIDINotifyProc> notify;
    };
    struct Port {
        MIDIClientRef client = 0;
        bool input = false;
        std::shared_ptr<MIDIReadProc> read;
        std::map<MIDIEndpointRef, void*> connections;
    };

    MIDIObjectRef nextRef() { return nextRef_++; }
    void eraseDeviceLocked(MIDIDeviceRef d);

    std::unique_ptr<Driver> driver_;
    mutable std::mutex mutex_;
    MIDIObjectRef nextRef_ = 0x1000;
    std::vector<MIDIDeviceRef> deviceOrder_;
    std::vector<MIDIEndpointRef> ownSources_, ownDestinations_;
    std::map<MIDIDeviceRef, Device> devices_;
    std::map<MIDIEntityRef, Entity> entities_;
    std::map<MIDIEndpointRef, Endpoint> endpoints_;
    std::map<MIDIClientRef, Client> clients_;
    std::map<MIDIPortRef, Port> ports_;
};

// The process's server (created with the backend on first use, Backend.h).
std::shared_ptr<MidiServer> currentServer();
void installServer(std::shared_ptr<MidiServer> server, BackendKind kind);

}  // namespace nw::coremidi
