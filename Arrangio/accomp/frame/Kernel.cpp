#include "Arrangio/accomp/frame/Kernel.h"

#include <cstring>

#include "Arrangio/accomp/frame/Apm.h"

namespace Arrangio::accomp {

WaitFlag gl_waitFlg[kWaitFlagCount];
std::uint8_t gl_idList[kIdListSize];

std::int32_t _kernel_intfc_slp_tsk_p_tr() { return E_OK; }
std::int32_t _kernel_intfc_rot_rdq_p_tr(std::int32_t) { return E_OK; }
std::int32_t _kernel_intfc_chg_ims_p_tr(std::int32_t) { return E_OK; }

std::int32_t _kernel_intfc_set_flg_p_tr(std::int32_t id, std::uint64_t bits) {
    if (id < 0 || id >= kWaitFlagCount) return E_ID;
    gl_waitFlg[id].pattern |= bits;
    return E_OK;
}

std::int32_t _kernel_intfc_wai_flg_p_tr(std::int32_t id, std::uint64_t pattern, std::uint32_t,
                                        std::uint64_t* out) {
    if (id < 0 || id >= kWaitFlagCount) {
        if (out) *out = 0;
        return E_ID;
    }
    const std::uint64_t got = gl_waitFlg[id].pattern & pattern;
    gl_waitFlg[id].pattern &= ~got;
    if (out) *out = got;
    return E_OK;
}

void initMyKernel() {}

void initMyItron() {
    std::memset(gl_idList, 0, sizeof gl_idList);
    for (auto& f : gl_waitFlg) f = WaitFlag{0, 0};
}

void initMyCantor8() { apm_VMainApm(); }

void termMyCantor8() {}

}  // namespace Arrangio::accomp
