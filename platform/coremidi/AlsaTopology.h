// How the ALSA sequencer's clients and ports appear as CoreMIDI devices: one
// device per client, one entity per port, a source for a port others can read
// from by subscription, a destination for one they can write to. Client 0
// (System), the system's through client (client 14, whatever it is called)
// and our own clients are left out. A device's unique id comes from its name
// and where it sits: the sound card's bus address when it has a card (so it
// survives re-enumeration and re-plugging into the same socket, and two
// identical devices still differ), else its client number.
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
    bool kernel = false;          // a kernel client (a sound card's or the system's)
    std::string busAddress = {};  // of the client's sound card, empty without one
};

std::int32_t alsaUniqueId(const std::string& clientName, const std::string& portName = {});
// The bus address in a card's long name: "usb-0000:00:14.0-2" from
// "Keys at usb-0000:00:14.0-2, full speed"; empty when it names none.
std::string alsaBusAddress(const std::string& cardLongName);
inline std::int32_t alsaAddress(int client, int port) { return client << 8 | port; }

std::vector<DeviceSpec> alsaDevices(const std::vector<AlsaClientInfo>& clients, const std::vector<int>& ownClients);

}  // namespace nw::coremidi
