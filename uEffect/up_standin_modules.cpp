// Stand-ins for the module records of positions 16 and 17: variant counts,
// level slot counts and type numbers, with entry points that describe nothing
// (no program lists, no parameters, no handler). The second part of the
// effect-type library (the modulation and delay family, the reverbs and the
// modules of effect ids 123 to 261) replaces each with its module.
#include <cstdint>

#include "uEffect/up_modules.h"

namespace keff::up::standin {
namespace {

template <int N>
struct StandIn {
    uint16_t typeNumbers[N];
};

void noProgram(Prm*, ProgramDescriptor* out) { *out = ProgramDescriptor{}; }
void noParamMap(Prm*, int, uint16_t* count, const uint16_t** list) {
    *count = 0;
    *list = nullptr;
}
uint16_t noRange(Prm*, int, int) { return 0; }
void noDispatch(Prm*, int, int) {}

template <const auto& Record>
uint16_t typeNumber(Prm* p, int request) {
    constexpr int n = sizeof(Record.typeNumbers) / sizeof(Record.typeNumbers[0]);
    return request == 0 && p->variant < n ? Record.typeNumbers[p->variant] : 0;
}

constexpr StandIn<12> kReverbModuleA{{34304, 34305, 34306, 34307, 34308, 34309, 34310, 34311, 34561, 34562, 34563, 34564}};
const ProgramImage<2> kReverbModuleAImage{};

constexpr StandIn<12> kReverbModuleB{{256, 257, 512, 513, 514, 768, 769, 1024, 4096, 4352, 4608, 4864}};
const ProgramImage<2> kReverbModuleBImage{};

}  // namespace

const EffectTypeModule ReverbModuleA = {12, kReverbModuleAImage.program, noProgram, noParamMap, noRange,
    typeNumber<kReverbModuleA>, noDispatch, kReverbModuleAImage.levelSlots, 2};
const EffectTypeModule ReverbModuleB = {12, kReverbModuleBImage.program, noProgram, noParamMap, noRange,
    typeNumber<kReverbModuleB>, noDispatch, kReverbModuleBImage.levelSlots, 2};

}  // namespace keff::up::standin
