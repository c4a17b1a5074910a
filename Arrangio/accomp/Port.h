// The framework's way into the engine: loading a style from bytes in memory
// and reading facts about the loaded style (tempo, time base, meter, section
// lengths, sequence and channel-table locations, note-transposition tables).
// Pointers returned point into the loaded style and stay valid until the next
// load. A header whose tempo is 0 (a zeroed header before any load) answers
// like no header.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

constexpr std::size_t kLoadTempSize = 8 * 1024 * 1024;
extern std::uint8_t my_acc_sLoadTemp[kLoadTempSize];
extern StyleLoadInfo my_acc_sStyleLoadInfo;
extern StyleLoadRequest my_acc_sLoadData;

// 0, or the loader's non-zero result (the header pointers then stay as they
// were).
std::int64_t my_acc_oLoadStyle(const std::uint8_t* data, std::int64_t size);
// The same load fed in blocks of `block` bytes, the more-data flag set on
// every block but the last. The framework asks no spreading; a harness may
// pass spread request 127 to expand ghost references after the load.
std::int64_t my_acc_oLoadStyleInBlocks(const std::uint8_t* data, std::int64_t size, std::int64_t block,
                                       std::uint8_t spreadRequest = 0);

// Saves the current style's pattern (the saver's pattern save, Saver.h)
// into `buffer`: the byte total, or 0 when p, name or buffer is null, the
// division is 0, the size estimate is not below `size`, or the save did not
// complete in the buffer. `name` (at most 50 bytes are kept) becomes the
// style name.
std::int64_t my_acc_oSavePattern(const void* p, const char* name, std::uint8_t* buffer, std::int64_t size,
                                 const std::uint8_t order[20], const std::uint8_t* setup, std::int64_t setupLength,
                                 bool withName);

void my_acc_oSetDvnVersion(std::uint8_t v);
std::uint8_t my_acc_oGetDvnVersion();
int my_acc_oGetPresetTempo();
std::int16_t my_acc_oGetPresetTimeBase();
std::uint16_t my_acc_oGetPresetTimeSignature();
void my_acc_oGetMeter(std::uint8_t* numerator, std::uint8_t* exponent);
std::uint64_t my_acc_oGetSectionTicks(int sect);
std::uint8_t my_acc_oGetSectionSeqMeasure(int sect);
std::uint8_t* my_acc_oGetSectionSeqPtr(int sect);
std::uint8_t* my_acc_oGetSectionCtabPtr(int sect);
void my_acc_oSetSectionCtabPtr(int sect, const std::uint8_t* table);
std::uint8_t* my_acc_oGetCtabPtr(int n);
std::uint64_t my_acc_LTrkObjGetChunkLength(const std::uint8_t* lengthField);
const std::int8_t* my_acc_oGetNttPtr(int type);
const std::uint8_t* my_acc_oGetGuitarNttPtr(int kind, int a, int b);
const std::uint8_t* my_acc_oGetAstPtr(int n);

}  // namespace Arrangio::accomp
