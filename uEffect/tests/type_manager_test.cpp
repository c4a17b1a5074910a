// The type map, the module records and the frame's entry points.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "uEffect/up_base_effect_type_manager.h"
#include "uEffect/up_modules.h"

namespace keff::up {
namespace {

// Only reads the map: nothing in this process calls Initialize, so the
// load-time initialiser must have filled it before main.
TEST(TypeMap, IsFilledBeforeMain) {
    ASSERT_NE(TypeMap[51], NO_BASE_EFFECT_TYPE);
    EXPECT_EQ(EffectTypeRows[TypeMap[51]].effectId, 51u);
    EXPECT_EQ(TypeMap[52], NO_BASE_EFFECT_TYPE);
}

TEST(TypeMap, ExactlyTheUnlistedIdsAnswerNoType) {
    // The ids without a type, as ranges.
    const std::pair<int, int> none[] = {{0, 50},    {52, 52},   {54, 55},   {68, 75},   {79, 81},   {86, 88},
                                        {96, 103},  {106, 106}, {110, 113}, {117, 122}, {143, 143}, {145, 152},
                                        {159, 160}, {163, 163}, {165, 180}, {193, 198}, {201, 204}, {208, 213},
                                        {215, 233}, {237, 238}, {240, 250}, {262, 349}};
    std::set<int> expectNone;
    for (auto [a, b] : none)
        for (int i = a; i <= b; ++i) expectNone.insert(i);
    int typed = 0;
    for (int id = 0; id < kTypeMapSize; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TypeMap[id] == NO_BASE_EFFECT_TYPE, expectNone.count(id) == 1);
        if (TypeMap[id] != NO_BASE_EFFECT_TYPE) {
            ++typed;
            EXPECT_EQ(EffectTypeRows[TypeMap[id]].effectId, static_cast<uint32_t>(id));
        }
    }
    EXPECT_EQ(typed, 99);
}

std::string moduleName(const EffectTypeModule* m) {
    for (const ModuleTableEntry& e : ModuleTable)
        if (e.module == m) return e.name;
    return "?";
}

TEST(TypeMap, RowsGiveTheirModuleAndVariant) {
    struct Case {
        uint32_t id;
        const char* module;
        uint16_t variant;
    } cases[] = {{51, "AutoPan2", 0},          {53, "AmpSimulatorModule", 0}, {67, "DriveModule", 11},
                 {85, "DualRotorModule", 1},   {109, "ReflectionModule", 4},  {116, "MultibandModule", 0},
                 {144, "ModulationFamily", 34}, {188, "ReverbModuleB", 11},    {261, "WahModule", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const EffectTypeRow* row = up_FindEffectType(c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(moduleName(row->module), c.module);
        EXPECT_EQ(row->variant, c.variant);
        EXPECT_EQ(row->attributes, 0x0060);
    }
    EXPECT_EQ(up_FindEffectType(52), nullptr);
    EXPECT_EQ(up_FindEffectType(350), nullptr);
}

TEST(TypeMap, SecondInitializeChangesNothing) {
    uint16_t before[kTypeMapSize];
    std::copy(std::begin(TypeMap), std::end(TypeMap), before);
    TypeMap[0] = 7;  // a started manager does not rebuild, so this stays
    Initialize();
    EXPECT_EQ(TypeMap[0], 7);
    TypeMap[0] = before[0];
    EXPECT_TRUE(std::equal(std::begin(TypeMap), std::end(TypeMap), before));
}

TEST(TypeMapDeathTest, DuplicateIdStopsWithTheAssertion) {
    const EffectTypeRow rows[] = {{51, &AutoPan2, 0, 0x60}, {53, &AmpSimulatorModule, 0, 0x60},
                                  {51, &AutoPan2, 1, 0x60}};
    uint16_t map[kTypeMapSize];
    bool started = false;
    EXPECT_DEATH(Initialize(rows, 3, map, &started), "TypeMap\\[id\\] == NO_BASE_EFFECT_TYPE.*|Initialize");
    bool started2 = false;
    Initialize(rows, 2, map, &started2);
    EXPECT_EQ(map[51], 0);
    EXPECT_EQ(map[53], 1);
    EXPECT_EQ(map[52], NO_BASE_EFFECT_TYPE);
}

TEST(ModuleTable, RecordsCarryCountsAndTypeNumbers) {
    struct Case {
        int position;
        uint64_t variants, levels;
        uint16_t firstType, lastType;
    } cases[] = {{0, 2, 4, 0x4701, 0x7901},   {1, 1, 2, 0x4B01, 0x4B01},  {2, 16, 2, 0x4900, 0xF303},
                 {3, 6, 2, 0x5300, 0x5408},   {6, 5, 2, 0x6300, 0x9302},  {9, 7, 2, 0x0900, 0x1402},
                 {11, 1, 5, 0x5E00, 0x5E00},  {12, 4, 4, 0x6900, 0xAE00}, {13, 40, 4, 0x0000, 0x9600},
                 {17, 12, 2, 0x0100, 0x1300}, {24, 13, 2, 0x4E00, 0x7A02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ModuleTable[c.position].name);
        const EffectTypeModule& m = *ModuleTable[c.position].module;
        EXPECT_EQ(m.variantCount, c.variants);
        EXPECT_EQ(m.levelSlotCount, c.levels);
        Prm p;
        p.variant = 0;
        EXPECT_EQ(m.GetTypeNumber(&p, 0), c.firstType);
        EXPECT_EQ(m.GetTypeNumber(&p, 1), 0);
        p.variant = static_cast<uint8_t>(c.variants - 1);
        EXPECT_EQ(m.GetTypeNumber(&p, 0), c.lastType);
        // The level slots lie directly behind the 1152-byte program image.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(m.levelSlots), m.programImage + kProgramImageBytes);
    }
}

}  // namespace
}  // namespace keff::up
