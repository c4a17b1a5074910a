// The type manager and the library's load-time initialisers. C++ orders static
// initialisation only within one translation unit, so all of them sit here, in
// the order the library needs: the global base object (whose set-up builds the
// type map), then the floating-point copy of the wave tables.
#include "uEffect/frame/up_base_effect_type_manager.h"

#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_assert.h"

namespace keff::up {

uint16_t TypeMap[kTypeMapSize];

namespace {
bool gStarted = false;
}

void Initialize(const EffectTypeRow* rows, std::size_t count, uint16_t* map, bool* started) {
    if (*started) return;
    *started = true;
    for (int i = 0; i < kTypeMapSize; ++i) map[i] = NO_BASE_EFFECT_TYPE;
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t id = rows[i].effectId;
        UP_ASSERT(id < kTypeMapSize && map[id] == NO_BASE_EFFECT_TYPE, "TypeMap[id] == NO_BASE_EFFECT_TYPE",
                  "Initialize");
        map[id] = static_cast<uint16_t>(i);
    }
}

void Initialize() { Initialize(EffectTypeRows, kEffectTypeRowCount, TypeMap, &gStarted); }

const EffectTypeRow* up_FindEffectType(uint32_t effectId) {
    if (effectId >= kTypeMapSize || TypeMap[effectId] == NO_BASE_EFFECT_TYPE) return nullptr;
    return &EffectTypeRows[TypeMap[effectId]];
}

CSefUpBaseEffTypBase::~CSefUpBaseEffTypBase() = default;

// Load-time initialisers, in order.
namespace {
CSefUpBaseEffTypBase gBase;
const bool gTypeMapBuilt = (Initialize(), true);
const bool gWaveTablesConverted = (up_WalkWaveTables(up_ConvertWaveTable), true);
}  // namespace

}  // namespace keff::up
