// Table memory: how many words of the host's table memory an instance uses.
// Five modules load curves there (the ring modulators' sine, the level
// followers' sweep curves, VFlanger's sweep) and stop the program by
// assertion when the host gave less. A host whose table size comes from a
// user (nw-ueffect's --table) asks here first, before message 0 and before
// each change of a curve selection, and refuses the size instead.
#pragma once

#include <cstdint>

#include "uEffect/frame/up_frame.h"

namespace keff::up {

// Words the instance's messages use in its present state (variant, memory
// mode, the level followers' curve selection in extra 2); 0 when none.
uint32_t up_TableWordsNeeded(const EffectTypeModule& module, const Prm& p);

// Each table-loading module's own figure, the one its assertion checks.
uint32_t up_RingModTableWords(const Prm& p);
uint32_t up_VFlangerTableWords(const Prm& p);
uint32_t up_DynaFlangerTableWords(const Prm& p);
uint32_t up_DynaFilterTableWords(const Prm& p);
uint32_t up_DynaPhaserTableWords(const Prm& p);

}  // namespace keff::up
