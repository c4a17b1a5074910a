// The engine's kernel surroundings: the event-flag table and object-id list,
// the five kernel services the engine calls, and the start-up chain.
//
// The engine was written as a task of a real-time kernel; here it has no task,
// timer or thread. Every service returns at once and nothing ever waits. The
// other kernel services and the kernel's configuration, vector and trap tables
// are left out: nothing in the engine calls or reads them.
//
// Thread: every engine function (this header and every other of accomp/) runs
// on the thread that holds the bouncer's renderMutex(), one render at a time.
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

constexpr int kWaitFlagCount = 101;
constexpr int kIdListSize = 202;

struct WaitFlag {
    std::uint64_t pattern;
    std::uint32_t word;
};

extern WaitFlag gl_waitFlg[kWaitFlagCount];
extern std::uint8_t gl_idList[kIdListSize];

constexpr std::int32_t E_OK = 0;
constexpr std::int32_t E_ID = -18;  // a flag number outside the table

// The five services. set_flg ORs bits into the flag; wai_flg hands over the
// bits of `pattern` that are set and clears them, whatever `mode` says, and
// never waits.
std::int32_t _kernel_intfc_slp_tsk_p_tr();
std::int32_t _kernel_intfc_rot_rdq_p_tr(std::int32_t priority);
std::int32_t _kernel_intfc_set_flg_p_tr(std::int32_t id, std::uint64_t bits);
std::int32_t _kernel_intfc_wai_flg_p_tr(std::int32_t id, std::uint64_t pattern, std::uint32_t mode,
                                        std::uint64_t* out);
std::int32_t _kernel_intfc_chg_ims_p_tr(std::int32_t level);

// Start-up, in this order, for every render; running it again gives a fresh
// engine.
void initMyKernel();
void initMyItron();
void initMyCantor8();
void termMyCantor8();

}  // namespace Arrangio::accomp
