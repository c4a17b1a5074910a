// Stand-in until the hosted-instrument manager (hosted LV2 instruments and
// the mixdown recorder) lands and replaces this file: the one call the
// engine's drain makes. The base hosts nothing and accepts every send.
#pragma once

#include <cstdint>

namespace nw::sequencer::standin {

class ExternalInstrumentManagerStandIn {
public:
    virtual ~ExternalInstrumentManagerStandIn() = default;
    // Render thread: must not allocate, lock or wait. Gives the platform
    // status of the send (-10867: the hosted unit is gone).
    virtual std::int32_t setMIDIMessageWithStatus(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                                  std::int32_t tgSlot) {
        (void)status, (void)data1, (void)data2, (void)tgSlot;
        return 0;
    }
};

}  // namespace nw::sequencer::standin
