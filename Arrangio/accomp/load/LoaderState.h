// The style loader's globals and the helpers its chunk handlers share: the
// input cursor, the collection buffer, the output cursor with its capacity
// check, and the reader state of the track handler. Internal to the loader's
// files.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <array>
#include <cstdint>

#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

constexpr std::int64_t kCollectSize = 1024;

// Parts: the handler that consumes the next input bytes.
enum LoadPart : std::uint8_t {
    kPartChunkCheck = 0, kPartMThd = 1, kPartFirstTrack = 2, kPartSourceTrack = 3, kPartCasm = 4,
    kPartCseg = 5, kPartSdec = 6, kPartCtab = 7, kPartCntt = 8, kPartMHhd = 9, kPartMHtr = 10,
    kPartGhst = 11, kPartRsec = 12, kPartRtrk = 13, kPartRvce = 14, kPartTdec = 15, kPartWEXc = 16,
    kPartFNRc = 17, kPartCtb2 = 18, kPartSkip = 255,
};

// Open container kinds (acc_bKinouNum).
enum ContainerKind : std::uint8_t { kNoContainer = 0, kRsec = 1, kRtrk = 2, kRvce = 3, kWEXc = 4 };

// Load state.
extern std::uint8_t acc_bLoadStylePart, acc_bLoadStyleFlag, acc_bLoadErrFlg;
extern std::uint8_t acc_bLoadChunkStep;  // a chunk handler's own progress
extern const std::uint8_t* acc_pbLoadDiskBuf;
extern const std::uint8_t* acc_pbLoadDiskBufEnd;
extern std::uint8_t* acc_pbLoadWorkTop;
extern const char* acc_pLoadCurrentPath;  // the folder relative pad paths start from (may be null)
extern StyleHeader* acc_psLoadStyleHeader;
extern std::uint8_t* acc_pbLoadStyleBuf;
extern std::int64_t acc_lStyleBufRem, acc_lLoadStyleTotalSize;
extern std::uint8_t acc_bLoadStyleWk[kCollectSize];
extern std::int64_t acc_lLoadDataCount, acc_lLoadDataSize;
extern std::int64_t acc_lSkipCount;  // bytes still to consume unread
extern std::uint8_t acc_bKinouNum;
extern std::int64_t acc_lKinouLenCnt;
extern std::uint8_t acc_bLoadGmOnFlag, acc_bCnttCopy;
extern std::uint8_t* acc_lISetupAddress;
extern std::uint8_t acc_bKinouEnd;  // 1 once the open container's last byte was read

// The open container's section list: an Rsec's names, an Rtrk's sections
// with their track bytes (low nibble the track defined, high nibble the
// container channel that provides it). The list ends at the first entry
// whose section is 255.
struct ChgSectEntry {
    std::uint8_t section;
    std::uint8_t tracks[16];
    std::uint8_t count;
};
extern ChgSectEntry acc_SChgSectData[kSectionCount];
extern std::uint8_t acc_bChgSeqCnt;   // next entry to get a sequence (WEXc: the slot)
extern std::uint8_t acc_bChgCtabCnt;  // next entry to get a channel table
extern std::uint8_t acc_bGetChgSect;  // 255 once the list was read

// SMF and track reader state.
extern std::uint16_t acc_hStyleFormat, acc_hStyleNtrks, acc_hStyleDivision;
extern std::uint8_t acc_bLoadEvent, acc_bLoadStyleRdStatus, acc_bLoadStyleWrStatus;
extern std::uint64_t acc_lDeltaTime, acc_lDeltaTimeOld, acc_lDeltaTimeSum, acc_lDeltaTimeRem;
extern std::int64_t acc_lLenDataSize;
extern std::uint8_t acc_bLenDataCnt;
extern std::uint8_t acc_bLoadStyleSection;
extern std::int64_t acc_lSeqDataCnt;
extern std::uint8_t acc_btNtOnBuf[16][128];
extern std::uint64_t acc_lMeasureTime;
extern std::uint8_t acc_bBankMsb[16], acc_bBankLsb[16];

// Channel-table state.
extern std::uint8_t acc_sLoadStyleCtb2Wk[16][kCtabRecordSize];
extern std::int64_t acc_lCsegLength, acc_lSdecLength, acc_lChunkLength;
extern std::uint32_t acc_lSectionFlg;

// Helpers.
// Raises a status: keeps it in acc_bLoadErrFlg and returns it.
std::uint8_t raise(std::uint8_t status);
// Ends the current chunk: back to the chunk checker.
std::uint8_t chunkDone();
// The next input byte, counted for an open container; false at the block end.
bool nextByte(std::uint8_t& b);
// Collects input into acc_bLoadStyleWk until `wanted` bytes are there; false
// when the block ends first (what was collected stays for the next block).
bool collect(std::int64_t wanted);
// Consumes acc_lSkipCount input bytes; false when the block ends first.
bool skip();
std::uint32_t be32(const std::uint8_t* p);
std::int32_t offsetOf(const void* p);  // from the header
// Checks the capacity for n bytes; false (and status 32, capacity 0) when short.
bool reserve(std::int64_t n);
// Writes n bytes at the output cursor; the caller reserved them.
void put(const void* bytes, std::int64_t n);
void putByte(std::uint8_t b);

// Handlers (each returns a load status byte).
std::uint8_t acc_BStyleChunkCheck();
std::uint8_t acc_BLoadStyleHeaderChunk();
std::uint8_t acc_BLoadStyleTrackChunk();
std::uint8_t acc_BLoadStyleCasmChunk();
std::uint8_t acc_BLoadStyleCsegChunk();
std::uint8_t acc_BLoadStyleSdecChunk();
std::uint8_t acc_BLoadStyleCtabChunk();
std::uint8_t acc_BLoadStyleCnttChunk();
std::uint8_t acc_BLoadStyleCtb2Chunk();
std::uint8_t acc_BLoadStyleNoUseChunk();
std::uint8_t acc_BLoadStyleGhostChunk();
std::uint8_t acc_BLoadStyleRsecChunk();
std::uint8_t acc_BLoadStyleRtrkChunk();
std::uint8_t acc_BLoadStyleRvceChunk();
std::uint8_t acc_BLoadStyleTdecChunk();
std::uint8_t acc_BLoadStyleWEXChunk();
std::uint8_t acc_BLoadStyleMFPChunk();

// Track and section writers.
std::uint8_t acc_BSectMarkerCheck(const std::uint8_t* text, std::int64_t length);
// The section name (0..19) that `text` starts with, and its length; -1 none.
int sectionNameAt(const std::uint8_t* text, std::int64_t length, std::int64_t& nameLength);
std::uint8_t acc_VSetSectionSeqAdr(std::uint8_t section);
std::uint8_t acc_VWriteEndOfTrack();
std::uint8_t acc_VWriteStyleNewDeltaTime(std::uint64_t ticks);
std::uint8_t acc_VWriteSourceEvent(std::uint8_t status, const std::uint8_t* bytes, std::int64_t n);
void acc_VWriteDefaultSect(std::uint8_t section);
void acc_VWriteSectFrontName(const std::uint8_t* text, std::int64_t length);
void clearDeltaTimeState();
void acc_VChkAliasFlg(std::uint8_t section, std::uint8_t track, std::uint8_t kind);
// The default of a section's group and its priority (null for cross fills).
std::uint8_t* groupDefault(std::uint8_t section, std::uint8_t*& priority);
void acc_VChkDefSect(std::uint8_t section);

// Containers (ExtensionChunks.cpp).
void acc_VClearChgSectData();
// The container's last byte was read: completes it (status 0) or raises.
std::uint8_t acc_VEndContainer();
// The entry the next sequence goes to, or null when the list has none left.
ChgSectEntry* nextSeqEntry();
ChgSectEntry* nextCtabEntry();
void acc_VRsecSectionCheck(const std::uint8_t* text, std::int64_t length);
void acc_VTdecSectionCheck(const std::uint8_t* text, std::int64_t length);
std::uint8_t acc_VLoadCtabDataCnvRsec();
std::uint8_t acc_VLoadCtabDataCnvRtrk();
// Rtrk track sequences (TrackLoader.cpp).
std::uint8_t acc_VSetRtrkSectionSeqAdr(ChgSectEntry& entry);
std::uint8_t acc_VWriteRtrkEndOfTrack();

// Revoice and WEX data (RevoiceWex.cpp); each returns 0 when the event is
// finished, 1 when the track ended, otherwise a raised status.
std::uint8_t acc_BLoadRvceData(const std::uint8_t* event, std::int64_t n);
std::uint8_t acc_BLoadWEXData(const std::uint8_t* event, std::int64_t n);
// A WEX track opens the next slot.
void acc_VOpenWexSlot();

// Init setup.
std::uint8_t acc_VWriteISetupInit();
// 0 the event is finished, 1 the track ended, otherwise a raised status.
std::uint8_t acc_BLoadISetupData(const std::uint8_t* event, std::int64_t n);
std::uint8_t acc_VWriteISetupEnd();
void resetBankSelect();
// Channel messages into a 40-byte part record (bank select into the buffers,
// RPN/NRPN memory in the record, drum-setup NRPNs appended at the cursor with
// `dsetup` set to the first when 0).
std::uint8_t acc_VWriteTrkData(std::uint8_t* record, std::uint8_t status, std::uint8_t d1, std::uint8_t d2,
                               std::int32_t& dsetup);
// A QV parameter change (body after F0, without F7) into the init-setup or
// revoice target; effect changes OR their kind into *effectFlags when given.
struct SetupTarget {
    std::uint8_t* effects;   // first effect area and the two blocks (272 bytes), or null
    std::uint8_t* records;   // 16 part records, channel 16 first
    std::int32_t* dsetup;    // offset of the first drum-setup event
    std::uint8_t* effectFlags;
};
std::uint8_t acc_VWriteQvParameter(const std::uint8_t* body, std::int64_t n, const SetupTarget& target);

// Channel tables.
std::uint8_t acc_VLoadCsegLengthCheck(std::int64_t n);
std::uint8_t acc_VWriteCtabData(std::uint8_t* record, std::int64_t n);
extern const std::array<std::array<std::uint8_t, kCtabRecordSize>, 16> acc_ctb2Default;

}  // namespace Arrangio::accomp
