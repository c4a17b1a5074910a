// Style spreading: turns a style image that holds ghost references to other
// stored styles (a whole style, a section's sequence or channel table, one
// track's sequence or channel table) into a self-contained image. Each
// referenced style is loaded from the preset table (Providers.h) into
// temporary area 3, the data is copied to the end of the current image
// (SeqCopy.h), every reference becomes an offset or a default, and the end
// step recomputes the section masks. References are followed one level
// deep; a chain of whole-style references two passes deep.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h), like
// the loader that spreads. Not reentrant: a call while one runs returns
// kSpreadBusy and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Arrangio/accomp/load/StyleImage.h"
#include "Arrangio/accomp/spread/GhostPath.h"

namespace Arrangio::accomp {

// Results of acc_SLSpreadStyle.
constexpr int kSpreadDone = 0, kSpreadNoRoom = 1, kSpreadCancelled = 2, kSpreadNoSource = 3, kSpreadBusy = 4;

constexpr std::size_t kISetupKeptSize = 272;
constexpr std::size_t kRevoiceFixSize = 640;
constexpr std::size_t kRevoiceVarSize = 1024;

// The engine globals of spreading (one instance).
struct SpreadState {
    std::uint8_t acc_oSpreadStyleFlg;        // bit 0 while a spreading runs
    std::uint8_t acc_oCanselSpreadStyleFlg;  // 1 asks it to stop
    StyleHeader* acc_psWriteStyle;           // the image being completed
    StyleHeader* acc_psReadStyle;            // the referenced style loaded last
    std::uint32_t acc_lSectSeqGhstErrFlg;    // sections whose sequence became a default
    std::uint8_t acc_tbIniSetUpDataArea[kISetupKeptSize];
    std::uint8_t acc_tbRevoiceFixDataArea[kRevoiceFixSize];
    std::uint8_t acc_tbRevoiceVarDataArea[kRevoiceVarSize];
};
extern SpreadState acc_sSpread;

// The alias information: one entry per header reference field.
struct AliasInfo {
    AliasEntry sStyle;
    AliasEntry stSectSeq[kSectionCount];
    AliasEntry stTrkSeq[kSectionCount][kTrackCount];
    AliasEntry stSectCtab[kSectionCount];
    AliasEntry stTrkCtab[kSectionCount][kTrackCount];
};
extern AliasInfo acc_sGetAliasInfo;

// The image whose header follows the work area's WEX area, spread: one of
// the results above. The end step runs on every result but kSpreadBusy.
int acc_SLSpreadStyle(std::uint8_t* workArea);
// (acc_VInitSpreadStyle, the engine start-up, is declared in PlayControl.h.)
std::uint8_t acc_OGetSpreadStyleMode();
void acc_VStopSpreadStyle();
// Mailbox job: bits 16..23 of the code 0 run the spreading; on success the
// end notice 0x05030000 goes to mailbox 13.
void acc_VSpreadMailJob(std::uint32_t mailCode, std::uint8_t* workArea);

// The referenced style with `fileId` (its style number in bits 1..13) from
// the preset table into `area` (a style work area), not spread itself;
// true once loaded (acc_psReadStyle then points at it). The loader's state
// of the load in progress is kept across it.
bool acc_oLoadStyle(std::uint8_t* area, std::uint16_t fileId);

// The bytes that follow status byte `event[0]` (`available` bytes readable
// from `event`): 0 for an unknown status, a length of more than four bytes,
// more than 255 bytes, or an event running past `available`.
std::uint8_t acc_BGetOneMidiEvtLength(const std::uint8_t* event, std::size_t available);
// Drum-setup events from `source` (no further than `sourceEnd`) to
// `destination` (1024 bytes) up to a 0xFF in status position, then 0xFF:
// the bytes written, or -1 for an unknown status.
std::int64_t acc_LCopyISetVarData(std::uint8_t* destination, const std::uint8_t* source,
                                  const std::uint8_t* sourceEnd);

// Internal steps (AliasInfo.cpp, Resolvers.cpp), on acc_sSpread's styles.
void acc_VGetAliasInfoInStyle();
AliasEntry acc_VGetOneAliasInfo(std::int32_t value, std::uint8_t field);
void acc_VCorrectAliasInfoErr();
void acc_BSetDefltSectSeq(AliasEntry& entry, int s);
int acc_BSetDefltTrkCtab(AliasEntry& entry, int s, int t);
int acc_BWriteTrkSeqEmptyData(int s, int t);
std::uint8_t acc_BGetDefSectNewNum(int s);
std::uint8_t acc_BGetHeadDefSectNum(int s);
void acc_VSetHeadDefSectNum(int s);
void acc_VSetHeadDefSectPri(int s, std::uint8_t priority);
void acc_VChgSectNumFromSectOrder(std::uint16_t fileId);
// Section numbers whose field in `field` is non-zero, ascending by its low
// 20 bits, then 255.
void acc_VSetSectNumFromOrder(const std::int32_t (&field)[kSectionCount], std::uint8_t order[kSectionCount]);
void acc_VQsortSectNum(std::uint8_t* index, const std::uint32_t* key, int low, int high);

int acc_BSpreadAliasTrkSeq(int s, int t);
int acc_BSpreadAliasTrkCtab(int s, int t);
int acc_BSpreadOneSectSameCtab(int s);
int acc_BCopySectSeq(int s);

// Whether a cancel is pending.
bool acc_OSpreadCancelled();
// W's data end, and whether `n` more bytes fit the image.
std::uint8_t* acc_PSpreadDataEnd();
bool acc_OSpreadFits(std::size_t n);

}  // namespace Arrangio::accomp
