/*
 * Turns a listing of sequencer clients into device descriptions and derives their IDs. Everything
 * here is computed from the arguments, with no ALSA calls, so the same listing gives the same
 * devices and IDs each time.
 */
#include "platform/coremidi/AlsaTopology.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <string>

namespace nw::coremidi {
namespace {

// The system's through client ("Midi Through"): always this kernel client.
constexpr int kThroughClient = 14;

}  // namespace

std::int32_t alsaUniqueId(const std::string& clientName, const std::string& portName) {
    // FNV-1a over "client" or "client\0port"; never 0, which means "none".
    std::uint32_t h = 2166136261u;
    auto mix = [&](unsigned char c) {
        h ^= c;
        h *= 16777619u;
    };
    for (char c : clientName) mix(static_cast<unsigned char>(c));
    if (!portName.empty()) {
        // The zero byte keeps client "ab" with port "c" apart from client "a" with port "bc".
        mix(0);
        for (char c : portName) mix(static_cast<unsigned char>(c));
    }
    if (h == 0) h = 1;
    return static_cast<std::int32_t>(h);
}

std::string alsaBusAddress(const std::string& cardLongName) {
    // The last " at " counts, so a product name may contain one too: "Keys at Home at
    // usb-0000:00:14.0-2, full speed" gives "usb-0000:00:14.0-2".
    const auto at = cardLongName.rfind(" at ");
    if (at == std::string::npos) return {};
    std::string bus = cardLongName.substr(at + 4);
    bus = bus.substr(0, bus.find(','));
    while (!bus.empty() && bus.back() == ' ') bus.pop_back();
    return bus;
}

std::vector<DeviceSpec> alsaDevices(const std::vector<AlsaClientInfo>& clients, const std::vector<int>& ownClients) {
    constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    std::vector<DeviceSpec> devices;
    for (const AlsaClientInfo& c : clients) {
        if (c.client == SND_SEQ_CLIENT_SYSTEM || c.client == kThroughClient) continue;
        if (std::find(ownClients.begin(), ownClients.end(), c.client) != ownClients.end()) continue;
        // Where the device sits tells two of one kind apart.
        const std::string key =
            c.name + '\0' + (c.busAddress.empty() ? "client " + std::to_string(c.client) : c.busAddress);
        // With a bus address the client number is not in the key, so a device keeps its ID when it
        // comes back under another number. Without one, a new number means a new ID.
        DeviceSpec d{c.name, std::nullopt, alsaUniqueId(key), {}};
        for (const AlsaPortInfo& p : c.ports) {
            // Both flags are required: a port with READ but not SUBS_READ cannot be subscribed to
            // and is no source.
            const bool source = (p.capability & kReadable) == kReadable;
            const bool destination = (p.capability & kWritable) == kWritable;
            if (!source && !destination) continue;
            EntitySpec e{p.name, {}, {}};
            const EndpointSpec ep{p.name, p.name, false, alsaAddress(c.client, p.port), alsaUniqueId(key, p.name)};
            if (source) e.sources.push_back(ep);
            if (destination) e.destinations.push_back(ep);
            d.entities.push_back(std::move(e));
        }
        // A client without a usable port is left out.
        if (!d.entities.empty()) devices.push_back(std::move(d));
    }
    return devices;
}

}  // namespace nw::coremidi
