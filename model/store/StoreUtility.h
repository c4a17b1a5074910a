// The app-wide helpers that reach the sequencer or the cloud (the rest are
// in model/AppUtility.h). Main thread only.
#pragma once

#include <cstdint>

namespace nw::model::store {

// The settings' cloud switch is on and the cloud has an account.
bool isCloudUsable();
// Bank select MSB (control 0), LSB (control 32), then the program change on
// `channel` (0..15), each value cut to 7 bits, through the store's sequencer:
// to the external ports only when `externalOnly`, else everywhere.
void sendBankAndProgram(std::uint8_t channel, std::int64_t msb, std::int64_t lsb, std::int64_t program,
                        bool externalOnly);

}  // namespace nw::model::store
