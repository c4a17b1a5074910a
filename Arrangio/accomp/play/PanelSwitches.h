// The panel's switches: section switches and default sections, ABC mode, the
// small setting, part switches, the WEX link, the style-change source job,
// the dynamics setters and the mail-job dispatcher over all panel commands.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/play/PlayObject.h"

namespace Arrangio::accomp {

// Switches 0-3 Main A-D, 4-7 their fills, 8-11 Intro A-D, 12-15 Ending A-D,
// 16 fill up, 17 fill self, 18 fill down, 19 intro, 20 ending; 25 and above
// release a held fill.
void acc_VSectChgPanelSw(std::uint8_t sw);
// Codes 0x00-0x07 the default intro, 0x20-0x27 the default ending.
void acc_VSetDefaultSect(std::uint32_t code);
void acc_VChgAbcMode(std::uint8_t mode);
void acc_VChgSmallSetting(std::uint8_t on);
// Part-switch codes to part flags (bit n for part n) and their clearing masks.
std::uint16_t acc_HPartNumToFlg(std::uint8_t n);
std::uint16_t acc_HPartNumToInvFlg(std::uint8_t n);
void acc_VPartCtrl(std::uint32_t code);
void acc_VWEXLinkOnOff(std::uint8_t on);
void acc_VSectChgChkWEXTrg(PlayObject* po);
void acc_VStyleChgCancel(std::uint32_t type, std::uint32_t value);
// Sends the current style's drum set-up again.
void acc_VReadDrumSetupData();
// Bit 19 set: one part object (bits 16-18), else all; the value in bits 0-15.
void acc_VSetDynamicsTemplate(std::uint32_t code);
void acc_VSetDynamicsStrength(std::uint32_t code);
void acc_VSetDynamicsExpand(std::uint32_t code);
void acc_VSetDynamicsBoost(std::uint32_t code);
// Job number in bits 16-23 (0-26), else the dynamics setter in bits 20-23.
void acc_VMailJob(std::uint32_t code, std::uint64_t arg);

}  // namespace Arrangio::accomp
