// An engine on the offline driver with a silent test core and a manager of
// its own over the tests' LV2 folder; cycles() lets the manager's queue send
// what each cycle's drain queued before the next cycle.
#pragma once

#include <memory>
#include <string>

#include "sequencer/audio/ExternalInstrumentManager.h"
#include "HostedLv2.h"
#include "OfflineEngine.h"

namespace nw::sequencer::test {

struct HostedEngine : OfflineEngine {
    std::shared_ptr<ExternalInstrumentManager> manager;

    HostedEngine();
    // The discovered unit with this URI (null when lilv does not find it).
    static std::shared_ptr<const RemoteAU> unit(const std::string& uri);
    // Connects and waits for the completion's answer.
    bool connect(const std::string& uri, int slot);
    // Routes channel 0 to slot 0's channel 0 and channel 1 to slot 1's channel 0.
    void routeFirstChannelsToSlots();
    void noteOut(std::uint8_t status, std::uint8_t key, std::uint8_t velocity, std::uint8_t options = 1);
    void cycles(int count);
};

}  // namespace nw::sequencer::test
