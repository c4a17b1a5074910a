// The saver's driver: begin, the stage loop of a full save, the output
// mover, the chunk length records, the header stage and the closing stages.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cstdio>
#include <cstring>

#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/frame/NeighbourStubs.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/save/SaveState.h"

namespace Arrangio::accomp {

// State of the one save in progress. Stages resume from it after a full buffer, so two saves
// cannot be interleaved.
SaverState acc_sSaver{};

namespace {

SaverState& sv = acc_sSaver;
// Stands outside SaverState, so the memset in acc_SLSaveIniStyleToFD leaves it alone. While it is
// 0, runStages refuses to work.
std::uint16_t acc_division = 0;
std::int16_t acc_shStyleNum = -1;

// Microseconds per quarter note, so 500 down to 5 beats per minute. The upper limit still fits the
// three data bytes of a tempo event.
constexpr std::uint32_t kTempoMin = 120000, kTempoMax = 12000000;

bool presetStyle(const StyleHeader* h) { return h->hStylePathID <= 0x3FFF && h->reserved496 == 0; }

// Sends bits 8 to 15, lowest first, one byte each: 0x0500 gives 1, 0, 1, 0, 0, 0, 0, 0. The SysEx
// lengths in acc_BSaveStyleHeader count on exactly eight bytes.
void put8Flags(std::uint16_t flags) {
    for (int bit = 8; bit < 16; ++bit) wkByte((flags >> bit) & 1 ? 1 : 0);
}

// The copyright meta event: 20 bytes with the first year and our name.
void copyright() {
    char text[21];
    // The remainder holds the year to four digits, so the text is 20 characters for any year and
    // agrees with the length byte 0x14.
    std::snprintf(text, sizeof text, "(C)%04u Noteweave   ", unsigned(sys_HGetCopyrightFirstYear()) % 10000u);
    static const std::uint8_t head[] = {0, 0xFF, 0x02, 0x14};
    wkPut(head, sizeof head);
    wkPut(reinterpret_cast<const std::uint8_t*>(text), 20);
}

// The version marker and the 32-byte style name.
void versionAndName() {
    static const std::uint8_t dvn[] = {0, 0xFF, 0x06, 0x04, 'D', 'V', 'N'};
    wkPut(dvn, sizeof dvn);
    wkByte(acc_bDVNVer > 1 ? '2' : '1');
    static const std::uint8_t name[] = {0, 0xFF, 0x03, 0x20};
    wkPut(name, sizeof name);
    std::uint8_t styleName[32] = {};
    for (int i = 0; i < 32 && sv.acc_bFileName[i]; ++i) styleName[i] = sv.acc_bFileName[i];
    wkPut(styleName, 32);
}

}  // namespace

// Indexed by byte position in a revoice record: acc_SLGetRevoiceDataSize adds the entry for each
// of the first 32 bytes that is not 0xFF.
const std::uint8_t acc_btCtrlRvceDataCnt[32] = {4,  4,  4,  4,  4,  4,  4,  11, 4,  4,  4,  4,  4,  4, 3, 12,
                                                12, 12, 12, 12, 12, 12, 0,  4,  11, 11, 11, 11, 4,  4, 11, 11};

std::uint16_t& saverDivision() { return acc_division; }

void my_acc_oSetDivision(std::uint16_t division) { acc_division = division; }
std::uint16_t my_acc_oGetDivision() { return acc_division; }

// Multiplies before dividing and rounds down. With an engine base of 1920 and a division of 480,
// both 1000 and 1003 become 250, so a sum of converted deltas can fall behind the converted total.
std::uint64_t toFileTicks(std::uint64_t t) {
    return acc_division == kEngineTimeBase ? t : t * acc_division / kEngineTimeBase;
}

void wkClear() { sv.acc_lStyleWkSize = 0; }

bool wkPut(const std::uint8_t* bytes, std::int64_t n) {
    if (n < 0 || sv.acc_lStyleWkSize + n > kStyleWkSize) return false;
    std::memcpy(sv.acc_bStyleWk + sv.acc_lStyleWkSize, bytes, std::size_t(n));
    sv.acc_lStyleWkSize += n;
    return true;
}

bool wkByte(std::uint8_t b) { return wkPut(&b, 1); }

// A MIDI variable-length quantity: 1920 splits into the groups 0x00 and 0x0F, lowest first, and
// goes out as 0x8F 0x00. A value of 0 still gives one byte.
bool wkQuantity(std::uint32_t value) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value && n < 5);
    bool ok = true;
    while (n-- > 0) ok = ok && wkByte(std::uint8_t(groups[n] | (n ? 0x80 : 0)));
    return ok;
}

bool wkBe32(std::uint32_t v) {
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    return wkPut(b, 4);
}

// Moves the pending bytes, first the work buffer and then the tail, and can stop at any byte. With
// 100 bytes pending and room for 60 it copies 60 and returns kStageFull; the next call copies the
// other 40. Both sources must stay unchanged until it returns kStageNext.
std::uint8_t flushPending() {
    while (sv.acc_pbStyleBuf) {
        const std::int64_t room = sv.acc_pbDiskBufEnd - sv.acc_pbDiskBuf;
        const std::int64_t left = sv.acc_lDataSize - sv.acc_lDataCount;
        const std::int64_t n = left < room ? left : room;
        if (n > 0) {
            std::memcpy(sv.acc_pbDiskBuf, sv.acc_pbStyleBuf + sv.acc_lDataCount, std::size_t(n));
            sv.acc_pbDiskBuf += n;
            sv.acc_lDataCount += n;
            // Counts across buffers, so it is the file position of the next byte, and the stages
            // derive the addresses of length fields from it.
            sv.acc_lStyleTotalSize += n;
            sv.acc_lStyleChunkSize += n;
        }
        if (sv.acc_lDataCount < sv.acc_lDataSize) return kStageFull;
        sv.acc_pbStyleBuf = sv.tailBuf;
        sv.acc_lDataCount = 0;
        sv.acc_lDataSize = sv.tailSize;
        sv.tailBuf = nullptr;
        sv.tailSize = 0;
        if (sv.acc_pbStyleBuf && sv.acc_lDataSize == 0) sv.acc_pbStyleBuf = nullptr;
    }
    return kStageNext;
}

// Keeps only a pointer to the tail, whose bytes must outlive the call when the result is
// kStageFull. It also replaces any run still pending, so runStages has to flush before it enters a
// stage.
std::uint8_t acc_BSaveStyleWriteDisk(const std::uint8_t* tail, std::int64_t tailSize) {
    sv.acc_pbStyleBuf = sv.acc_bStyleWk;
    sv.acc_lDataCount = 0;
    sv.acc_lDataSize = sv.acc_lStyleWkSize;
    sv.tailBuf = tailSize > 0 ? tail : nullptr;
    sv.tailSize = tailSize > 0 ? tailSize : 0;
    return flushPending();
}

bool recordLength(std::int64_t at, std::int64_t length) {
    // Overflow is noted in the state as well, so runStages refuses the save even if a stage
    // ignores the result.
    if (sv.acc_bStyleSizeCount >= kMaxSizeRecords) {
        sv.recordsOverflowed = true;
        return false;
    }
    sv.acc_lStyleDataAddress[sv.acc_bStyleSizeCount] = at;
    sv.acc_lStyleDataSize[sv.acc_bStyleSizeCount] = length;
    ++sv.acc_bStyleSizeCount;
    // Patches the field at once if it lies wholly in the current buffer. When that buffer began at
    // file position 4096, a field at 18 has already been handed over and needs
    // acc_OSavePatchDiskWrite or the record getters.
    if (at >= sv.diskBufTopAt && at + 4 <= sv.acc_lStyleTotalSize) {
        std::uint8_t* p = sv.diskBufTop + (at - sv.diskBufTopAt);
        const auto v = std::uint32_t(length);
        p[0] = std::uint8_t(v >> 24);
        p[1] = std::uint8_t(v >> 16);
        p[2] = std::uint8_t(v >> 8);
        p[3] = std::uint8_t(v);
    }
    return true;
}

void acc_VSaveInitModule() {
    sv.acc_bStyleSizeCount = 0;
    sv.recordsOverflowed = false;
    acc_shStyleNum = -1;
}

// Clears the whole state, including the last save's length records, and sets stage 1. The style is
// read from the work area throughout the save, so that area must be filled beforehand and left
// alone until the end.
void acc_SLSaveIniStyleToFD(StyleSaveRequest* request) {
    std::memset(&sv, 0, sizeof sv);
    sv.acc_bStylePart = 1;
    sv.acc_lCusStyleAreaTop = acc_PSaveWorkArea();
    sv.acc_psStyleHeader = reinterpret_cast<StyleHeader*>(sv.acc_lCusStyleAreaTop + kWexAreaSize);
    sv.acc_bStyleSection = 255;
    if (request) {
        std::memcpy(sv.acc_bFileName, request->styleName, sizeof sv.acc_bFileName);
        sv.acc_pSaveCurrentPath = request->currentPath;
        request->saving = 127;
    }
}

namespace {

// Runs the stages of the save that began until one completes, fails or
// fills the buffer.
std::int64_t runStages(StyleSaveRequest* request) {
    if (!request || !request->buffer || request->bufferSize <= 0 || acc_division == 0 || sv.acc_bStylePart == 0)
        return kSaveRefused;
    sv.acc_pbDiskBuf = sv.diskBufTop = request->buffer;
    sv.acc_pbDiskBufEnd = request->buffer + request->bufferSize;
    // Taken before the flush raises the total, so recordLength can turn a file position into a
    // place in this buffer.
    sv.diskBufTopAt = sv.acc_lStyleTotalSize;
    // A result of 0 asks for the same call again once the buffer has been emptied. 10000 bytes
    // through a 4096-byte buffer give 0, 0 and then 10000, which is the total and not the size of
    // the last part.
    if (flushPending() == kStageFull) return 0;
    for (;;) {
        std::uint8_t r;
        switch (sv.acc_bStylePart) {
            case 1: r = acc_BSaveStyleHeader(); break;
            case 2: r = sv.pattern ? acc_BSaveSetupData() : acc_BSaveStyleIsetup(); break;
            case 3: r = acc_BSaveStyleSection(); break;
            // A pattern without a name ends after the sections; one with a name adds the channel
            // tables and ends at stage 5.
            case 4: r = sv.pattern && !sv.withName ? kStageComplete : acc_BSaveStyleCtab(); break;
            case 5: r = sv.pattern ? kStageComplete : acc_BSaveStyleWEX(); break;
            case 6: r = acc_BSaveStyleMFP(); break;
            case 7: r = kStageComplete; break;  // the pad data went out
            default: return kSaveRefused;
        }
        sv.acc_bStyleFlag = r;
        if (r == kStageFull) return 0;
        if (r == kStageFailed || sv.recordsOverflowed) {
            // Stage 0 means that no save is under way, so further calls are refused until a new
            // begin.
            sv.acc_bStylePart = 0;
            return kSaveRefused;
        }
        if (r == kStageComplete) {
            sv.acc_bStylePart = 0;
            return sv.acc_lStyleTotalSize;
        }
    }
}

}  // namespace

std::int64_t acc_SLSaveStyle(StyleSaveRequest* request) {
    // Stage 1 with nothing written marks the first call; later calls keep the mode the save
    // started with.
    if (sv.acc_bStylePart == 1 && sv.acc_lStyleTotalSize == 0) sv.pattern = false;
    return runStages(request);
}

std::int64_t acc_SLSavePattern(StyleSaveRequest* request, const std::uint8_t order[20], const std::uint8_t* setupData,
                               std::int64_t setupLength, bool withName) {
    if (sv.acc_bStylePart == 1 && sv.acc_lStyleTotalSize == 0) {
        // The first call takes the caller's order and setup events.
        if (!order) return kSaveRefused;
        sv.pattern = true;
        sv.withName = withName;
        std::memcpy(sv.order, order, sizeof sv.order);
        // Unlike the order, the setup events are kept by pointer and must stay valid until the
        // save ends. Later calls ignore these arguments.
        sv.setupData = setupData;
        sv.setupLength = setupData && setupLength > 0 ? setupLength : 0;
        sv.setupDone = 0;
    }
    return runStages(request);
}

std::int64_t acc_SLSavePatternToFD(StyleSaveRequest* request, const std::uint8_t order[20],
                                   const std::uint8_t* setupData, std::int64_t setupLength, bool withName) {
    return acc_SLSavePattern(request, order, setupData, setupLength, withName);
}

std::int64_t acc_SLSaveStyleToFD(StyleSaveRequest* request) { return acc_SLSaveStyle(request); }

std::int64_t acc_SLSaveEndStyleToFD() {
    acc_shStyleNum = -1;
    return 0;
}

// Abandons the save along with any bytes still pending, since runStages refuses at stage 0 before
// it flushes. The length records stay readable.
std::int64_t acc_SLStopSaveStyleToFD() {
    acc_shStyleNum = -1;
    sv.acc_bStylePart = 0;
    return 0;
}

std::uint8_t acc_BSaveGetDiskWriteNum() { return sv.acc_bStyleSizeCount; }
std::int64_t acc_LSaveGetDiskWriteAddress(int i) {
    return i >= 0 && i < sv.acc_bStyleSizeCount ? sv.acc_lStyleDataAddress[i] : 0;
}
std::int64_t acc_LSaveGetDiskWriteData(int i) {
    return i >= 0 && i < sv.acc_bStyleSizeCount ? sv.acc_lStyleDataSize[i] : 0;
}
bool acc_OSaveRecordsOverflowed() { return sv.recordsOverflowed; }

// Writes all recorded lengths, including those recordLength has already patched, as big-endian
// values: 300 becomes 00 00 01 2C. A field outside the file gives false, with the earlier ones
// already written.
bool acc_OSavePatchDiskWrite(std::uint8_t* file, std::int64_t size) {
    for (int i = 0; i < sv.acc_bStyleSizeCount; ++i) {
        const std::int64_t at = sv.acc_lStyleDataAddress[i];
        if (!file || at < 0 || at + 4 > size) return false;
        const auto v = std::uint32_t(sv.acc_lStyleDataSize[i]);
        file[at] = std::uint8_t(v >> 24);
        file[at + 1] = std::uint8_t(v >> 16);
        file[at + 2] = std::uint8_t(v >> 8);
        file[at + 3] = std::uint8_t(v);
    }
    return true;
}

// Stage 1: MThd, the MTrk head and the style's setup meta and SysEx events.
std::uint8_t acc_BSaveStyleHeader() {
    const StyleHeader* h = sv.acc_psStyleHeader;
    wkClear();
    static const std::uint8_t mthd[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    wkPut(mthd, sizeof mthd);
    wkByte(std::uint8_t(acc_division >> 8));
    wkByte(std::uint8_t(acc_division));
    static const std::uint8_t mtrk[] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    wkPut(mtrk, sizeof mtrk);
    // The length field follows the 14 bytes of the MThd chunk and the 4 of the MTrk tag. Its
    // position is kept because the length is known only after the track has been written.
    sv.trackLengthAt = sv.acc_lStyleTotalSize + 18;
    const std::uint8_t timeSig[] = {0, 0xFF, 0x58, 4, h->bBeatNumer, h->bBeatDenom, h->bBeatClocks, h->bBeat32nd};
    wkPut(timeSig, sizeof timeSig);
    // A nonzero revoice tempo takes precedence over the style's. With the clamp below, 100000 goes
    // out as 120000, bytes 01 D4 C0.
    std::uint32_t tempo = h->lRvceTempo ? h->lRvceTempo : h->lTempo;
    tempo = tempo < kTempoMin ? kTempoMin : tempo > kTempoMax ? kTempoMax : tempo;
    const std::uint8_t tempoEv[] = {0, 0xFF, 0x51, 3, std::uint8_t(tempo >> 16), std::uint8_t(tempo >> 8),
                                    std::uint8_t(tempo)};
    wkPut(tempoEv, sizeof tempoEv);
    if (sv.pattern) {
        if (sv.withName) {
            if (presetStyle(h)) copyright();
            versionAndName();
            static const std::uint8_t sint[] = {0, 0xFF, 0x06, 0x04, 'S', 'I', 'n', 't'};
            wkPut(sint, sizeof sint);
        }
        static const std::uint8_t gmOn[] = {0, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        wkPut(gmOn, sizeof gmOn);
        // The stage has to advance before the write: after kStageFull the next call flushes the
        // rest and then enters acc_bStylePart, which would send the header twice if it were still
        // 1.
        sv.acc_bStylePart = 2;
        return acc_BSaveStyleWriteDisk();
    }
    if (presetStyle(h)) copyright();
    versionAndName();
    // The length 0x0D counts the four bytes after it, the eight flag bytes and the closing 0xF7.
    static const std::uint8_t small[] = {0, 0xF0, 0x0D, 0x43, 0x76, 0x1A, 0x10};
    wkPut(small, sizeof small);
    put8Flags(h->hSmallPartFlg);
    wkByte(0xF7);
    const std::uint8_t volume[] = {0, 0xF0, 0x08, 0x43, 0x73, 0x39, 0x11, 0x00, 0x46, h->bStyleVolume, 0xF7};
    wkPut(volume, sizeof volume);
    for (int which = 1; which <= 2; ++which) {
        const std::uint8_t sw[] = {0, 0xF0, 0x11, 0x43, 0x73, std::uint8_t(which), 0x51, 0x05, 0x00, 0x01, 0x08};
        wkPut(sw, sizeof sw);
        put8Flags(which == 1 ? h->hStyleSw1 : h->hStyleSw2);
        wkByte(0xF7);
    }
    if (h->bTriplet) {
        static const std::uint8_t triplet[] = {0, 0xFF, 0x06, 0x07, 'T', 'r', 'i', 'p', 'l', 'e', 't'};
        wkPut(triplet, sizeof triplet);
    }
    static const std::uint8_t sint[] = {0, 0xFF, 0x06, 0x04, 'S', 'I', 'n', 't', 0, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    wkPut(sint, sizeof sint);
    sv.acc_bStylePart = 2;
    sv.acc_bCntFlg = 0;
    return acc_BSaveStyleWriteDisk();
}

// Stage 6: the pad data the pad-data service keeps for a style of the
// catalogue.
std::uint8_t acc_BSaveStyleMFP() {
    const StyleHeader* h = sv.acc_psStyleHeader;
    // acc_LStyleBlockEstimate adds the pad data under this same condition, so the two have to
    // change together.
    if (h->hStylePathID != 0xFFFF && h->reserved496 == 0) {
        const std::int64_t size = rsm_mf_LGetMDBData_FNRc();
        const auto* data = static_cast<const std::uint8_t*>(rsm_mf_PBGetTempArea_FNRc());
        if (data && size > 0 && size != 8) {
            wkClear();
            // Set before the write, so that a save resumed after a full buffer flushes the rest of
            // the pad data and then completes at stage 7.
            sv.acc_bStylePart = 7;
            const std::uint8_t r = acc_BSaveStyleWriteDisk(data, size);
            return r == kStageFull ? r : kStageComplete;
        }
    }
    return kStageComplete;
}

}  // namespace Arrangio::accomp
