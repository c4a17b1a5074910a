#include "Arrangio/accomp/frame/SystemStubs.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "Arrangio/accomp/frame/Kernel.h"

namespace Arrangio::accomp {
namespace {

template <typename T, std::size_t N>
constexpr std::array<T, N> bitTable(bool inverted) {
    std::array<T, N> a{};
    for (std::size_t i = 0; i < N; ++i) {
        const T b = static_cast<T>(T{1} << i);
        a[i] = inverted ? static_cast<T>(~b) : b;
    }
    return a;
}

}  // namespace

constinit const std::array<std::uint8_t, 8> bt_Bit = bitTable<std::uint8_t, 8>(false);
constinit const std::array<std::uint8_t, 8> bt_InvBit = bitTable<std::uint8_t, 8>(true);
constinit const std::array<std::uint16_t, 16> ht_Bit = bitTable<std::uint16_t, 16>(false);
constinit const std::array<std::uint16_t, 16> ht_InvBit = bitTable<std::uint16_t, 16>(true);
constinit const std::array<std::uint64_t, 32> lt_Bit = bitTable<std::uint64_t, 32>(false);
constinit const std::array<std::uint64_t, 32> lt_InvBit = bitTable<std::uint64_t, 32>(true);

std::uint8_t* sys_AllocBlkBuf = nullptr;
std::uint64_t sys_AllocBufSize = 0;
std::uint64_t sys_AllocBlkPtr = 0;
std::uint8_t bLoadWexDat_CH = 0;
std::uint8_t sys_OHPStatus = 0;
std::uint8_t sys_bNonCacheWorkArea[256];
DebugPrintfFn sys_VDebugPrintfFunc = VDebugPrintfDummy;

void nop() {}
void set_imask(std::int32_t) {}
std::int32_t get_imask() { return 0; }
void set_cr(std::int32_t) {}
std::int32_t get_cr() { return 0; }

// The mask is always 0 here, so raising it is a chg_ims call that changes
// nothing; the routines keep the calls so the message box reads as written.
std::int64_t sys_LChg_ims(std::int32_t level) {
    const std::int32_t current = get_imask();
    if (current < level) _kernel_intfc_chg_ims_p_tr(level);
    return current;
}
void sys_VRel_ims(std::int32_t level) { _kernel_intfc_chg_ims_p_tr(level); }
void sys_VEiSub(std::int32_t level) { _kernel_intfc_chg_ims_p_tr(level); }
std::int64_t sys_LDiSub() {
    const std::int32_t current = get_imask();
    _kernel_intfc_chg_ims_p_tr(12);
    return current;
}

std::uint16_t sys_HGetCopyrightFirstYear() { return 2010; }
std::uint8_t sys_OChkRelativePathMemoryMode() { return 1; }

void sys_InzAllocBlk(std::uint8_t* buffer, std::uint64_t size) {
    sys_AllocBlkBuf = buffer;
    sys_AllocBufSize = size;
    sys_AllocBlkPtr = 0;
}

// Rounded up in 64 bits, so a request near 4 GiB cannot wrap to a tiny block.
void* sys_AllocBlk(std::uint32_t n) {
    const std::uint64_t rounded = (std::uint64_t{n} + 3) & ~std::uint64_t{3};
    if (!sys_AllocBlkBuf || sys_AllocBlkPtr + rounded > sys_AllocBufSize) return nullptr;
    void* p = sys_AllocBlkBuf + sys_AllocBlkPtr;
    sys_AllocBlkPtr += rounded;
    return p;
}

std::int64_t sys_LGetTimeCnt() { return 0; }

void sys_VAssertFunc() { std::puts("sys_VAssertFunc"); }
void sys_VAssertMsgFunc() { std::puts("sys_VAssertMsgFunc"); }
void* malloc3(std::size_t size) { return std::malloc(size); }
void* malloc_forHTML(std::size_t size) { return std::malloc(size); }
void free3(void* p) { std::free(p); }
void free_forHTML(void* p) { std::free(p); }
void* sys_VGetNonCacheArea() { return sys_bNonCacheWorkArea; }
void sys_VWait1u() {}
void sys_VWait() {}
void sys_VOutportExt() {}

void sys_VMciCallbackSystem(std::uint8_t kind, std::uint32_t message) {
    if (kind == 1 && ((message >> 24) & 0xFF) == 0x41 && ((message >> 16) & 0xFF) == 0)
        sys_OHPStatus = ((message >> 8) & 0xFF) == 1 ? 1 : 0;
}

int VDebugPrintfDummy(const char*, ...) { return 0; }
void sys_VSetDebugPrintfFunc(DebugPrintfFn) { sys_VDebugPrintfFunc = VDebugPrintfDummy; }
void sys_VInitDebugPrintf() { sys_VDebugPrintfFunc = VDebugPrintfDummy; }

std::uint64_t sys_LGetFlashCheckSum(const std::uint64_t* first, const std::uint64_t* last) {
    std::uint64_t sum = 0;
    for (const std::uint64_t* p = first; p && last && p <= last; ++p) sum += *p;
    return ~sum;
}

void tmg_VTmpTimerReset() {}
void tmg_VTmpTimerStart() {}
void tmg_VSetTimerCntByTmp(std::uint64_t) {}
std::uint8_t ton_BGetInsPrmSize(std::uint32_t) { return 0; }
std::uint16_t ton_hGetInsDfltPrm(std::uint32_t, std::uint32_t) { return 0; }
std::uint16_t ton_HGetVarDfltPrm(std::uint32_t, std::uint32_t) { return 0; }
std::uint16_t ton_HGetMultiEffDfltPrm(std::uint32_t, std::uint32_t) { return 0; }
std::uint64_t ton_LGetEffTypeChgTime(std::uint32_t) { return 0; }
std::uint8_t est_HGetEffUserTypNum() { return 0xFF; }
std::uint8_t bit_BShortDataBitCount(std::uint64_t x) { return static_cast<std::uint8_t>(std::popcount(x)); }

std::uint16_t rst_HStartLoad_Inz_WEX() { return 0; }
std::uint16_t rst_HEndLoadConv_Dat_WEX() { return 0; }
void rst_VLoadSet_WexSw_FD(std::uint8_t n) {
    if (n < 8) bLoadWexDat_CH |= bt_Bit[n];
}

}  // namespace Arrangio::accomp
