#include "platform/coremidi/AlsaTopology.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace nw::coremidi {

std::int32_t alsaUniqueId(const std::string& clientName, const std::string& portName) {
    // FNV-1a over "client" or "client\0port"; never 0, which means "none".
    std::uint32_t h = 2166136261u;
    auto mix = [&](unsigned char c) {
        h ^= c;
        h *= 16777619u;
    };
    for (char c : clientName) mix(static_cast<unsigned char>(c));
    if (!portName.empty()) {
        mix(0);
        for (char c : portName) mix(static_cast<unsigned char>(c));
    }
    if (h == 0) h = 1;
    return static_cast<std::int32_t>(h);
}

std::vector<DeviceSpec> alsaDevices(const std::vector<AlsaClientInfo>& clients, const std::vector<int>& ownClients) {
    constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    std::vector<DeviceSpec> devices;
    for (const AlsaClientInfo& c : clients) {
        if (c.client == SND_SEQ_CLIENT_SYSTEM || c.name.rfind("Midi Through", 0) == 0) continue;
        if (std::find(ownClients.begin(), ownClients.end(), c.client) != ownClients.end()) continue;
        DeviceSpec d{c.name, std::nullopt, alsaUniqueId(c.name), {}};
        for (const AlsaPortInfo& p : c.ports) {
            const bool source = (p.capability & kReadable) == kReadable;
            const bool destination = (p.capability & kWritable) == kWritable;
            if (!source && !destination) continue;
            EntitySpec e{p.name, {}, {}};
            const EndpointSpec ep{p.name, p.name, false, alsaAddress(c.client, p.port), alsaUniqueId(c.name, p.name)};
            if (source) e.sources.push_back(ep);
            if (destination) e.destinations.push_back(ep);
            d.entities.push_back(std::move(e));
        }
        if (!d.entities.empty()) devices.push_back(std::move(d));
    }
    return devices;
}

}  // namespace nw::coremidi
