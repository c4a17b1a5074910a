/*
 * Implements the C-style CoreMIDI calls as a thin layer over the process's MidiServer, plus the
 * packet list arithmetic that needs no server. Each server call goes through withServer, which
 * fetches the current server, choosing a backend if none is installed yet, and passes the
 * arguments on. No state is kept here; objects, connections and error codes come from the server.
 * Packet lists are built by MIDIPacketListInit followed by MIDIPacketListAdd calls, each given the
 * packet the previous one returned.
 */
#include "platform/coremidi/CoreMidi.h"

#include <cmath>
#include <cstring>

#include "platform/clock/Clock.h"
#include "platform/coremidi/MidiServer.h"

namespace nw::coremidi {

// The returned pointer is the `current` for the first MIDIPacketListAdd; nothing in the packet
// itself is written yet.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list) {
    list->numPackets = 0;
    return &list->packet[0];
}

MIDIPacket* MIDIPacketNext(const MIDIPacket* packet) {
    // Steps by the real `length`, not by sizeof(MIDIPacket), and rounds up to a multiple of 4. A
    // packet at offset 4 of an aligned list with 3 data bytes ends at 4 + 10 + 3 = 17, so the next
    // one starts at 20. Readers and MIDIPacketListAdd must both step this way, or they would
    // disagree on where packets lie.
    auto p = reinterpret_cast<std::uintptr_t>(&packet->data[packet->length]);
    p = (p + 3) & ~std::uintptr_t{3};
    return reinterpret_cast<MIDIPacket*>(p);
}

// `current` must be the last packet added; it is ignored while the list is empty. On failure the
// list is left unchanged, so the caller can send what it has and start a new list.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, std::size_t listSize, MIDIPacket* current, MIDITimeStamp time,
                              std::size_t nData, const std::uint8_t* data) {
    // `length` has 16 bits; a larger size would be cut off when stored.
    if (nData > 0xFFFF) return nullptr;
    MIDIPacket* next = list->numPackets == 0 ? &list->packet[0] : MIDIPacketNext(current);
    const auto used = reinterpret_cast<std::uintptr_t>(next) - reinterpret_cast<std::uintptr_t>(list);
    // Counts from the start of the list, its 4-byte packet count included. With listSize 20, a
    // first packet sits at 4 and has a 10-byte header, so 6 data bytes just fit and 7 do not.
    if (used + kMIDIPacketHeaderSize + nData > listSize) return nullptr;
    next->timeStamp = time;
    next->length = static_cast<std::uint16_t>(nData);
    // With no data the copy is skipped, so `data` may then be null.
    if (nData > 0) std::memcpy(next->data, data, nData);
    ++list->numPackets;
    return next;
}

namespace {
// Runs `f` on the current server and returns its result. The local shared_ptr keeps that server
// alive until `f` returns, even if another backend is installed during the call.
template <class F, class R = decltype(std::declval<F>()(std::declval<MidiServer&>()))>
R withServer(F f) {
    auto s = currentServer();
    return f(*s);
}
}  // namespace

OSStatus MIDIClientCreate(const std::string& name, MIDINotifyProc notify, MIDIClientRef* out) {
    // Moving out of the captured `notify` is fine because withServer calls the lambda exactly
    // once.
    return withServer([&](MidiServer& s) { return s.clientCreate(name, std::move(notify), out); });
}
OSStatus MIDIClientDispose(MIDIClientRef c) { return withServer([&](MidiServer& s) { return s.clientDispose(c); }); }
// The port name is accepted but not passed on; the same holds for output ports.
OSStatus MIDIInputPortCreate(MIDIClientRef c, const std::string&, MIDIReadProc read, MIDIPortRef* out) {
    return withServer([&](MidiServer& s) { return s.inputPortCreate(c, std::move(read), out); });
}
OSStatus MIDIOutputPortCreate(MIDIClientRef c, const std::string&, MIDIPortRef* out) {
    return withServer([&](MidiServer& s) { return s.outputPortCreate(c, out); });
}
OSStatus MIDIPortDispose(MIDIPortRef p) { return withServer([&](MidiServer& s) { return s.portDispose(p); }); }
OSStatus MIDIPortConnectSource(MIDIPortRef p, MIDIEndpointRef src, void* refCon) {
    return withServer([&](MidiServer& s) { return s.portConnectSource(p, src, refCon); });
}
OSStatus MIDIPortDisconnectSource(MIDIPortRef p, MIDIEndpointRef src) {
    return withServer([&](MidiServer& s) { return s.portDisconnectSource(p, src); });
}
ItemCount MIDIGetNumberOfDevices() { return withServer([](MidiServer& s) { return s.numberOfDevices(); }); }
MIDIDeviceRef MIDIGetDevice(ItemCount i) { return withServer([&](MidiServer& s) { return s.device(i); }); }
ItemCount MIDIDeviceGetNumberOfEntities(MIDIDeviceRef d) {
    return withServer([&](MidiServer& s) { return s.numberOfEntities(d); });
}
MIDIEntityRef MIDIDeviceGetEntity(MIDIDeviceRef d, ItemCount i) {
    return withServer([&](MidiServer& s) { return s.entity(d, i); });
}
ItemCount MIDIEntityGetNumberOfSources(MIDIEntityRef e) {
    return withServer([&](MidiServer& s) { return s.numberOfEntityEndpoints(e, true); });
}
MIDIEndpointRef MIDIEntityGetSource(MIDIEntityRef e, ItemCount i) {
    return withServer([&](MidiServer& s) { return s.entityEndpoint(e, i, true); });
}
ItemCount MIDIEntityGetNumberOfDestinations(MIDIEntityRef e) {
    return withServer([&](MidiServer& s) { return s.numberOfEntityEndpoints(e, false); });
}
MIDIEndpointRef MIDIEntityGetDestination(MIDIEntityRef e, ItemCount i) {
    return withServer([&](MidiServer& s) { return s.entityEndpoint(e, i, false); });
}
ItemCount MIDIGetNumberOfSources() { return withServer([](MidiServer& s) { return s.endpoints(true).size(); }); }
MIDIEndpointRef MIDIGetSource(ItemCount i) {
    return withServer([&](MidiServer& s) {
        // Takes a fresh list on each call, so an index from an earlier count may have gone out of
        // range or name another endpoint if the setup changed in between. Out of range gives 0.
        const auto list = s.endpoints(true);
        return i < list.size() ? list[i] : MIDIEndpointRef{0};
    });
}
ItemCount MIDIGetNumberOfDestinations() {
    return withServer([](MidiServer& s) { return s.endpoints(false).size(); });
}
MIDIEndpointRef MIDIGetDestination(ItemCount i) {
    return withServer([&](MidiServer& s) {
        const auto list = s.endpoints(false);
        return i < list.size() ? list[i] : MIDIEndpointRef{0};
    });
}
OSStatus MIDIEndpointGetEntity(MIDIEndpointRef ep, MIDIEntityRef* out) {
    return withServer([&](MidiServer& s) { return s.endpointEntity(ep, out); });
}
OSStatus MIDIEntityGetDevice(MIDIEntityRef e, MIDIDeviceRef* out) {
    return withServer([&](MidiServer& s) { return s.entityDevice(e, out); });
}
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef o, const std::string& property, std::string* out) {
    return withServer([&](MidiServer& s) { return s.stringProperty(o, property, out); });
}
OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef o, const std::string& property, std::int32_t* out) {
    return withServer([&](MidiServer& s) { return s.integerProperty(o, property, out); });
}
OSStatus MIDISend(MIDIPortRef p, MIDIEndpointRef dest, const MIDIPacketList* list) {
    return withServer([&](MidiServer& s) { return s.send(p, dest, list); });
}
OSStatus MIDIReceived(MIDIEndpointRef src, const MIDIPacketList* list) {
    return withServer([&](MidiServer& s) { return s.received(src, list); });
}
OSStatus MIDISourceCreate(MIDIClientRef c, const std::string& name, MIDIEndpointRef* out) {
    return withServer([&](MidiServer& s) { return s.sourceCreate(c, name, out); });
}
OSStatus MIDIDestinationCreate(MIDIClientRef c, const std::string& name, MIDIReadProc read, MIDIEndpointRef* out) {
    return withServer([&](MidiServer& s) { return s.destinationCreate(c, name, std::move(read), out); });
}
OSStatus MIDIEndpointDispose(MIDIEndpointRef ep) {
    return withServer([&](MidiServer& s) { return s.endpointDispose(ep); });
}
OSStatus MIDISetupRemoveDevice(MIDIDeviceRef d) {
    return withServer([&](MidiServer& s) { return s.setupRemoveDevice(d); });
}
OSStatus MIDIRestart() { return withServer([](MidiServer& s) { return s.restart(); }); }

MIDITimeStamp MIDIGetCurrentHostTime() {
    // The clock counts seconds as a floating-point number: 1.5 becomes 1500000000. Rounding rather
    // than truncating keeps a value just below a whole nanosecond from losing one.
    return static_cast<MIDITimeStamp>(std::llround(platform::clock().now() * 1e9));
}

}  // namespace nw::coremidi
