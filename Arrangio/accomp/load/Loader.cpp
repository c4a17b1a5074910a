// The loader's frame: its globals, the file-data path, the state machine over
// one block, the chunk checker and the normal end of a load.
#include <cstring>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/spread/Spread.h"

namespace Arrangio::accomp {

// Runs the load: acc_SLLoadChgStyle keeps calling the handler named by acc_bLoadStylePart until
// the status leaves kLoadRunning. A handler pulls input through collect, skip or nextByte, writes
// through reserve and put, and hands back to the chunk checker with chunkDone. All progress sits
// in these globals, so a handler cut off by the end of a block resumes where it stopped.
// acc_VStyleLoadInit must reset them before the first block; after the last one
// acc_VStyleLoadNormalEnd accepts or refuses the result, and aliases may then be expanded.
std::uint8_t acc_bLoadOkNg = 0;
std::int16_t acc_shLoadStyleNum = -1;
void* acc_psWexLoadWork = nullptr;
std::uint8_t acc_bDVNVer = 255;

std::uint8_t acc_bLoadStylePart = 0, acc_bLoadStyleFlag = 0, acc_bLoadErrFlg = 0;
std::uint8_t acc_bLoadChunkStep = 0;
const std::uint8_t* acc_pbLoadDiskBuf = nullptr;
const std::uint8_t* acc_pbLoadDiskBufEnd = nullptr;
std::uint8_t* acc_pbLoadWorkTop = nullptr;
const char* acc_pLoadCurrentPath = nullptr;
StyleHeader* acc_psLoadStyleHeader = nullptr;
std::uint8_t* acc_pbLoadStyleBuf = nullptr;
std::int64_t acc_lStyleBufRem = 0, acc_lLoadStyleTotalSize = 0;
// Shared by the handlers; acc_lLoadDataCount says how many of its bytes are filled.
std::uint8_t acc_bLoadStyleWk[kCollectSize];
std::int64_t acc_lLoadDataCount = 0, acc_lLoadDataSize = 0;
std::int64_t acc_lSkipCount = 0;
std::uint8_t acc_bKinouNum = 0;
std::int64_t acc_lKinouLenCnt = 0;
std::uint8_t acc_bLoadGmOnFlag = 0, acc_bCnttCopy = 0;
std::uint8_t* acc_lISetupAddress = nullptr;
std::uint8_t acc_bKinouEnd = 0;

namespace {

struct ChunkId {
    char id[5];
    std::uint8_t part;
};

// ChunkIndex holds positions in this table, so inserting or moving a row means changing those
// numbers too.
constexpr ChunkId acc_btChunkCheck[17] = {
    {"MThd", kPartMThd}, {"MTrk", kPartFirstTrack}, {"CASM", kPartCasm}, {"CSEG", kPartCseg},
    {"Sdec", kPartSdec}, {"Ctab", kPartCtab}, {"Cntt", kPartCntt}, {"MHhd", kPartMHhd},
    {"MHtr", kPartMHtr}, {"Ghst", kPartGhst}, {"Rsec", kPartRsec}, {"Rtrk", kPartRtrk},
    {"Rvce", kPartRvce}, {"Tdec", kPartTdec}, {"WEXc", kPartWEXc}, {"FNRc", kPartFNRc},
    {"Ctb2", kPartCtb2},
};
enum ChunkIndex { kIdMThd = 0, kIdMTrk = 1, kIdGhst = 9, kIdTdec = 13 };

// Parts accepted in both Rsec and Rtrk containers; the checker lets Tdec through for Rtrk on its
// own.
bool allowedInRsec(std::uint8_t part) {
    switch (part) {
        case kPartFirstTrack: case kPartCasm: case kPartCseg: case kPartSdec: case kPartCtab:
        case kPartCntt: case kPartGhst: case kPartCtb2: return true;
        default: return false;
    }
}

std::uint8_t callPart() {
    // The default covers kPartChunkCheck, so between chunks the next four bytes are read as an ID.
    switch (acc_bLoadStylePart) {
        case kPartMThd: return acc_BLoadStyleHeaderChunk();
        case kPartFirstTrack: case kPartSourceTrack: return acc_BLoadStyleTrackChunk();
        case kPartCasm: return acc_BLoadStyleCasmChunk();
        case kPartCseg: return acc_BLoadStyleCsegChunk();
        case kPartSdec: return acc_BLoadStyleSdecChunk();
        case kPartCtab: return acc_BLoadStyleCtabChunk();
        case kPartCntt: return acc_BLoadStyleCnttChunk();
        case kPartMHhd: case kPartMHtr: case kPartSkip: return acc_BLoadStyleNoUseChunk();
        case kPartGhst: return acc_BLoadStyleGhostChunk();
        case kPartRsec: return acc_BLoadStyleRsecChunk();
        case kPartRtrk: return acc_BLoadStyleRtrkChunk();
        case kPartRvce: return acc_BLoadStyleRvceChunk();
        case kPartTdec: return acc_BLoadStyleTdecChunk();
        case kPartWEXc: return acc_BLoadStyleWEXChunk();
        case kPartFNRc: return acc_BLoadStyleMFPChunk();
        case kPartCtb2: return acc_BLoadStyleCtb2Chunk();
        default: return acc_BStyleChunkCheck();
    }
}

// The checksum word: the complement of the 32-bit sum of the data area's
// bytes. Nothing compares it; it lets a stored image be checked.
std::uint32_t dataChecksum(const StyleHeader* h) {
    // Starts behind the header, so storing the sum in the header does not change it. lTotalSize
    // must be current before the call.
    const auto* p = reinterpret_cast<const std::uint8_t*>(h);
    std::uint32_t sum = 0;
    const std::int64_t total = h->lTotalSize;
    for (std::int64_t i = static_cast<std::int64_t>(kHeaderSize); i < total && i < std::int64_t(kImageCapacity); ++i)
        sum += p[i];
    return ~sum;
}

// After the last block ended with status 16.
void acc_VStyleLoadNormalEnd() {
    StyleHeader* h = acc_psLoadStyleHeader;
    const bool written = acc_lLoadStyleTotalSize > 0;
    // The input must end exactly between chunks. One to three stray bytes after the last chunk
    // leave acc_lLoadDataCount above 0 and fail the load.
    const bool closed = acc_bLoadStylePart == kPartChunkCheck && acc_lLoadDataCount == 0;
    // A CSEG still open would leave the sections its Sdec named pointing past
    // the data: refused.
    // So would a container cut short: its sections are neither completed
    // nor removed.
    const bool csegClosed = acc_lCsegLength == 0 && acc_bKinouNum == kNoContainer;
    // A style needs either a version marker or, if it has none, alias bits in the header.
    const bool versioned = acc_bLoadOkNg == 127 || (written && h->lAliasFlg != 0);
    if (!written || !closed || !csegClosed || !versioned) {
        acc_bLoadErrFlg = kLoadFormatError;
        acc_bLoadStyleFlag = kLoadFormatError;
        return;
    }
    // Set before the checksum, which uses it as its upper bound.
    h->lTotalSize = static_cast<std::int32_t>(acc_lLoadStyleTotalSize);
    if (acc_lISetupAddress) h->lISetupOfs = offsetOf(acc_lISetupAddress);
    h->lCheckSum = dataChecksum(h);
}

}  // namespace

std::uint8_t raise(std::uint8_t status) {
    acc_bLoadErrFlg = status;
    return status;
}

// Clearing the count matters because collect continues from it: with a stale count of 4 the
// checker would take old bytes for the next ID.
std::uint8_t chunkDone() {
    acc_bLoadStylePart = kPartChunkCheck;
    acc_bLoadChunkStep = 0;
    acc_lLoadDataCount = 0;
    acc_lLoadDataSize = 0;
    return kLoadRunning;
}

// A container's last byte stops the input until the container is ended, so
// no handler reads past it.
bool nextByte(std::uint8_t& b) {
    // A handler sees a container's end as the end of the input; the loop in acc_SLLoadChgStyle
    // tells the two apart by acc_bKinouEnd.
    if (acc_bKinouEnd || acc_pbLoadDiskBuf >= acc_pbLoadDiskBufEnd) return false;
    b = *acc_pbLoadDiskBuf++;
    // The last byte is still delivered, and the flag blocks the call after it. A count already at
    // 0 is not taken below it.
    if (acc_bKinouNum != kNoContainer && acc_lKinouLenCnt > 0 && --acc_lKinouLenCnt == 0) acc_bKinouEnd = 1;
    return true;
}

// `wanted` is the total in the buffer, not an addition. If a block ends after 3 of 4 bytes, the
// next call reads just the missing one. A handler must clear acc_lLoadDataCount before it collects
// a new item.
bool collect(std::int64_t wanted) {
    if (wanted > kCollectSize) wanted = kCollectSize;  // callers bound their lengths first
    acc_lLoadDataSize = wanted;
    std::uint8_t b;
    while (acc_lLoadDataCount < wanted) {
        if (!nextByte(b)) return false;
        acc_bLoadStyleWk[acc_lLoadDataCount++] = b;
    }
    return true;
}

// A count of 0 succeeds without touching the input.
bool skip() {
    std::uint8_t b;
    while (acc_lSkipCount > 0 && nextByte(b)) --acc_lSkipCount;
    return acc_lSkipCount == 0;
}

std::uint32_t be32(const std::uint8_t* p) {
    // Widening to unsigned first keeps a top byte of 0x80 or more from shifting into a sign bit.
    // 00 00 01 00 gives 256.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Offsets count from the header, so they stay valid when the image is moved to another address.
std::int32_t offsetOf(const void* p) {
    return static_cast<std::int32_t>(static_cast<const std::uint8_t*>(p) -
                                     reinterpret_cast<const std::uint8_t*>(acc_psLoadStyleHeader));
}

bool reserve(std::int64_t n) {
    if (n > acc_lStyleBufRem) {
        // Dropping the rest to 0 makes later requests fail as well, so a smaller item cannot slip
        // in behind the one that did not fit.
        acc_lStyleBufRem = 0;
        raise(kLoadFull);
        return false;
    }
    return true;
}

// Moves the cursor, the remaining room and the total together; writing at the cursor in another
// way would make them disagree.
void put(const void* bytes, std::int64_t n) {
    std::memcpy(acc_pbLoadStyleBuf, bytes, static_cast<std::size_t>(n));
    acc_pbLoadStyleBuf += n;
    acc_lStyleBufRem -= n;
    acc_lLoadStyleTotalSize += n;
}

void putByte(std::uint8_t b) { put(&b, 1); }

// Resets what callers can see between loads; the state of a single load is set by
// acc_VStyleLoadInit.
void acc_VLoadInitModule() {
    acc_bLoadOkNg = 0;
    acc_shLoadStyleNum = -1;
    acc_psWexLoadWork = nullptr;
}

void acc_VStyleLoadInit(StyleLoadInfo* info) {
    acc_pbLoadWorkTop = info->workArea;
    acc_pLoadCurrentPath = info->currentPath;
    // Drops bit 0 and the top two bits: a pathId of 7 gives style number 3.
    acc_shLoadStyleNum = static_cast<std::int16_t>((info->pathId >> 1) & 0x1FFF);
    // The work area holds the WEX area, then the header, then the data the cursor starts at.
    acc_psLoadStyleHeader = reinterpret_cast<StyleHeader*>(acc_pbLoadWorkTop + kWexAreaSize);
    acc_pbLoadStyleBuf = acc_pbLoadWorkTop + kWexAreaSize + kHeaderSize;
    acc_lStyleBufRem = static_cast<std::int64_t>(kImageCapacity);
    acc_bLoadStyleFlag = acc_bLoadErrFlg = 0;
    acc_bLoadStylePart = kPartChunkCheck;
    acc_bLoadChunkStep = 0;
    acc_bLoadOkNg = 0;
    acc_lLoadDataCount = acc_lLoadDataSize = acc_lSkipCount = 0;
    acc_hStyleFormat = acc_hStyleNtrks = acc_hStyleDivision = 0;
    acc_bLoadGmOnFlag = 0;
    acc_lLoadStyleTotalSize = 0;
    acc_lLenDataSize = 0;
    acc_bLenDataCnt = 0;
    acc_bCnttCopy = 0;
    acc_bKinouNum = kNoContainer;
    acc_lKinouLenCnt = 0;
    acc_bKinouEnd = 0;
    acc_VClearChgSectData();
    acc_lSectionFlg = 0;
    acc_lCsegLength = acc_lSdecLength = acc_lChunkLength = 0;
    // Null means no init setup block yet. Events that need the block are then ignored, and the
    // normal end leaves lISetupOfs alone.
    acc_lISetupAddress = nullptr;
    acc_bLoadStyleSection = 255;
    acc_bDVNVer = 255;
    acc_lMeasureTime = 0;
    acc_bLoadEvent = 0;
    clearDeltaTimeState();
    // 255 stands for no running status, on the reading and the writing side.
    acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
    std::memset(acc_sLoadStyleCtb2Wk, 0, sizeof acc_sLoadStyleCtb2Wk);
    std::memset(acc_btNtOnBuf, 0, sizeof acc_btNtOnBuf);
    // A load starts from cleared one-touch settings: a style without WEXc
    // never inherits the settings of the style loaded before it.
    std::memset(acc_pbLoadWorkTop, 0, kWexAreaSize);
    bLoadWexDat_CH = 0;
    rst_HStartLoad_Inz_WEX();
}

std::int64_t acc_SLLoadIniStyleFromFD(StyleLoadRequest* request) {
    // Nothing has been changed when this fails, so the state of an earlier load remains.
    if (!request || !request->info || !request->info->workArea) return -2;
    acc_VStyleLoadInit(request->info);
    apm_LSendMsg4(19, 0x05010000);  // load start
    return 0;
}

std::int64_t acc_SLLoadStyleFromFD(StyleLoadRequest* request) {
    const std::int64_t r = acc_SLLoadChgStyle(request);
    // A null request has already given -2 here, so moreData is read from a real one. Spreading has
    // to wait for the last block, when the image is complete.
    if (r != 0 || request->moreData) return r;
    // Ghost references set alias bits: expanded on request. A spreading
    // that ran out of room fails the load; one that stopped for another
    // reason leaves what it could not resolve reading as absent.
    StyleHeader* h = acc_psLoadStyleHeader;
    if (!h || !request->info || h->lAliasFlg == 0 || request->info->spreadRequest != 127) return 0;
    const int spread = acc_SLSpreadStyle(acc_pbLoadWorkTop);
    // Spreading can change the size and the data, so the running total and the checksum are
    // brought up to date, even when it ran out of room.
    acc_lLoadStyleTotalSize = h->lTotalSize;
    h->lCheckSum = dataChecksum(h);
    return spread == kSpreadNoRoom ? -1 : 0;
}

// Only the style number is dropped; the image stays in the work area and the getters still answer
// for it.
std::int64_t acc_SLLoadEndStyleFromFD() {
    acc_shLoadStyleNum = -1;
    return 0;
}

std::int64_t acc_SLLoadChgStyle(StyleLoadRequest* request) {
    if (!request || !acc_psLoadStyleHeader) return -2;
    // Null data or a length below 1 counts as an empty block. With moreData clear, such a block
    // simply ends the load.
    const std::int64_t length = request->data && request->length > 0 ? request->length : 0;
    acc_pbLoadDiskBuf = request->data;
    acc_pbLoadDiskBufEnd = request->data + length;
    while (acc_bLoadStyleFlag == kLoadRunning) {
        acc_bLoadStyleFlag = callPart();
        // A handler stopped by the end of its container reports the end of the input although the
        // block may go on. The status from acc_VEndContainer replaces that report; errors are left
        // standing.
        if (acc_bKinouEnd && (acc_bLoadStyleFlag == kLoadRunning || acc_bLoadStyleFlag == kLoadInputEnd)) {
            acc_bKinouEnd = 0;
            acc_bLoadStyleFlag = acc_VEndContainer();
        }
    }
    if (acc_bDVNVer == 0 && acc_bCnttCopy == 127) acc_bDVNVer = 1;
    // The end of a middle block is not the end of the load: going back to running lets the next
    // call continue with the same part, step and counts. Errors are not cleared, so later calls
    // return them again without reading.
    if (request->moreData && acc_bLoadStyleFlag == kLoadInputEnd) {
        acc_bLoadStyleFlag = kLoadRunning;
        return 0;
    }
    // Comes before the error tests because the normal end can itself turn the status into a format
    // error.
    if (acc_bLoadStyleFlag == kLoadInputEnd) acc_VStyleLoadNormalEnd();
    if (acc_bLoadStyleFlag == kLoadFormatError) return -2;
    if (acc_bLoadStyleFlag == kLoadFull) return -1;
    return 0;
}

std::uint8_t acc_BStyleChunkCheck() {
    if (!collect(4)) return kLoadInputEnd;
    // The handler chosen below starts its own collection at byte 0.
    acc_lLoadDataCount = acc_lLoadDataSize = 0;
    int index = -1;
    for (int i = 0; i < 17; ++i)
        if (std::memcmp(acc_bLoadStyleWk, acc_btChunkCheck[i].id, 4) == 0) index = i;
    acc_bLoadChunkStep = 0;
    // Decided before the order checks, so an unknown chunk is skipped wherever it stands, even
    // ahead of MThd or inside a container.
    if (index < 0) {
        acc_bLoadStylePart = kPartSkip;
        return kLoadRunning;
    }
    const bool nothingWritten = acc_lLoadStyleTotalSize == 0;
    std::uint8_t part = acc_btChunkCheck[index].part;
    // A second MThd would rewrite the header under data already written.
    if (index == kIdMThd && !nothingWritten) return raise(kLoadFormatError);
    if (index == kIdMTrk && nothingWritten) return raise(kLoadFormatError);
    // Apart from MThd, MTrk and Ghst, a known chunk needs written data and either
    // acc_bLoadGmOnFlag at 127 or an alias bit.
    if (index != kIdMThd && index != kIdMTrk && index != kIdGhst &&
        (nothingWritten || (acc_bLoadGmOnFlag != 127 && acc_psLoadStyleHeader->lAliasFlg == 0)))
        return raise(kLoadFormatError);
    // The container rules come before the CSEG rules, so a misplaced chunk in a container fails
    // the load instead of being skipped.
    if ((acc_bKinouNum == kRvce || acc_bKinouNum == kWEXc) && index != kIdMTrk) return raise(kLoadFormatError);
    if (acc_bKinouNum == kRtrk && !allowedInRsec(part) && index != kIdTdec) return raise(kLoadFormatError);
    if (acc_bKinouNum == kRsec && !allowedInRsec(part)) return raise(kLoadFormatError);
    if (acc_bKinouNum == kNoContainer && index == kIdTdec) return raise(kLoadFormatError);
    if (index == kIdMTrk && acc_bLoadGmOnFlag == 127 && acc_hStyleFormat == 2) part = kPartSourceTrack;
    // An open CSEG takes just these four parts, and other chunks in it are passed over by their
    // length. With no CSEG open, Ctab, Cntt and Ctb2 are passed over instead.
    if (acc_lCsegLength != 0) {
        if (part != kPartSdec && part != kPartCtab && part != kPartCntt && part != kPartCtb2) part = kPartSkip;
    } else if (part == kPartCtab || part == kPartCntt || part == kPartCtb2) {
        part = kPartSkip;
    }
    acc_bLoadStylePart = part;
    return kLoadRunning;
}

// MHhd, MHtr, IDs not in the table and chunks refused inside a CSEG: skipped
// by their length (and counted for the CSEG they stand in).
std::uint8_t acc_BLoadStyleNoUseChunk() {
    // Step 1 remembers that the length was read, so a chunk split between blocks goes on skipping
    // and does not take body bytes for a length.
    if (acc_bLoadChunkStep == 0) {
        if (!collect(4)) return kLoadInputEnd;
        // The 8 bytes of ID and length belong to the size an enclosing CSEG counts: a length of 20
        // skips 20 bytes but charges 28.
        acc_lChunkLength = static_cast<std::int64_t>(be32(acc_bLoadStyleWk)) + 8;
        acc_lSkipCount = acc_lChunkLength - 8;
        acc_bLoadChunkStep = 1;
    }
    if (!skip()) return kLoadInputEnd;
    if (acc_lCsegLength != 0) {
        const std::uint8_t r = acc_VLoadCsegLengthCheck(acc_lChunkLength);
        if (r) return r;
    }
    return chunkDone();
}

std::uint8_t* acc_LGetLoadDataTopAdr() { return acc_pbLoadWorkTop; }

std::int64_t acc_LGetLoadDataSize() {
    // The WEX area lies in front of the header and is not part of lTotalSize. The result is 0
    // until a load has been started.
    return acc_psLoadStyleHeader ? acc_psLoadStyleHeader->lTotalSize + std::int64_t(kWexAreaSize) : 0;
}

// Summed afresh from the data at each call, not read from lCheckSum.
std::uint32_t acc_LGetStyleCheckSum() { return acc_psLoadStyleHeader ? dataChecksum(acc_psLoadStyleHeader) : 0; }

}  // namespace Arrangio::accomp
