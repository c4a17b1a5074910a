// The panel's settings and the getters of the engine's state: section-change
// timing mode, groove templates, break, accompaniment touch, offset volume,
// the all-parts hook, the WEX link timing, and what the play object, the
// control state and the current header say.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

void acc_VSetSectChgTmgMode(std::uint8_t mode);
void acc_VChgBeatGroove(std::uint16_t n);
void acc_VChgMeasGroove(std::uint16_t n);
void acc_VSetAutoSectChg();
void acc_VChgSetAllPartOn(std::uint8_t on);
void acc_VBreakCtrl(std::uint8_t on);
void acc_VAcmpTouchOnOff(std::uint8_t on);
void acc_VOffsetVol(std::uint8_t volume);
void acc_VWEXLinkTiming(std::uint8_t timing);

std::uint8_t* acc_LGetWEXTempAdr();
std::uint8_t* acc_LGetTempTopAdr(int area);
std::uint64_t acc_LGetTotalTime();
std::int64_t acc_LGetStopTotalTime();
std::uint32_t acc_LGetSectDataFlg();
std::uint8_t acc_BGetTriplet();
std::uint8_t acc_BGetSectNumInKmcs();
std::uint8_t acc_BGetMainSectInKmcs();
std::uint8_t acc_BGetSectNumForRgst();
std::uint8_t acc_BGetNextSectInKmcs();
std::uint8_t acc_BGetSectSet();
std::uint8_t acc_BGetDefaultIntro();
std::uint8_t acc_BGetDefaultEnding();
std::uint8_t acc_BGetWEXLinkOnOff();
std::uint8_t acc_BGetWEXLinkTiming();
std::uint8_t acc_BGetAcmpTouchOnOff();
std::uint8_t acc_BGetStyleSectMeasNum(std::uint8_t code);
std::uint8_t acc_BGetSectMeasureNum();
std::uint8_t acc_BGetCountdownMeasure();
std::uint8_t acc_BGetMeasureCnt();
std::uint16_t acc_HGetOnPart();
std::uint16_t acc_HGetExistPart();
const std::uint8_t* acc_PBGetVariationPrmPtr();
std::uint16_t acc_HGetBeatGrooveTemplate();
std::uint16_t acc_HGetMeasGrooveTemplate();
std::uint8_t acc_BGetStsAllPartOn();
std::uint8_t acc_BGetStsStyleChgReserved();
// The current header's load image (the header lies 0xAE0 into it).
std::uint8_t* acc_LGetPlayTempAdr();
// Where the next style loads: the second area, or the first when the
// current style lies above it.
std::uint8_t* acc_LGetNewPlayTempAdr();
// The section a fill, intro or ending switch (16-20) leads to as a code,
// without a presence test; a switch 0-15 is an engine section; 8 for none.
std::uint8_t acc_BGetNextSectFromPnlSw(std::uint8_t sw);
std::uint8_t acc_BGetNextSectExitStyleCreator();
const std::uint8_t* acc_PBGetReverbPrmPtr();
const std::uint8_t* acc_PBGetChorusPrmPtr();
const std::uint8_t* acc_PBGetReverbPrmPtrNextStyle();
const std::uint8_t* acc_PBGetChorusPrmPtrNextStyle();
const std::uint8_t* acc_PBGetVariationPrmPtrNextStyle();
// Parts 9-15 name part objects 1-7; any other value part object 0.
std::uint16_t acc_HGetDynamicsTemplate(int part);
// Groove templates from beat, swing and variant (0-3, 0-3, 0-5), and back:
// beat in bits 16-23, swing 8-15, variant 0-7.
std::uint8_t acc_BBeatConvertSwingToGroove(std::uint8_t beat, std::uint8_t swing, std::uint8_t variant);
std::uint64_t acc_LGrooveToBeatSwing(int n);

}  // namespace Arrangio::accomp
