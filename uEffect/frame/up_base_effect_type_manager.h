// The type manager: the 99 effect-type rows (effect id, module, variant) and
// `TypeMap`, which finds a row by effect id. Both are read-only after load:
// the load-time initialisers of up_base_effect_type_manager.cpp build the map
// and convert the wave tables before main.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uEffect/frame/up_frame.h"

namespace keff::up {

constexpr uint16_t NO_BASE_EFFECT_TYPE = 0xFFFF;
constexpr int kTypeMapSize = 350;
constexpr int kEffectTypeRowCount = 99;

struct EffectTypeRow {
    uint32_t effectId;
    const EffectTypeModule* module;
    uint16_t variant;
    uint16_t attributes;  // 0x0060 in every row; the library never reads it
};

extern const EffectTypeRow EffectTypeRows[kEffectTypeRowCount];
extern uint16_t TypeMap[kTypeMapSize];

// Builds TypeMap from the shipped rows, once.
void Initialize();
// The same over any row list, map and started flag; a duplicate effect id stops
// the program with the assertion "TypeMap[id] == NO_BASE_EFFECT_TYPE".
void Initialize(const EffectTypeRow* rows, std::size_t count, uint16_t* map, bool* started);

// The row of an effect id, or null.
const EffectTypeRow* up_FindEffectType(uint32_t effectId);

class CSefUpBaseEffTypBase {
public:
    virtual ~CSefUpBaseEffTypBase();
};

}  // namespace keff::up
