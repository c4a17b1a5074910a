// The settings' MIDI port list brought in step with the hub's ports: one
// table of hub states, each applied to the list the previous one left, on a
// scripted port directory and on the app's MIDI port over the virtual MIDI
// system.
#include "midi/NoteweaveMidiPort.h"
#include "model/ModelManager.h"
#include "model/store/MidiPortMaps.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nw::model::store {
namespace {

// One row entry such as {"Keys"} gives a named port that is not a network port.
struct Port {
    std::string name;  // "" for a port without a name
    bool network = false;
};

// A port's number is its position in the vector, so reordering a step's ports renumbers them. A
// number outside the vector makes at() throw instead of returning a made-up port.
struct FakePorts : MidiPortDirectory {
    std::vector<Port> sources, destinations;
    std::int32_t numberOfSourcePorts() const override { return static_cast<std::int32_t>(sources.size()); }
    std::int32_t numberOfDestinationPorts() const override { return static_cast<std::int32_t>(destinations.size()); }
    bool isNetworkSourcePort(std::int32_t p) const override { return sources.at(static_cast<std::size_t>(p)).network; }
    bool isNetworkDestinationPort(std::int32_t p) const override {
        return destinations.at(static_cast<std::size_t>(p)).network;
    }
    // Turns the empty name into no name at all. In the fourth step such a destination adds no
    // entry to the list.
    static std::optional<std::string> name(const Port& p) {
        return p.name.empty() ? std::nullopt : std::optional<std::string>(p.name);
    }
    std::optional<std::string> nameOfSourcePort(std::int32_t p) const override {
        return name(sources.at(static_cast<std::size_t>(p)));
    }
    std::optional<std::string> nameOfDestinationPort(std::int32_t p) const override {
        return name(destinations.at(static_cast<std::size_t>(p)));
    }
};

// "name in out connected inputActive OutputActive" per entry, joined by "; ".
std::string describe(const plist::Array& list) {
    std::ostringstream out;
    for (const auto& v : list) {
        const auto& d = *v.asDictionary();
        auto flag = [&](const char* k) { return d.at(k).boolValue().value_or(false) ? "Y" : "N"; };
        // tellp() is above 0 once an entry has been written, so the separator comes only between
        // entries and an empty list gives an empty string.
        if (out.tellp() > 0) out << "; ";
        out << *d.at("name").asString() << " " << *d.at("input").integerValue() << " " << *d.at("output").integerValue()
            << " " << flag("connected") << flag("inputActive") << flag("OutputActive");
    }
    return out.str();
}

// The user switches the first entry's input and output on.
void switchFirstEntryOn(AppModel& app) {
    // The list must already hold an entry, as the first one is changed without a check. The setter
    // then stores the edited list.
    plist::Array list = app.midiPortMaps();
    (*list[0].asDictionary())["inputActive"] = true;
    (*list[0].asDictionary())["OutputActive"] = true;
    app.setMidiPortMaps(list);
}

TEST(MidiPortMaps, ListFollowsThePortsByName) {
    AppModel& app = ModelManager::sharedManager().appModel();
    // Both tests share one app model, and the first step expects to start from an empty list.
    app.setMidiPortMaps({});
    struct Step {
        const char* what;
        std::vector<Port> sources, destinations;
        const char* list;
    };
    // The rows build on each other and cannot be reordered. -1 means no port on that side, and one
    // side is enough for connected. In the third step Keys returns as source 1 and destination 1
    // but keeps its first place and its switches; Pad and Other are added behind it. In the
    // fourth, Pad's entry takes source 1, and sources 2 and 3 become new entries at the end.
    const Step steps[] = {
        {"a keyboard with input and output of one name", {{"Keys"}}, {{"Keys"}}, "Keys 0 0 YNN"},
        {"unplugged: the entry stays, not connected", {}, {}, "Keys -1 -1 NYY"},
        {"plugged in again at other numbers", {{"Pad"}, {"Keys"}}, {{"Other"}, {"Keys"}},
         "Keys 1 1 YYY; Pad 0 -1 YNN; Other -1 0 YNN"},
        {"two sources of one name match two entries; a third is new",
         {{"Keys"}, {"Pad"}, {"Pad"}, {"Pad"}}, {{"myAUGraphInputEndpoint"}, {"Keys"}, {""}},
         "Keys 0 1 YYY; Pad 1 -1 YNN; Other -1 -1 NNN; Pad 2 -1 YNN; Pad 3 -1 YNN"},
        {"a network port and an output that disappears while its input stays",
         {{"Keys"}, {"Session", true}}, {{"Session", true}},
         "Keys 0 -1 YYY; Pad -1 -1 NNN; Other -1 -1 NNN; Pad -1 -1 NNN; Pad -1 -1 NNN; Network Port 1 0 YNN"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        FakePorts ports;
        ports.sources = s.sources;
        ports.destinations = s.destinations;
        updateMidiPortMapsFrom(ports);
        // Entries whose ports are gone stay in the list, so it never shrinks from step to step.
        // The last step lists the network port as "Network Port", not under its own name, with
        // both directions in one entry.
        EXPECT_EQ(describe(app.midiPortMaps()), s.list);
        // The address test picks out the first row and works only because s is a reference; a copy
        // would never match.
        if (&s == &steps[0]) switchFirstEntryOn(app);  // the later steps keep both switches
    }
    app.setMidiPortMaps({});
}

// The same list on the app's port, with devices plugged into the virtual
// MIDI system: each endpoint shows the device's name.
TEST(MidiPortMaps, ListFollowsTheAppsPortOnTheVirtualSystem) {
    coremidi::VirtualMidi& midi = coremidi::VirtualMidi::install();
    dispatch::markMainThread();
    // Fetched once the virtual system is installed and before the first device is plugged in.
    midi::NoteweaveMidiPort& port = midi::NoteweaveMidiPort::instance();
    AppModel& app = ModelManager::sharedManager().appModel();
    app.setMidiPortMaps({});
    struct Device {
        std::string name;
        int sources, destinations;
    };
    struct Step {
        const char* what;
        std::vector<Device> devices;
        const char* list;
    };
    // Sources and destinations are numbered separately, in the order of plugging. In the third
    // step Pad has no destination and Other no source, so Keys, plugged last, is number 1 on both
    // sides.
    const Step steps[] = {
        {"a keyboard with input and output of one name", {{"Keys", 1, 1}}, "Keys 0 0 YNN"},
        {"unplugged: the entry stays, not connected", {}, "Keys -1 -1 NYY"},
        {"plugged in again at other numbers", {{"Pad", 1, 0}, {"Other", 0, 1}, {"Keys", 1, 1}},
         "Keys 1 1 YYY; Pad 0 -1 YNN; Other -1 0 YNN"},
        {"two sources of one name match two entries; a third is new",
         {{"Keys", 1, 1}, {"Pad", 3, 0}},
         "Keys 0 0 YYY; Pad 1 -1 YNN; Other -1 -1 NNN; Pad 2 -1 YNN; Pad 3 -1 YNN"},
        {"the keyboard's output disappears while its input stays", {{"Keys", 1, 0}},
         "Keys 0 -1 YYY; Pad -1 -1 NNN; Other -1 -1 NNN; Pad -1 -1 NNN; Pad -1 -1 NNN"},
    };
    std::vector<coremidi::MIDIDeviceRef> plugged;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Each step starts with no devices from the step before, so port numbers depend on its own
        // row alone.
        for (const auto d : plugged) midi.unplugDevice(d);
        plugged.clear();
        for (const Device& d : s.devices) {
            coremidi::DeviceSpec spec{d.name, std::string("Acme"), 0, {}};
            coremidi::EntitySpec entity{d.name, {}, {}};
            for (int i = 0; i < d.sources; ++i) entity.sources.push_back({"in", d.name, false, -1});
            for (int i = 0; i < d.destinations; ++i) entity.destinations.push_back({"out", d.name, false, -1});
            // push_back stores a copy, so the endpoints must be filled in before this line.
            spec.entities.push_back(entity);
            plugged.push_back(midi.plugDevice(spec));
        }
        // Plugging may leave work on the main queue; it has to run before the list is brought in
        // step with the ports.
        dispatch::drainMainQueue();
        updateMidiPortMaps();
        EXPECT_EQ(describe(app.midiPortMaps()), s.list);
        if (&s == &steps[0]) switchFirstEntryOn(app);  // the later steps keep both switches
    }
    (void)port;
    app.setMidiPortMaps({});
}

}  // namespace
}  // namespace nw::model::store
