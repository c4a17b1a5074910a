// The play object: the engine's clock and conductor. It knows where playback
// stands (tick of the section, position in the measure and the beat), which
// section plays and which comes next and when a pending change is due; it
// drives the read objects, switches sections and styles at the moments their
// timing states allow, stages the effect switch-over at the end of a measure
// and applies the groove templates to the ticks it hands out. Effect sends,
// notices and part switches go through its replaceable hooks (Effects.h).
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/play/ReadObject.h"
#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

// Timing states of a pending section change and style-change states.
constexpr std::uint8_t kTmgNone = 0x54;     // T
constexpr std::uint8_t kTmgMeasure = 0x4D;  // M
constexpr std::uint8_t kTmgFill = 0x52;     // R
constexpr std::uint8_t kTmgBeat = 0x42;     // B
constexpr std::uint8_t kStyChgNone = 0x4F;    // O
constexpr std::uint8_t kStyChgLoaded = 0x4C;  // L
constexpr std::uint8_t kStyChgMeasure = 0x4D; // M

constexpr int kBeatGrooveCount = 54, kBeatGrooveValues = 24;
constexpr int kMeasGrooveCount = 25, kMeasGrooveValues = 11;
extern const std::int64_t (&acc_stBeatGroove)[kBeatGrooveCount][kBeatGrooveValues];
extern const std::int64_t (&acc_stMeasGroove)[kMeasGrooveCount][kMeasGrooveValues];
extern const std::uint8_t (&acc_btSectChgTmgForSectChg)[20];

struct PlayObject;
using EffectHook = void (*)(const std::uint8_t* effectData, PlayObject* po);
using PlayHook = void (*)(PlayObject* po);
using VarPrmHook = void (*)(std::uint8_t offset, std::uint8_t value, std::uint8_t value2, PlayObject* po);
using InsPrmHook = void (*)(std::uint8_t block, std::uint8_t offset, std::uint8_t value, std::uint8_t value2,
                            PlayObject* po);
using DeltaTimeHook = std::uint64_t (*)(PlayObject* po, std::uint64_t ticks);
using CancelHook = std::int64_t (*)(std::uint64_t);

struct PlayObject {
    std::uint64_t nowTime, outputPos, measPos, beatPos, checkCount;
    std::int64_t chordChgTimer;
    std::uint64_t measLen, beatLen, checkInterval, changePoint, dspSetPoint, dspPlayPoint;
    std::uint8_t sectMeasNum, countdownMeas;
    std::uint8_t runFlag, fillHold, breakOn, breakReserve, breakRelease, retriggerPending;
    std::uint8_t autoSectChg, fillToEnding, forceSectChg, sectChgState, styleChgState;
    std::uint8_t wexSect, lastSentSect, curSect, nextSect, mainSect;
    std::uint8_t announced[2];
    std::uint8_t dspStage;
    const std::int64_t* beatGroove;
    const std::int64_t* measGroove;
    std::uint16_t beatGrooveNum, measGrooveNum;
    ReadObject* mainReadObj[17];
    ReadObject* fillReadObj[17];
    DeltaTimeHook deltaTimeFn;
    EffectHook sendDspSysExFn, setMuteInsPartFn, setDspPrmFn, playDspPrmFn, sendDspBarTriggerFn;
    VarPrmHook sendVarPrmFn;
    InsPrmHook sendInsPrmFn;
    PlayHook wexStyChgTriggerFn, wexSectChgTriggerFn;
    CancelHook cancelPrmLockFn;
    PlayHook sendStyChgFn, playPartAllOnFn;
};

extern PlayObject acc_sPlayObject;

// A main, intro or ending (0-3, 8-15) / a fill (4-7, 16-19).
bool acc_BIsMainIntroEnding(int sect);
bool acc_BIsFill(int sect);

void acc_VInitPlayObject(PlayObject* po);
void acc_VPlayObjChkTiming(PlayObject* po);
std::uint64_t acc_LPlayObjPlaySequence(PlayObject* po);
std::uint64_t acc_LGrooveDeltaTime(PlayObject* po, std::uint64_t ticks);
std::uint64_t acc_LNormalDeltaTime(PlayObject* po, std::uint64_t ticks);
void acc_VPlayObjChgSect(PlayObject* po);
void acc_VPlayObjChgSectFill(PlayObject* po);
void acc_VPlayObjFoundSectEnd(PlayObject* po);
void acc_VPlayObjChgSectSetNextSect(PlayObject* po);
void acc_VPlayObjSendSectChg(PlayObject* po);
std::uint8_t acc_BPlayObjGetNextSect(PlayObject* po);
void acc_VPlayObjChgStyle(PlayObject* po);
void acc_VPlayObjChgMeter(PlayObject* po, std::uint8_t numerator, std::uint8_t exponent);
void acc_VPlayObjChgTempo(PlayObject* po, std::uint64_t bpm);
void acc_VPlayObjSetTime(PlayObject* po, std::uint64_t ticks);
void acc_VPlayObjSetBeatGroove(PlayObject* po, std::uint16_t n);
void acc_VPlayObjSetMeasGroove(PlayObject* po, std::uint16_t n);

// The effect data of a header (its init-setup block), or null.
const std::uint8_t* acc_PEffectDataOf(const StyleHeader* h);
// The measure count of a section (at least 1) and the measure length of a
// header's time signature.
std::uint8_t acc_BSectMeasures(const StyleHeader* h, int sect);
std::uint64_t acc_LMeasLenOf(const StyleHeader* h);

}  // namespace Arrangio::accomp
