// The style loader: turns style data in memory (a Standard MIDI File with the
// style's markers, then the CASM chunk family and extension chunks) into the
// internal style image (StyleImage.h) in a style work area.
//
// It reads its input one byte at a time through a resumable state machine
// whose state lives in engine globals, so input split into several blocks
// (more-data flag set on all but the last) loads exactly as one block. A load
// is begin (acc_SLLoadIniStyleFromFD), one load call per block
// (acc_SLLoadStyleFromFD), then end (acc_SLLoadEndStyleFromFD).
//
// Results: 0 loaded (or the block ended with more to come), -1 the image would
// pass its capacity, -2 the data is not a well-formed style. Bad data never
// makes the loader read or write outside its input, its work records or the
// work area.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h); not
// reentrant.
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

struct StyleLoadInfo {
    std::uint16_t pathId = 0;          // bits 1..13: the style number
    std::uint8_t* workArea = nullptr;  // at least kWorkAreaUsed bytes
    std::uint8_t spreadRequest = 0;    // 127: expand aliases after the load
    const char* currentPath = nullptr;
};

struct StyleLoadRequest {
    StyleLoadInfo* info = nullptr;
    const std::uint8_t* data = nullptr;
    std::int64_t length = 0;
    std::int64_t moreData = 0;
    // The file layer's fields of the record; the file-data path leaves them.
    std::uint16_t fileId = 0;
    std::uint8_t cateId = 0;
    std::uint8_t* tempArea = nullptr;
    std::uint64_t tempAreaSize = 0;
};

// Load status values (acc_bLoadStyleFlag).
constexpr std::uint8_t kLoadRunning = 0;
constexpr std::uint8_t kLoadInputEnd = 16;
constexpr std::uint8_t kLoadFull = 32;
constexpr std::uint8_t kLoadFormatError = 48;

std::int64_t acc_SLLoadIniStyleFromFD(StyleLoadRequest* request);
std::int64_t acc_SLLoadStyleFromFD(StyleLoadRequest* request);
std::int64_t acc_SLLoadEndStyleFromFD();
std::int64_t acc_SLLoadChgStyle(StyleLoadRequest* request);
void acc_VStyleLoadInit(StyleLoadInfo* info);

// Engine start-up of the loader.
void acc_VLoadInitModule();

// The loader's globals that the start-up sets.
extern std::uint8_t acc_bLoadOkNg;      // 127 once a version marker was read
extern std::int16_t acc_shLoadStyleNum;  // -1 none
extern void* acc_psWexLoadWork;          // the WEX loader's work record (flash-file paths only)
extern std::uint8_t acc_bDVNVer;         // 0 DVN1, 1 DVN1 with Cntt patches, 2 DVN2, 255 no marker

// Getters of the last load.
std::uint8_t* acc_LGetLoadDataTopAdr();
std::int64_t acc_LGetLoadDataSize();
std::uint32_t acc_LGetStyleCheckSum();

}  // namespace Arrangio::accomp
