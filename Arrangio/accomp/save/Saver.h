// The style saver: writes the style image back out as style data (a format-0
// Standard MIDI File whose one track holds the setup events and the sections
// between their markers, then CASM, WEXc and FNRc), streamed through a
// buffer the caller supplies. A save that fills the buffer returns 0; the
// caller empties the buffer and calls again with the same request. Lengths
// of chunks whose start already left the buffer are kept as chunk length
// records for the caller to patch into the file.
//
// Before a save the image is copied into temporary area 2 in a compact form
// (every block once, back to back); the block-size functions make that copy
// and answer the output size to reserve.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h); one
// save at a time (all state is in engine globals).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

// The caller's save record.
struct StyleSaveRequest {
    std::uint8_t* buffer = nullptr;  // the output buffer
    std::int64_t bufferSize = 0;
    std::uint8_t styleName[32] = {};
    const char* currentPath = nullptr;
    std::uint8_t saving = 0;  // 127 while a save runs
};

// Save results besides a byte total and 0 (buffer full).
constexpr std::int64_t kSaveRefused = -1;  // acc_division is 0, or nothing to save

// Engine start-up: no records, no style number, no WEX save work.
void acc_VSaveInitModule();

void my_acc_oSetDivision(std::uint16_t division);
std::uint16_t my_acc_oGetDivision();

// Begin (stage 1, records cleared, name and folder taken, saving flag 127).
void acc_SLSaveIniStyleToFD(StyleSaveRequest* request);
// The block size to reserve: makes the compact copy of the style in play.
std::int64_t acc_SLStyleBlkSizeToFD(StyleSaveRequest* request);
// The same on the copy already in temporary area 2.
std::int64_t acc_SLStyleBlkSizeFFStoFD(StyleSaveRequest* request);
// Full save of the copy: the byte total when complete, 0 when the buffer
// filled, kSaveRefused when acc_division is 0.
std::int64_t acc_SLSaveStyleToFD(StyleSaveRequest* request);
std::int64_t acc_SLSaveStyle(StyleSaveRequest* request);
// Pattern save of the copy: the header, the caller's setup events, the
// sections in the caller's order (20 map numbers, values above 19 ignored),
// with `withName` the name, version and channel tables. Results as above.
std::int64_t acc_SLSavePatternToFD(StyleSaveRequest* request, const std::uint8_t order[20],
                                   const std::uint8_t* setupData, std::int64_t setupLength, bool withName);
std::int64_t acc_SLSavePattern(StyleSaveRequest* request, const std::uint8_t order[20], const std::uint8_t* setupData,
                               std::int64_t setupLength, bool withName);
std::int64_t acc_SLSaveEndStyleToFD();
std::int64_t acc_SLStopSaveStyleToFD();

// The stored-image ("FFS") save (SaveStoredImage.cpp): the 16-byte prefix
// 00 00 94 BA 91 74 00 02 and the WEX data's length (8 bytes), the WEX data,
// then the compact copy as it lies (lTotalSize bytes). The size functions
// make the copy (a preset becomes its settings and one whole-style
// reference) and allocate the WEX service's work, freed at the end of the
// save or by stop.
void acc_SLSaveIniStyleToFFS(StyleSaveRequest* request);
std::int64_t acc_SLStyleBlkSizeToFFS(StyleSaveRequest* request);
std::int64_t acc_SLStyleBlkSizeFDtoFFS(StyleSaveRequest* request);  // on the copy already made
std::int64_t acc_SLCopyStyle(StyleSaveRequest* request);            // total when complete, 0 when full
std::int64_t acc_SLSaveStyleToFFS(StyleSaveRequest* request);
std::int64_t acc_SLSaveStyleFDtoFFS(StyleSaveRequest* request);
std::int64_t acc_SLSaveEndStyleToFFS();
std::int64_t acc_SLStopSaveStyleToFFS(StyleSaveRequest* request);
bool acc_OSaveHasWexWork();
// Bytes the running save has written so far: a stored-image save may stop
// before its buffer is full (after the WEX data), so its caller takes this
// many bytes in all, not the whole buffer.
std::int64_t acc_LSaveGetWrittenSize();

// The chunk length records of the last save: at most 7, each the file
// offset of a chunk's 4-byte length field and the length to put there.
std::uint8_t acc_BSaveGetDiskWriteNum();
std::int64_t acc_LSaveGetDiskWriteAddress(int i);
std::int64_t acc_LSaveGetDiskWriteData(int i);
// Puts every chunk length record into `file` (the whole saved file, `size`
// bytes): false when a record lies outside it.
bool acc_OSavePatchDiskWrite(std::uint8_t* file, std::int64_t size);
// True when the save ran past 7 records (the save then fails).
bool acc_OSaveRecordsOverflowed();

// Compact copies (CopyForSave.cpp). Areas are style work areas (the WEX
// area, then the header). 0, 1 (the target would pass 524,288 bytes) or 2
// (a preset's path cannot be found).
int acc_SLLoadStyleCurrentToDisk(const std::uint8_t* sourceArea, std::uint8_t* targetArea);
// The same, but a preset style (path ID neither 0xFFFF nor 0x4000, the low
// 17 bits of the reserved word 0) becomes its own settings and one reference
// to the whole stored style, found in the file catalogue (Providers.h).
int acc_SLLoadStyleCurrentToUsr(const std::uint8_t* sourceArea, std::uint8_t* targetArea);
// The revoice estimate: bytes the 8 records of parts 15..8 cost in a saved
// file, times the sections of the mask (and one more), times 3/2.
std::int64_t acc_SLGetRevoiceDataSize(const std::uint8_t* revoiceBlock, std::uint32_t sectionMask);
// floor((3 x size + 8352) / 2) (+ pad data) (+ the revoice estimate) of the
// compact copy at `h`.
std::int64_t acc_LStyleBlockEstimate(const StyleHeader* h, bool padTermAlways);

// The one-touch settings of the compact copy: 127 when any of the four is
// valid (the full save then writes a WEXc chunk), else 0.
std::uint8_t acc_BChkWEXData();
void acc_VWriteWEXOtherData();  // writes nothing
// A pad path beginning with this prefix (ignoring case) and lying inside the
// save request's current folder is written relative to that folder; empty
// (the default): every pad path is written whole.
void acc_VSetSaveBuildDrivePrefix(const char* prefix);

// Temporary area 2, where the compact copy lies.
std::uint8_t* acc_PSaveWorkArea();

}  // namespace Arrangio::accomp
