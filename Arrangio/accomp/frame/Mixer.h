// The engine's output: 32-bit codes handed to the mixer, which turns the ones
// the bouncer can use into calls of its two capture sinks (a channel message
// becomes a short MIDI event, a run of tone-generator parameter writes one QV
// parameter-change System Exclusive message). Only destination 4 from source
// 16, what every engine sender passes, produces output.
//
// Channel-message code (bits 28-31 are 8..15): status nibble, channel in bits
// 24-27, data bytes in 16-23 and 8-15, and for a note on a third byte in 0-7.
// Parameter code (bit 31 clear): a QV address in bits 8-31, data in 0-7.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

constexpr std::uint64_t kMixDestination = 4;
constexpr std::uint64_t kMixSource = 16;

std::int64_t mix_LSndPrmInCode(std::uint64_t code, std::uint64_t destination, std::uint64_t source);
std::int64_t mix_LSndPrmMultiCode(const std::uint64_t* codes, std::uint64_t count, std::uint64_t destination,
                                  std::uint64_t source);
std::uint64_t mix_checkStepAdrs(const std::uint64_t* codes, std::uint64_t count);
std::int64_t key_LSendMsg(std::uint64_t code);
std::int64_t mix_LCancelGrpLock();
std::int64_t mix_LSetEffMixPrm();
std::int64_t mix_LSetEffMixPackage_Divide();

}  // namespace Arrangio::accomp
