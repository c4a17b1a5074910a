// DynaFilter: a multi-mode filter (six types) whose sweep follows the input
// level through a selectable curve, with resonance, a two-band equaliser and
// dry/wet mixing.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_dyna_follower.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/frame/up_table_memory.h"

namespace keff::up {
namespace {

// Builds one filter effect on the shared follower code: kLayout supplies slot numbers, curve and
// constants, and DynaHandlers joins them to the two functions written here. Type, resonance and
// dry/wet changes end in ownParameter. The chosen type and the wet word share one matrix, so
// typeAndDryWet rebuilds it when either changes and then refreshes resonance, which also depends
// on the type.
constexpr uint32_t kInitCoefficients[25] = {
    0x7FFF0025, 0x7FFF0028, 0x80000022, 0x8000004D, 0x8000004F, 0x00000019, 0x00000043, 0x0400002B, 0xC0000045,
    0x20000050, 0x9DF90054, 0x20000000, 0x20000008, 0x20000007, 0x2000000F, 0x20000044, 0x20000047, 0x00000038,
    0x7FFF0039, 0x0000001D, 0x07FF001A, 0x07FF001B, 0x4000001C, 0x40000042, 0xF333003A};
const ProgramImage<4> kImage{{}, {0, 8, 75, 85}};

constexpr VariantParams kVariants[1] = {{0x6D00,
                                       {211, 212, 213, 342, 247, 248, 214, 215, 216, 8, 163, 163, 21, 22, 28, 29},
                                       {5, 127, 127, 127, 127, 127, 127, 1, 127, 127, 0, 0, 40, 76, 58, 76},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 4, 52, 28, 52}}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kDynaExtras);

constexpr auto kResonanceA = [] {
    std::array<int16_t, 128> t{};
    for (int i = 0; i < 128; ++i) {
        const auto v = 32767 - static_cast<int32_t>(32768.0 * __builtin_pow(2.0, -i / 16.0));
        // Entry 0 comes out as 32767 - 32768 = -1 and is clamped to 0; entry 16 is 16383 and entry
        // 127 is 32634.
        t[i] = static_cast<int16_t>(v < 0 ? 0 : v);
    }
    return t;
}();
constexpr auto kResonanceB = [] {
    std::array<int16_t, 128> t{};
    for (int i = 0; i < 128; ++i) {
        if (i <= 16) t[i] = 0;
        else if (i >= 121) t[i] = 16380;
        else t[i] = static_cast<int16_t>(16383 - static_cast<int32_t>(16384.0 * __builtin_pow(2.0, -(i - 16) / 8.0)));
    }
    return t;
}();

constexpr DynaLayout kLayout{
    "DynaFilter", 1, 2, 4, 5, 6, 7, 8,
    {73.15902f, 14.96f, 134.67601f, 74.976f}, QuarticCurve.data(), 129,
    {0, 0x7FFF}, {0x7FFF, 0},
    {16, 17, 18, 19}, 38, {22, 23}, {31, 32}, 30, 21, {68, 71}, {42, 41},
    {75, 85}, {52, 65}, {0, 0},
    {{3, 1, 2}, {11, 9, 10}}, {{6, 4, 5}, {14, 12, 13}}, {7, 15}, {56, 57, 29}, {45, 48}};

// The cap keeps the result a valid index into the six-entry kPair.
int filterType(const Prm* p) { return p->param[0] > 5 ? 5 : p->param[0]; }

void resonance(Prm* p) {
    const int r = p->param[3] > 127 ? 127 : p->param[3];
    // Types 0 and 1 get 0 in slot 39; with type 2 and setting 24 the words are 21182 and 8191.
    up_Coefs(p, {66, 39}, {kResonanceA[r], filterType(p) > 1 ? kResonanceB[r] : static_cast<int16_t>(0)});
}

void typeAndDryWet(Prm* p) {
    const int16_t g = up_DynaDryWet(p, kLayout);
    static constexpr int kPair[6] = {5, 3, 1, 9, 7, 11};  // first word of each type's pair, from 1
    static constexpr uint16_t kMatrix[12] = {51, 64, 50, 63, 49, 62, 48, 61, 47, 60, 46, 59};
    int16_t m[12] = {};
    const int t = filterType(p);
    // kPair counts from 1, hence the - 1. Type 3 has 9, so m[8] and m[9] carry the gain to slots
    // 47 and 60.
    m[kPair[t] - 1] = g;
    m[kPair[t]] = g;
    // All twelve words go out, zeros included, which silences the pair of the type selected
    // before.
    p->WriteCoefficients(p, 12, m, kMatrix);
    // 62259 becomes -3277 as a signed word.
    up_Coefs(p, {58}, {static_cast<int16_t>(t == 3 || t == 5 ? 0 : 62259)});
    resonance(p);
}

void ownParameter(Prm* p, int index) {
    if (index == 0 || index == 9) typeAndDryWet(p);
    else if (index == 3) resonance(p);
}
using Handlers = DynaHandlers<kLayout, ownParameter, typeAndDryWet>;

void initialise(Prm* p) {
    p->initialising = 1;
    up_DynaTableBase(p, kLayout);
    // 9 is left out because ownParameter sends 0 and 9 to the same typeAndDryWet.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14}) Handlers::parameter(p, index);
    Handlers::initialExtras(p);
    p->initialising = 0;
}

}  // namespace

uint32_t up_DynaFilterTableWords(const Prm& p) { return p.variant == 0 ? up_DynaCurveTableWords(p, kLayout) : 0; }

const EffectTypeModule DynaFilter = up_ModuleRecord<ModuleEntries<kParams>>(
    1, kImage, up_FixedProgram<kInitCoefficients>, up_Dispatch<1, initialise, Handlers::parameter, Handlers::extra>);

}  // namespace keff::up
