// InstrumentInfo: what one of the 16 hosted-instrument slots holds. Every
// field but `_enable` belongs to the manager's queue; `_enable` is also read
// off the queue, under the manager's lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "sequencer/audio/Lv2Instrument.h"
#include "sequencer/audio/RemoteAU.h"

namespace nw::sequencer {

struct InstrumentInfo {
    std::shared_ptr<Lv2Instrument> _remoteUnit;
    std::int32_t _remoteNode = 0;
    std::shared_ptr<const RemoteAU> _remoteAU;  // set exactly when the slot is occupied
    bool _enable = false;
    bool _canSendMIDI = false;
    std::array<std::array<std::uint64_t, 128>, 16> _noteOnCount{};
    std::uint64_t _lastTxChannel = 0;
};

}  // namespace nw::sequencer
