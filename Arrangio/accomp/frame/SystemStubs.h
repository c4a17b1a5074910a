// The engine's neighbours that answer with fixed values here: processor
// control, system services (with the one block allocator and the
// interrupt-mask routines the message box uses), the tempo timer, the
// tone-generator parameter queries, the WEX service and the bit tables.
//
// The engine defines no sleep(): the framework's own (Arrangio/Sleep.cpp) is
// the only one.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Arrangio::accomp {

// Processor control.
void nop();
void set_imask(std::int32_t level);
std::int32_t get_imask();
void set_cr(std::int32_t value);
std::int32_t get_cr();

// System services.
std::int64_t sys_LChg_ims(std::int32_t level);
void sys_VRel_ims(std::int32_t level);
void sys_VEiSub(std::int32_t level);
std::int64_t sys_LDiSub();
std::uint16_t sys_HGetCopyrightFirstYear();
std::uint8_t sys_OChkRelativePathMemoryMode();
void sys_InzAllocBlk(std::uint8_t* buffer, std::uint64_t size);
void* sys_AllocBlk(std::uint32_t n);
std::int64_t sys_LGetTimeCnt();
std::uint64_t sys_LGetFlashCheckSum(const std::uint64_t* first, const std::uint64_t* last);
void sys_VAssertFunc();
void sys_VAssertMsgFunc();
void* malloc3(std::size_t size);
void* malloc_forHTML(std::size_t size);
void free3(void* p);
void free_forHTML(void* p);
void* sys_VGetNonCacheArea();
void sys_VWait1u();
void sys_VWait();
void sys_VOutportExt();
void sys_VMciCallbackSystem(std::uint8_t kind, std::uint32_t message);
using DebugPrintfFn = int (*)(const char* format, ...);
int VDebugPrintfDummy(const char* format, ...);
void sys_VSetDebugPrintfFunc(DebugPrintfFn fn);
void sys_VInitDebugPrintf();
extern DebugPrintfFn sys_VDebugPrintfFunc;
extern std::uint8_t sys_OHPStatus;
extern std::uint8_t sys_bNonCacheWorkArea[256];
extern std::uint8_t* sys_AllocBlkBuf;
extern std::uint64_t sys_AllocBufSize;
extern std::uint64_t sys_AllocBlkPtr;

// Tempo timer and tone-generator queries.
void tmg_VTmpTimerReset();
void tmg_VTmpTimerStart();
void tmg_VSetTimerCntByTmp(std::uint64_t usec);
std::uint8_t ton_BGetInsPrmSize(std::uint32_t type);
std::uint16_t ton_hGetInsDfltPrm(std::uint32_t type, std::uint32_t parameter);
std::uint16_t ton_HGetVarDfltPrm(std::uint32_t type, std::uint32_t parameter);
std::uint16_t ton_HGetMultiEffDfltPrm(std::uint32_t type, std::uint32_t parameter);
std::uint64_t ton_LGetEffTypeChgTime(std::uint32_t type);
std::uint8_t est_HGetEffUserTypNum();
std::uint8_t bit_BShortDataBitCount(std::uint64_t x);

// The WEX service: nothing keeps one-touch settings in this system.
std::uint16_t rst_HStartLoad_Inz_WEX();
std::uint16_t rst_HEndLoadConv_Dat_WEX();
void rst_VLoadSet_WexSw_FD(std::uint8_t n);
extern std::uint8_t bLoadWexDat_CH;

// Bit tables: 1 << n and its complement.
extern const std::array<std::uint8_t, 8> bt_Bit, bt_InvBit;
extern const std::array<std::uint16_t, 16> ht_Bit, ht_InvBit;
extern const std::array<std::uint64_t, 32> lt_Bit, lt_InvBit;

}  // namespace Arrangio::accomp
