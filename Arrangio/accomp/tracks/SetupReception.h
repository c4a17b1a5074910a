// The style's set-up data as the track objects receive it: channel messages
// and QV parameter changes of the set-up section go into the tracks' part
// records of the init-setup block and into its effect areas. The RPN and
// NRPN numbers in force are kept per channel across styles.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Arrangio/accomp/tracks/TrackObject.h"

namespace Arrangio::accomp {

// Per channel: [0] MSB, [1] LSB; 127 = none selected.
extern std::uint8_t bRpn[16][2];
extern std::uint8_t bNrpn[16][2];

// By the low address byte of an effect parameter change: 2 the address takes
// two data bytes, 1 one byte, 0 none. acc_btQvEffectCheck for the first
// effect area (high address 2), acc_btQvEffect2Check for the blocks (3).
extern const std::uint8_t (&acc_btQvEffectCheck)[128];
extern const std::uint8_t (&acc_btQvEffect2Check)[128];

// One set-up event: status (with its channel) and data bytes; for a System
// Exclusive the body after F0.
void my_acc_VTrkObjRcvSetupData(std::uint8_t status, const std::uint8_t* data, std::size_t length,
                                TrackObject* t);
// One parameter change body (43 10 4C hh mm ll d1 [d2] ...); others are ignored.
// block: the init-setup block the effect areas are written in (null: none).
void acc_VTrkObjRcvSetupDataSysEx(const std::uint8_t* body, std::size_t length, std::uint8_t* block);
void my_acc_VTrkObjResetRpnNrpn();
// Engine start: no numbers received yet (0, so a data entry counts as RPN 0/0).
void acc_VTrkObjClearRpnNrpn();

}  // namespace Arrangio::accomp
