// The saver's globals and the output movers its stages share. Internal to
// the save room.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/save/Saver.h"

namespace Arrangio::accomp {

constexpr std::int64_t kStyleWkSize = 2048;
constexpr int kMaxSizeRecords = 7;
constexpr int kSectionStream = 16;  // the section sequence among the 17 streams

// Stage results.
constexpr std::uint8_t kStageNext = 0, kStageComplete = 1, kStageFull = 2, kStageFailed = 3;

// Bytes one revoice parameter costs in a saved file, by record byte 0..31.
extern const std::uint8_t acc_btCtrlRvceDataCnt[32];

// One of the 17 streams a section merges, with its next event parsed.
struct SaveStream {
    const std::uint8_t* next;  // the delta after the parsed event
    const std::uint8_t* end;   // the block's end
    std::uint64_t time;        // the parsed event's time (engine ticks)
    std::uint8_t status;       // the parsed event's status (running status kept)
    std::uint8_t type;         // a meta event's type
    const std::uint8_t* data;  // bytes after the status (SysEx, meta: after their length)
    std::uint32_t length;
    bool open;
};

struct SaverState {
    std::uint8_t acc_bStylePart, acc_bStyleFlag;
    std::uint8_t acc_bStyleWk[kStyleWkSize];
    std::int64_t acc_lStyleWkSize;
    // The pending item: up to two pieces (the second one points into the
    // image for an event too long for the work buffer).
    const std::uint8_t* acc_pbStyleBuf;
    std::int64_t acc_lDataCount, acc_lDataSize;
    const std::uint8_t* tailBuf;
    std::int64_t tailSize;
    std::uint8_t* acc_pbDiskBuf;
    std::uint8_t* acc_pbDiskBufEnd;
    std::uint8_t* diskBufTop;    // the buffer of this call
    std::int64_t diskBufTopAt;   // its file offset
    std::int64_t acc_lStyleTotalSize, acc_lStyleChunkSize;
    std::uint8_t acc_bStyleSizeCount;
    std::int64_t acc_lStyleDataAddress[kMaxSizeRecords], acc_lStyleDataSize[kMaxSizeRecords];
    bool recordsOverflowed;
    StyleHeader* acc_psStyleHeader;
    std::uint8_t* acc_lCusStyleAreaTop;
    std::uint8_t acc_bFileName[32];
    const char* acc_pSaveCurrentPath;
    // Chunk starts (file offsets of their length fields).
    std::int64_t trackLengthAt, casmLengthAt;
    // Init setup. The drum parts (8, 9) the revoice data re-programs, and
    // the tracks that play them in any section: their drum setup comes from
    // the revoice list, the init-setup list's events for them are left out.
    std::uint8_t acc_bCntFlg;
    const std::uint8_t* acc_pbStyleReadPtr;
    std::uint16_t acc_hDrumPartOnOff, acc_hDrumTrkOnOff;
    // Sections.
    std::uint32_t acc_lStyleWrSectFlg;
    std::uint8_t acc_bStyleSection;
    std::uint8_t sectionStep;
    SaveStream streams[17];
    std::uint64_t acc_lWriteSeqDeltaTime, acc_lLengthDeltaTime;
    std::uint8_t acc_bSeqNtOnBuf[16][128];
    std::uint8_t rpnMsb[16], rpnLsb[16], nrpnMsb[16], nrpnLsb[16];
    std::uint8_t selectedKind[16];  // 0 none, 1 RPN, 2 NRPN
    std::uint64_t acc_lRvceDataFlg[16];
    std::uint16_t acc_hPartOnOff;   // tracks muted by the revoice data
    int revoiceCursor;
    std::uint8_t endChannel;
    // One-touch settings: the setting being written (acc_bCntFlg is the
    // block within it) and the chunk starts.
    std::uint8_t acc_bWEXSwCount;
    bool wexOpen;
    std::int64_t wexLengthAt, wexTrackLengthAt;
    // Channel tables.
    std::uint32_t ctabLeft;
    bool casmOpen;
    // The pattern save: the caller's section order (map numbers) and setup
    // events.
    bool pattern, withName;
    std::uint8_t order[20];
    const std::uint8_t* setupData;
    std::int64_t setupLength, setupDone;
    std::uint8_t setupRunning;
};
extern SaverState acc_sSaver;

std::uint16_t& saverDivision();

// Work-buffer assembly.
void wkClear();
bool wkPut(const std::uint8_t* bytes, std::int64_t n);
bool wkByte(std::uint8_t b);
bool wkQuantity(std::uint32_t value);
bool wkBe32(std::uint32_t value);
// Moves the work buffer (and an optional tail) as the pending item: kStageNext
// when all of it is out, kStageFull when the buffer filled first.
std::uint8_t acc_BSaveStyleWriteDisk(const std::uint8_t* tail = nullptr, std::int64_t tailSize = 0);
// Finishes the pending item.
std::uint8_t flushPending();
// Records a chunk length (file offset of its length field) and writes it in
// place when that field is still in this call's buffer; false past 7.
bool recordLength(std::int64_t lengthAt, std::int64_t length);

// Events at delta 0 with their status byte: a channel message (two data
// bytes, or one), and an RPN or NRPN group (both selections, then the data
// entry).
void wkChannelEvent(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, bool twoBytes = true);
void wkSelectionGroup(std::uint8_t channel, bool rpn, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);

// Ticks of the file for engine ticks.
std::uint64_t toFileTicks(std::uint64_t engineTicks);

// Part-record events (SaveSetup.cpp): the events of one record on channel
// `channel`; `revoice` leaves out unset (0xFF) bytes and writes the QV
// parameters apart (revoiceQv), otherwise bytes holding their default.
bool writeRecordEvents(const std::uint8_t* record, std::uint8_t channel, bool revoice, std::uint64_t* written);
bool writeRecordQv(const std::uint8_t* record, std::uint8_t part, bool revoice);

// Stages.
std::uint8_t acc_BSaveStyleHeader();
std::uint8_t acc_BSaveStyleIsetup();
std::uint8_t acc_BSaveSetupData();
// The delta before the first section marker, and the move to the sections.
std::uint8_t acc_BSaveSetupEnd();
std::uint8_t acc_BSaveStyleSection();
std::uint8_t acc_BSaveStyleCtab();
std::uint8_t acc_BSaveStyleWEX();
std::uint8_t acc_BSaveStyleMFP();

// The set of tracks the current section's channel tables assign to a part.
std::uint16_t acc_HChgRvcePartToTrk(std::uint8_t part);
std::uint16_t acc_HChgRvcePartToTrkInSect(std::uint8_t part, std::uint8_t section);
// The same joined over every section of the style.
std::uint16_t acc_HChgRvcePartToTrkAllSect(std::uint8_t part);

}  // namespace Arrangio::accomp
