// The bouncer's two output sinks, which the accompaniment engine's mixer calls,
// and the capture list they append to.
//
// Capture tags live in the third post byte of a channel event: 16 ordinary
// engine output, 64 a note end that must follow a note on of the same moment,
// 80 output caused by a section change, 96 by a chord change.
//
// Thread: the render thread that holds renderMutex() (BounceObject.h); the
// list is process-wide and unguarded, like the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Arrangio/styleconv/Smf.h"

namespace Arrangio::styleconv {

// Owned events in arrival order (lives to the end of the process).
extern std::vector<std::unique_ptr<CEvnt>>& sEventRcv;

// A channel event with post bytes (data1, data2, tag, 0) and the gate time.
// `status` has its channel bits clear (0x90, 0xB0 ...).
void _createMidiShortEvent(std::uint8_t status, std::uint8_t channel, std::uint8_t data1, std::uint8_t data2,
                           std::uint8_t tag, std::uint64_t gate);
// A System Exclusive event whose data (after F0) is 43 10 4C, the address, the
// data bytes and F7.
void _createMidiSysexQvEvent(std::uint8_t channel, std::uint8_t addressHigh, std::uint8_t addressMiddle,
                             std::uint8_t addressLow, const std::uint8_t* data, std::uint64_t count);

}  // namespace Arrangio::styleconv
