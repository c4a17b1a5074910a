// How the ALSA sequencer's clients and ports appear as CoreMIDI devices: one
// device per client, one entity per port, a source for a port others can read
// from by subscription, a destination for one they can write to. Client 0
// (System), the through client and our own clients are left out. Unique ids
// come from the names, so they survive re-enumeration and re-plugging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/coremidi/MidiServer.h"

namespace nw::coremidi {

struct AlsaPortInfo {
    int port = 0;
    std::string name;
    unsigned capability = 0;  // SND_SEQ_PORT_CAP_*
};

struct AlsaClientInfo {
    int client = 0;
    std::string name;
    std::vector<AlsaPortInfo> ports;
};

std::int32_t alsaUniqueId(const std::string& clientName, const std::string& portName = {});
inline std::int32_t alsaAddress(int client, int port) { return client << 8 | port; }

std::vector<DeviceSpec> alsaDevices(const std::vector<AlsaClientInfo>& clients, const std::vector<int>& ownClients);

}  // namespace nw::coremidi
