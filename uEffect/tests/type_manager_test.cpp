// The type map, the module records and the frame's entry points.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "uEffect/frame/up_base_effect_type_manager.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Only reads the map: nothing in this process calls Initialize, so the
// load-time initialiser must have filled it before main.
TEST(TypeMap, IsFilledBeforeMain) {
    // The map stores row indexes, so the sentinel has to be ruled out before the next line uses
    // the entry as an index.
    ASSERT_NE(TypeMap[51], NO_BASE_EFFECT_TYPE);
    EXPECT_EQ(EffectTypeRows[TypeMap[51]].effectId, 51u);
    EXPECT_EQ(TypeMap[52], NO_BASE_EFFECT_TYPE);
}

// The ranges are inclusive and hold 251 ids; with the 99 typed ones that makes 350, the first id
// up_FindEffectType is expected to turn down as too large. Giving an id a type means taking it out
// of its range and raising the final count.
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
        // Comparing the two conditions catches both mistakes: a listed id that has a type and an
        // unlisted id that has none.
        EXPECT_EQ(TypeMap[id] == NO_BASE_EFFECT_TYPE, expectNone.count(id) == 1);
        if (TypeMap[id] != NO_BASE_EFFECT_TYPE) {
            ++typed;
            // Checks the way back as well: the row an id leads to must carry that same id, so an
            // entry pointing at a neighbouring row fails.
            EXPECT_EQ(EffectTypeRows[TypeMap[id]].effectId, static_cast<uint32_t>(id));
        }
    }
    EXPECT_EQ(typed, 99);
}

// Finds a module's name by comparing descriptor addresses. An address not in the table gives "?",
// so a wrong row shows up as a readable name mismatch instead of two pointers.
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
        // Fatal on purpose, because the lines below dereference the row.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(moduleName(row->module), c.module);
        EXPECT_EQ(row->variant, c.variant);
        EXPECT_EQ(row->attributes, 0x0060);
    }
    // Two different ways to have no type: 52 is a gap between typed ids, while 350 lies past the
    // last listed range.
    EXPECT_EQ(up_FindEffectType(52), nullptr);
    EXPECT_EQ(up_FindEffectType(350), nullptr);
}

TEST(TypeMap, SecondInitializeChangesNothing) {
    uint16_t before[kTypeMapSize];
    // The test writes to the process-wide map, so it keeps a full copy to compare with and to
    // restore from.
    std::copy(std::begin(TypeMap), std::end(TypeMap), before);
    TypeMap[0] = 7;  // a started manager does not rebuild, so this stays
    Initialize();
    EXPECT_EQ(TypeMap[0], 7);
    // Put back before the comparison, since entry 0 would otherwise differ, and later tests in the
    // same process would find a type at id 0. The check above is an EXPECT, so this line runs even
    // when that check fails.
    TypeMap[0] = before[0];
    EXPECT_TRUE(std::equal(std::begin(TypeMap), std::end(TypeMap), before));
}

TEST(TypeMapDeathTest, DuplicateIdStopsWithTheAssertion) {
    // Id 51 stands in rows 0 and 2. Passing a count of 3 includes the clash and a count of 2
    // leaves it out, so one array serves both runs.
    const EffectTypeRow rows[] = {{51, &AutoPan2, 0, 0x60}, {53, &AmpSimulatorModule, 0, 0x60},
                                  {51, &AutoPan2, 1, 0x60}};
    // A local map and flag keep the global ones untouched. The map starts uninitialised, so the
    // check on id 52 below also shows that Initialize writes the sentinel to entries without a
    // row.
    uint16_t map[kTypeMapSize];
    bool started = false;
    EXPECT_DEATH(Initialize(rows, 3, map, &started), "TypeMap\\[id\\] == NO_BASE_EFFECT_TYPE.*|Initialize");
    bool started2 = false;
    Initialize(rows, 2, map, &started2);
    // The stored value is the position in rows, not the id: 51 is row 0 and 53 is row 1.
    EXPECT_EQ(map[51], 0);
    EXPECT_EQ(map[53], 1);
    EXPECT_EQ(map[52], NO_BASE_EFFECT_TYPE);
}

// A type number holds the type in the high byte and the sub-type in the low one: 0x4701 is 71:1
// and 0x7901 is 121:1. The cases give the numbers of the first and last variant, so a table that
// is shifted or cut short shows at one end.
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
        // Only index 0 yields the type number; index 1 must answer 0.
        EXPECT_EQ(m.GetTypeNumber(&p, 1), 0);
        p.variant = static_cast<uint8_t>(c.variants - 1);
        EXPECT_EQ(m.GetTypeNumber(&p, 0), c.lastType);
        // The level slots lie directly behind the 1152-byte program image.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(m.levelSlots), m.programImage + kProgramImageBytes);
    }
}


// Every variant's type number, as the module table lists them (type:sub-type).
TEST(ModuleTable, EveryVariantAnswersItsTypeNumber) {
    // String m belongs to ModuleTable[m], and its items follow the variant order. A new module
    // needs its string at the same position, because an initialiser left out would be a null
    // pointer. Where a list spans two literals, the space at the end of the first keeps the last
    // item and the next one apart.
    const char* const lists[kModuleCount] = {
        "71:1 121:1", "75:1",
        "73:0 74:0 75:0 73:1 96:0 96:1 95:0 95:1 101:0 101:1 100:0 100:1 243:0 243:1 243:2 243:3",
        "83:0 81:0 84:0 171:0 172:0 84:8", "110:0", "109:0", "99:0 99:1 147:0 147:1 147:2", "111:0",
        "69:1 69:2 69:3 86:1 86:2 86:3", "9:0 9:1 10:0 11:0 20:0 20:1 20:2", "115:0", "94:0",
        "105:0 106:0 170:1 174:0",
        "0:0 64:0 65:0 65:1 65:2 65:8 66:0 66:1 66:2 66:8 65:3 65:4 65:5 65:6 65:7 67:0 67:1 67:8 67:7 68:0 5:0 6:0 "
        "7:0 8:0 21:0 21:8 22:0 69:0 86:0 70:0 71:0 88:0 107:0 141:0 119:0 148:0 148:1 120:0 121:0 150:0",
        "80:0 80:1 87:0 76:0 77:0 85:0 153:0 153:1", "72:0 72:8 108:0 166:0",
        "134:0 134:1 134:2 134:3 134:4 134:5 134:6 134:7 135:1 135:2 135:3 135:4",
        "1:0 1:1 2:0 2:1 2:2 3:0 3:1 4:0 16:0 17:0 18:0 19:0", "113:0 112:0",
        "73:8 74:8 75:8 243:6 243:7 243:8 243:9 243:10 243:11", "93:0", "98:2 98:0 98:3 98:1 103:1 103:0", "104:0",
        "97:0 97:1 102:0 102:1 243:4 243:5",
        "78:0 82:0 78:1 78:2 82:1 82:2 82:8 79:0 79:1 79:2 122:0 122:1 122:2"};
    for (int m = 0; m < kModuleCount; ++m) {
        SCOPED_TRACE(ModuleTable[m].name);
        std::istringstream in(lists[m]);
        uint64_t variant = 0;
        // The stream splits at blanks, and variant counts the items read: in the fourth list, 84:8
        // is item 5 and must give 84 * 256 + 8 = 0x5408.
        for (std::string item; in >> item; ++variant) {
            const auto colon = item.find(':');
            const int type = std::stoi(item.substr(0, colon)), sub = std::stoi(item.substr(colon + 1));
            Prm p;
            p.variant = static_cast<uint8_t>(variant);
            EXPECT_EQ(ModuleTable[m].module->GetTypeNumber(&p, 0), type * 256 + sub) << variant;
            EXPECT_EQ(ModuleTable[m].module->GetTypeNumber(&p, 3), 0);
        }
        // After the loop variant equals the number of items, so a list that is too short or too
        // long fails here.
        EXPECT_EQ(variant, ModuleTable[m].module->variantCount);
        Prm beyond;
        beyond.variant = static_cast<uint8_t>(variant);
        // The first variant past the end must answer 0. Zero alone does not prove an error, since
        // 0:0 is a real type number in one of the lists.
        EXPECT_EQ(ModuleTable[m].module->GetTypeNumber(&beyond, 0), 0);
    }
}

}  // namespace
}  // namespace keff::up
