// The stored-image save: the compact copy written as it lies, after a
// 16-byte prefix (the signature, then the length of the WEX data that
// follows it) and the WEX data the WEX service writes. Resumable like the
// style-file save: a call that fills the buffer returns 0.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cstring>
#include <new>

#include "Arrangio/accomp/frame/NeighbourStubs.h"
#include "Arrangio/accomp/play/PanelControls.h"
#include "Arrangio/accomp/save/SaveState.h"

namespace Arrangio::accomp {

namespace {

// Runs in three phases over state shared with the other save stages: prefix, WEX data, then image.
// A size function prepares the prefix and the WEX work record, acc_SLSaveIniStyleToFFS resets the
// counters, and repeated acc_SLCopyStyle calls move the bytes. No phase variable exists: a byte
// total below 16 means prefix, a non-null work record means WEX data, and otherwise the image
// continues from its own counter.
SaverState& sv = acc_sSaver;

constexpr std::size_t kWexSaveWorkSize = 22016;

// The WEX service's work record: the fields the saver fills.
struct WexSaveWork {
    std::uint8_t* styleWorkArea;
    std::int64_t wexAreaSize;
    std::uint8_t* output;
    std::int64_t outputSize;
    std::uint8_t rest[kWexSaveWorkSize - 32];
};
// With 8-byte pointers the four named fields take 32 bytes, so `rest` brings the record to exactly
// 22016.
static_assert(sizeof(WexSaveWork) == kWexSaveWorkSize);

// Owned here. Non-null also tells acc_SLCopyStyle that the WEX phase is still due.
WexSaveWork* acc_psWEXSaveWk = nullptr;
std::int64_t acc_slSaveWEXSize = 0;
// Image bytes already moved, without prefix and WEX data; the offset at which the next call
// resumes.
std::int64_t acc_lSaveDoneStyleSize = 0;
std::uint8_t acc_sSaveHeaderToFFS[16];

constexpr std::uint8_t kSignature[8] = {0x00, 0x00, 0x94, 0xBA, 0x91, 0x74, 0x00, 0x02};

// Stores the length high byte first in prefix bytes 8 to 15: 300 (0x12C) puts 0x01 in byte 14 and
// 0x2C in byte 15.
void setWexLength(std::uint64_t n) {
    for (int i = 0; i < 8; ++i) acc_sSaveHeaderToFFS[8 + i] = std::uint8_t(n >> (56 - 8 * i));
}

// Clearing the pointer makes a second call harmless and ends the WEX phase.
void freeWork() {
    delete acc_psWEXSaveWk;
    acc_psWEXSaveWk = nullptr;
}

// Needs an allocated work record. It is filled again before the data is written, because the
// output position may differ from the one used for the estimate.
void fillWork(std::uint8_t* output, std::int64_t size) {
    acc_psWEXSaveWk->styleWorkArea = sv.acc_lCusStyleAreaTop;
    acc_psWEXSaveWk->wexAreaSize = std::int64_t(kWexAreaSize);
    acc_psWEXSaveWk->output = output;
    acc_psWEXSaveWk->outputSize = size;
}

// Reads the compact copy, so that must exist already. An image of 100000 bytes with 5000 bytes of
// WEX data gives 105016. The length is zeroed first, so the early returns leave a prefix
// announcing no WEX data.
std::int64_t estimateOfCopy(StyleSaveRequest* request) {
    const auto* h = reinterpret_cast<const StyleHeader*>(acc_PSaveWorkArea() + kWexAreaSize);
    const std::int64_t size = h->lTotalSize;
    std::memcpy(acc_sSaveHeaderToFFS, kSignature, 8);
    setWexLength(0);
    if (!acc_psWEXSaveWk) acc_psWEXSaveWk = new (std::nothrow) WexSaveWork{};
    if (!acc_psWEXSaveWk) return size + 16;
    sv.acc_lCusStyleAreaTop = acc_PSaveWorkArea();
    // The first 16 bytes of the buffer are kept for the prefix; a buffer with nothing beyond them
    // is passed on as null with size 0.
    const bool room = request && request->buffer && request->bufferSize > 16;
    fillWork(room ? request->buffer + 16 : nullptr, room ? request->bufferSize - 16 : 0);
    const std::int64_t wex = rst_SLSaveIniGetSizeWexToUser();
    if (wex > 0) {
        setWexLength(std::uint64_t(wex));
        return size + 16 + wex;
    }
    return size + 16;
}

// Moves bytes straight to the caller's buffer; the count moved.
std::int64_t move(const std::uint8_t* from, std::int64_t n) {
    const std::int64_t room = sv.acc_pbDiskBufEnd - sv.acc_pbDiskBuf;
    const std::int64_t k = n < room ? n : room;
    if (k > 0) {
        std::memcpy(sv.acc_pbDiskBuf, from, std::size_t(k));
        sv.acc_pbDiskBuf += k;
        sv.acc_lStyleTotalSize += k;
    }
    return k;
}

}  // namespace

// Leaves the prefix and the work record alone, so a size function may run before it.
void acc_SLSaveIniStyleToFFS(StyleSaveRequest* request) {
    sv.acc_lStyleTotalSize = 0;
    sv.acc_bStyleSizeCount = 0;
    sv.recordsOverflowed = false;
    sv.acc_lCusStyleAreaTop = acc_PSaveWorkArea();
    sv.acc_psStyleHeader = reinterpret_cast<StyleHeader*>(sv.acc_lCusStyleAreaTop + kWexAreaSize);
    acc_lSaveDoneStyleSize = 0;
    acc_slSaveWEXSize = 0;
    if (request) request->saving = 127;
}

// A nonzero copy result yields size 0 and leaves the prefix and work record as they were.
std::int64_t acc_SLStyleBlkSizeToFFS(StyleSaveRequest* request) {
    if (acc_SLLoadStyleCurrentToUsr(acc_LGetPlayTempAdr(), acc_PSaveWorkArea())) return 0;
    return estimateOfCopy(request);
}

std::int64_t acc_SLStyleBlkSizeFDtoFFS(StyleSaveRequest* request) { return estimateOfCopy(request); }

std::int64_t acc_SLCopyStyle(StyleSaveRequest* request) {
    if (!request || !request->buffer || request->bufferSize <= 0 || !sv.acc_psStyleHeader) return kSaveRefused;
    StyleHeader* h = sv.acc_psStyleHeader;
    const std::int64_t total = h->lTotalSize;
    // The total bounds the read from the image, so it must cover at least the header and not pass
    // the capacity.
    if (total < std::int64_t(kHeaderSize) || total > std::int64_t(kImageCapacity)) return kSaveRefused;
    sv.acc_pbDiskBuf = sv.diskBufTop = request->buffer;
    sv.acc_pbDiskBufEnd = request->buffer + request->bufferSize;
    // Set before any image byte moves, so the saved header carries these values; 0x4000 is an ID
    // the copy functions do not take for a preset's.
    h->hStylePathID = 0x4000;
    h->reserved496 = 0;
    // With a 10-byte buffer the first call moves 10 prefix bytes and returns 0; the next resumes
    // at offset 10 and moves the other 6.
    if (sv.acc_lStyleTotalSize < 16) {
        const std::int64_t done = sv.acc_lStyleTotalSize;
        move(acc_sSaveHeaderToFFS + done, 16 - done);
        if (sv.acc_lStyleTotalSize < 16) return 0;
    }
    if (acc_psWEXSaveWk) {
        const std::int64_t room = sv.acc_pbDiskBufEnd - sv.acc_pbDiskBuf;
        fillWork(sv.acc_pbDiskBuf, room);
        const std::int64_t wrote = rst_SLSaveWexToUser();
        // A result outside 1 to `room` counts as nothing written, so the output pointer cannot
        // pass the buffer's end.
        const std::int64_t n = wrote > 0 && wrote <= room ? wrote : 0;
        acc_slSaveWEXSize += n;
        sv.acc_pbDiskBuf += n;
        sv.acc_lStyleTotalSize += n;
        rst_SLSaveEndWexToUser();
        // Freed after a single attempt, so a later call goes straight on to the image.
        freeWork();
        if (n == 0 || n == room) return 0;
    }
    const auto* image = reinterpret_cast<const std::uint8_t*>(h);
    // An image of 1000 bytes and 400 bytes of room per call moves 400, 400 and 200; only the third
    // call falls through to return the total, prefix and WEX data included.
    acc_lSaveDoneStyleSize += move(image + acc_lSaveDoneStyleSize, total - acc_lSaveDoneStyleSize);
    if (acc_lSaveDoneStyleSize < total) return 0;
    request->saving = 0;
    return sv.acc_lStyleTotalSize;
}

std::int64_t acc_SLSaveStyleToFFS(StyleSaveRequest* request) { return acc_SLCopyStyle(request); }
std::int64_t acc_SLSaveStyleFDtoFFS(StyleSaveRequest* request) { return acc_SLCopyStyle(request); }

std::int64_t acc_SLSaveEndStyleToFFS() { return acc_SLSaveEndStyleToFD(); }

std::int64_t acc_SLStopSaveStyleToFFS(StyleSaveRequest* request) {
    if (request) request->saving = 0;
    // The service is stopped while its work record still exists, and only if the WEX phase has not
    // already ended it.
    if (acc_psWEXSaveWk) rst_SLStopSaveWexToUser();
    freeWork();
    return acc_SLStopSaveStyleToFD();
}

bool acc_OSaveHasWexWork() { return acc_psWEXSaveWk != nullptr; }

std::int64_t acc_LSaveGetWrittenSize() { return sv.acc_lStyleTotalSize; }

}  // namespace Arrangio::accomp
