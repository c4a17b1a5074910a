#include "uEffect/frame/up_table_memory.h"

#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

struct TableUser {
    const EffectTypeModule* module;
    uint32_t (*words)(const Prm&);
};

// Every module that calls LoadTable; the others never touch table memory.
const TableUser kTableUsers[] = {
    {&RingModModule, up_RingModTableWords}, {&VFlanger, up_VFlangerTableWords},
    {&DynaFlanger, up_DynaFlangerTableWords}, {&DynaFilter, up_DynaFilterTableWords},
    {&DynaPhaser, up_DynaPhaserTableWords},
};

}  // namespace

uint32_t up_TableWordsNeeded(const EffectTypeModule& module, const Prm& p) {
    for (const TableUser& u : kTableUsers)
        if (u.module == &module) return u.words(p);
    return 0;
}

}  // namespace keff::up
