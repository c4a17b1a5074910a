/*
 * Brings the stored port list in step with the ports present now. The sources and destinations are
 * first gathered into two lists, then stored entries claim ports by name, and whatever stays
 * unclaimed is appended as new entries. A claimed port is not handed out again, which keeps ports
 * of the same name apart.
 */
#include "model/store/MidiPortMaps.h"

#include "midi/NoteweaveMidiPort.h"
#include "model/ModelManager.h"

#include <vector>

namespace nw::model::store {

namespace {
struct Present {
    std::string name;
    std::int32_t number;
    bool claimed = false;
};

std::vector<Present> present(const MidiPortDirectory& ports, bool sources) {
    std::vector<Present> out;
    const std::int32_t n = sources ? ports.numberOfSourcePorts() : ports.numberOfDestinationPorts();
    for (std::int32_t i = 0; i < n; ++i) {
        std::optional<std::string> name;
        // Network ports all get this one fixed name, so a stored entry matches them whatever name
        // the port itself reports.
        if (sources ? ports.isNetworkSourcePort(i) : ports.isNetworkDestinationPort(i)) name = "Network Port";
        else name = sources ? ports.nameOfSourcePort(i) : ports.nameOfDestinationPort(i);
        if (!name) continue;
        if (!sources && *name == "myAUGraphInputEndpoint") continue;
        // The number kept is the hub's port number, not the position in this list: if port 0 has
        // no name, port 1 stands first here but keeps number 1.
        out.push_back({*name, i});
    }
    return out;
}

// The first unclaimed port of the name, claimed; nullptr when none.
Present* claim(std::vector<Present>& ports, const std::string& name) {
    // The pointer returned points into the caller's vector, which must not grow while it is in
    // use.
    for (Present& p : ports)
        if (!p.claimed && p.name == name) {
            p.claimed = true;
            return &p;
        }
    return nullptr;
}

plist::Dictionary newEntry(const std::string& name, std::int64_t input, std::int64_t output) {
    return plist::Dictionary{{"name", name},       {"input", static_cast<long long>(input)},
                             {"output", static_cast<long long>(output)}, {"inputActive", false},
                             {"OutputActive", false}, {"connected", true}};
}

class HubPorts : public MidiPortDirectory {
public:
    // Holds only a reference, so the port object must outlive this adapter.
    explicit HubPorts(const midi::NoteweaveMidiPort& port) : port_(port) {}
    std::int32_t numberOfSourcePorts() const override { return port_.numberOfSourcePorts(); }
    std::int32_t numberOfDestinationPorts() const override { return port_.numberOfDestinationPorts(); }
    bool isNetworkSourcePort(std::int32_t p) const override { return port_.isNetworkSourcePort(p); }
    bool isNetworkDestinationPort(std::int32_t p) const override { return port_.isNetworkDestinationPort(p); }
    std::optional<std::string> nameOfSourcePort(std::int32_t p) const override { return port_.nameOfSourcePort(p); }
    std::optional<std::string> nameOfDestinationPort(std::int32_t p) const override {
        return port_.nameOfDestinationPort(p);
    }

private:
    const midi::NoteweaveMidiPort& port_;
};
}  // namespace

void updateMidiPortMapsFrom(const MidiPortDirectory& ports) {
    AppModel& app = ModelManager::sharedManager().appModel();
    std::vector<Present> sources = present(ports, true), destinations = present(ports, false);
    plist::Array list = app.midiPortMaps();
    for (plist::Value& v : list) {
        plist::Dictionary* entry = v.asDictionary();
        // Entries that are not dictionaries, or have no text name, stay in the list untouched.
        if (!entry) continue;
        auto nameIt = entry->find("name");
        if (nameIt == entry->end() || !nameIt->second.asString()) continue;
        const std::string name = *nameIt->second.asString();
        // With two stored "Synth" entries and sources "Synth" at 0 and 3, the first entry gets 0
        // and the second 3. If only port 0 is present, the second gets -1.
        const Present* in = claim(sources, name);
        const Present* out = claim(destinations, name);
        (*entry)["input"] = static_cast<long long>(in ? in->number : -1);
        (*entry)["output"] = static_cast<long long>(out ? out->number : -1);
        (*entry)["connected"] = in != nullptr || out != nullptr;
    }
    for (Present& s : sources) {
        if (s.claimed) continue;
        s.claimed = true;
        // Claiming the destination of the same name puts both directions in one entry and keeps
        // the last loop from adding it again: source "Keys" 2 and destination "Keys" 1 become
        // input 2, output 1.
        const Present* out = claim(destinations, s.name);
        list.push_back(newEntry(s.name, s.number, out ? out->number : -1));
    }
    for (Present& d : destinations)
        if (!d.claimed) list.push_back(newEntry(d.name, -1, d.number));
    // The work was done on a copy, so the settings change once, with the finished list.
    app.setMidiPortMaps(std::move(list));
}

void updateMidiPortMaps() { updateMidiPortMapsFrom(HubPorts(midi::NoteweaveMidiPort::instance())); }

}  // namespace nw::model::store
