// Play control: the engine's command surface (start, step, stop, chord
// changes, section requests, the checks after a style load) and its control
// state. It decides how each section request is timed; the play object
// carries the change out.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

// The engine's style play buffer: four areas; before the first load the
// header pointers name the empty header at + 0x5700.
constexpr std::size_t kStylePlayTempSize = 4216576;
constexpr std::size_t kStylePlayTempHeader = 0x5700;
constexpr std::size_t kStylePlayTempWex = 0x4C20;
extern std::uint8_t acc_ltStylePlayTemp[kStylePlayTempSize];

extern StyleHeader* acc_psHeader;
extern StyleHeader* acc_psNewHeader;
extern std::uint8_t* acc_lWEXHeaderPtr;

extern std::uint8_t acc_bSectChgTimingMode;
extern std::uint8_t acc_bStyLoadStatus;
extern std::uint8_t acc_bSectSet;
// Root in bits 0-7, type 8-15, bass root 16-23, bass type 24-31.
extern std::uint32_t acc_uChord;
extern std::uint8_t acc_bABCMode, acc_bSmallAbcMd;
extern std::uint8_t acc_bWEXLinkOnOff, acc_bWEXLinkOkNg, acc_bWEXLinkTiming;
extern std::uint8_t acc_bAcmpTouch;
extern std::uint16_t acc_hPnlPlayPartFlg, acc_hExistPartFlg;
extern std::uint32_t acc_lRgstBankNum;
extern std::uint64_t acc_lTunescoutTempo;
extern std::uint8_t acc_bTunescoutSectFrom, acc_bTunescoutSectTo;
extern std::int64_t acc_lStopTotalTime;
// The section acc_LPlaySequence saw at its previous step.
extern std::uint8_t acc_bPlaySequenceBackupSect;

using ChgChordHook = void (*)(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType);
using SetSectHook = void (*)(PlayObject* po, std::uint32_t mask, std::uint8_t sectSet);
using ChkSectHook = std::uint8_t (*)(PlayObject* po, std::uint32_t mask);
extern ChgChordHook acc_VVirtChgChord;
extern SetSectHook acc_VVirtSetSect;
extern ChkSectHook acc_VVirtChkSectNum;

// Section tables.
extern const std::uint8_t (&acc_btChgToPnlSect)[40];
extern const std::uint8_t (&acc_btChgToKmcsSect)[20];
extern const std::uint8_t (&acc_btMainSectFromSectNum)[20];
extern const std::uint8_t (&acc_btIsFillInSect)[20];
extern const std::uint8_t (&acc_btIsIntroSect)[20];
extern const std::uint8_t (&acc_btIsEndingSect)[20];
extern const std::uint8_t (&acc_btIsIntroEndingSect)[20];
extern const std::uint8_t (&acc_btSectSetReplaceMain)[4][16];
extern const std::uint8_t (&acc_ptSectNumChgTmg)[20][20];
extern const std::uint8_t (&acc_ptSectNumChgTmg_Beat)[20][20];

void acc_VInitModule();
// The saver's and style spreading's start-ups (save/, spread/Spread.cpp).
void acc_VSaveInitModule();
void acc_VInitSpreadStyle();

std::int64_t acc_LPlayStart();
std::uint64_t acc_LPlaySequence();
void acc_VPlayStop(std::int64_t offset);
void acc_VPlayPause(std::int64_t offset);
void acc_VSetAPoint(std::uint64_t code, std::uint64_t ticks);

void acc_VChgChord(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType);
void acc_VChgChord_On(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType);
void acc_VChgChord_Off(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType);
void my_acc_VChgChord();

void acc_VSectChgSectNum(std::uint32_t code);
void acc_VSectChgChkTmg(PlayObject* po);
void acc_VSetSectSet(std::uint8_t set);
void acc_VStyleLoadStart();
void acc_VStyleLoadEnd(std::uint8_t code, std::uint8_t* workArea);
void acc_VStyleExtendEnd(std::uint8_t code, std::uint8_t* workArea);
void acc_VStyleChgChkTmg(PlayObject* po);
void my_acc_VStyleChgChkTmg();
std::uint8_t acc_BChkSectNumAtStyle_Normal(PlayObject* po, std::uint32_t mask);
std::uint8_t acc_BChkSectNumAtStyle_Regist(PlayObject* po, std::uint32_t mask);
void acc_VSetSectAtStyle_On(PlayObject* po, std::uint32_t mask, std::uint8_t sectSet);
void acc_VSetSectAtStyle_Off(PlayObject* po, std::uint32_t mask, std::uint8_t sectSet);
std::uint8_t acc_BGSetSectChgTmgMode();
std::int64_t acc_LResetSeqData(PlayObject* po);

// The main that stands in for a wanted main a style lacks, 0xFF for none.
std::uint8_t acc_BReplaceMain(std::uint8_t wanted, std::uint32_t mask);

// The current header for readers that answer "no style" values: none when
// its tempo is 0 (the empty header before any load).
const StyleHeader* loadedHeader();

}  // namespace Arrangio::accomp
