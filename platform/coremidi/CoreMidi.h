// Our CoreMIDI layer: clients with notify procedures, input ports with read
// procedures and per-connection context, output ports, enumeration of devices,
// entities, sources and destinations with their properties, packet lists,
// virtual endpoints, removal from the setup, restart and host time.
//
// Behind it runs one backend per process (Backend.h): the ALSA sequencer when
// its device opens, otherwise (and in every test) the in-process virtual MIDI
// system of VirtualMidi.h. Read procedures run on the backend's input thread
// (the virtual system: the thread that injects input); notify procedures on
// the thread that observed the change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace nw::coremidi {

using OSStatus = std::int32_t;
using MIDIObjectRef = std::uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIDeviceRef = MIDIObjectRef;
using MIDIEntityRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
using MIDITimeStamp = std::uint64_t;  // host time, nanoseconds of the injectable clock
using ItemCount = std::size_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus kMIDIInvalidClient = -10830;
inline constexpr OSStatus kMIDIInvalidPort = -10831;
inline constexpr OSStatus kMIDIWrongEndpointType = -10832;
inline constexpr OSStatus kMIDINoConnection = -10833;
inline constexpr OSStatus kMIDIUnknownEndpoint = -10834;
inline constexpr OSStatus kMIDIUnknownProperty = -10835;
inline constexpr OSStatus kMIDIMessageSendErr = -10838;
inline constexpr OSStatus kMIDIObjectNotFound = -10842;
inline constexpr OSStatus kMIDINotPermitted = -10844;

// Property names (MIDIObjectGet*Property).
inline constexpr const char* kMIDIPropertyName = "name";
inline constexpr const char* kMIDIPropertyDisplayName = "displayName";
inline constexpr const char* kMIDIPropertyManufacturer = "manufacturer";
inline constexpr const char* kMIDIPropertyUniqueID = "uniqueID";

// ---- Packet lists: packets laid end to end, stepped with MIDIPacketNext ----
#pragma pack(push, 4)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    std::uint16_t length;
    std::uint8_t data[256];  // nominal: a packet holds `length` bytes, which may run past 256
};
struct MIDIPacketList {
    std::uint32_t numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

inline constexpr std::size_t kMIDIPacketHeaderSize = sizeof(MIDITimeStamp) + sizeof(std::uint16_t);

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Appends one packet; nullptr when it does not fit in `listSize` bytes.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, std::size_t listSize, MIDIPacket* current, MIDITimeStamp time,
                              std::size_t nData, const std::uint8_t* data);
MIDIPacket* MIDIPacketNext(const MIDIPacket* packet);

// ---- Notifications ----
enum MIDINotificationMessageID : std::int32_t {
    kMIDIMsgSetupChanged = 1,
    kMIDIMsgObjectAdded = 2,
    kMIDIMsgObjectRemoved = 3,
    kMIDIMsgPropertyChanged = 4,
    kMIDIMsgThruConnectionsChanged = 5,
    kMIDIMsgSerialPortOwnerChanged = 6,
    kMIDIMsgIOError = 7,
};
struct MIDINotification {
    MIDINotificationMessageID messageID = kMIDIMsgSetupChanged;
    MIDIObjectRef parent = 0;
    MIDIObjectRef child = 0;
};
using MIDINotifyProc = std::function<void(const MIDINotification&)>;
// The packet list and the context given to MIDIPortConnectSource for its source.
using MIDIReadProc = std::function<void(const MIDIPacketList*, void* srcConnRefCon)>;

// ---- Clients and ports ----
OSStatus MIDIClientCreate(const std::string& name, MIDINotifyProc notify, MIDIClientRef* out);
OSStatus MIDIClientDispose(MIDIClientRef client);
OSStatus MIDIInputPortCreate(MIDIClientRef client, const std::string& name, MIDIReadProc read, MIDIPortRef* out);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, const std::string& name, MIDIPortRef* out);
OSStatus MIDIPortDispose(MIDIPortRef port);
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);

// ---- Enumeration (0 for an index out of range) ----
ItemCount MIDIGetNumberOfDevices();
MIDIDeviceRef MIDIGetDevice(ItemCount index);
ItemCount MIDIDeviceGetNumberOfEntities(MIDIDeviceRef device);
MIDIEntityRef MIDIDeviceGetEntity(MIDIDeviceRef device, ItemCount index);
ItemCount MIDIEntityGetNumberOfSources(MIDIEntityRef entity);
MIDIEndpointRef MIDIEntityGetSource(MIDIEntityRef entity, ItemCount index);
ItemCount MIDIEntityGetNumberOfDestinations(MIDIEntityRef entity);
MIDIEndpointRef MIDIEntityGetDestination(MIDIEntityRef entity, ItemCount index);
ItemCount MIDIGetNumberOfSources();
MIDIEndpointRef MIDIGetSource(ItemCount index);
ItemCount MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetDestination(ItemCount index);
OSStatus MIDIEndpointGetEntity(MIDIEndpointRef endpoint, MIDIEntityRef* out);
OSStatus MIDIEntityGetDevice(MIDIEntityRef entity, MIDIDeviceRef* out);

// ---- Properties ----
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, const std::string& property, std::string* out);
OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef object, const std::string& property, std::int32_t* out);

// ---- I/O ----
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);
// Emits on one of our own virtual sources.
OSStatus MIDIReceived(MIDIEndpointRef source, const MIDIPacketList* list);

// ---- Our own virtual endpoints ----
OSStatus MIDISourceCreate(MIDIClientRef client, const std::string& name, MIDIEndpointRef* out);
OSStatus MIDIDestinationCreate(MIDIClientRef client, const std::string& name, MIDIReadProc read,
                               MIDIEndpointRef* out);
OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint);

// ---- Setup ----
OSStatus MIDISetupRemoveDevice(MIDIDeviceRef device);
OSStatus MIDIRestart();

MIDITimeStamp MIDIGetCurrentHostTime();

}  // namespace nw::coremidi
