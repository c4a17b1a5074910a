/*
 * Turns a variation type into an algorithm number and supplies what that number needs: default
 * parameters, their ranges, the control parameter, an output scale, a program and a fixed register
 * set. Build fills the default and range tables once at start-up, and CVarUpPrm hands them to its
 * base class. CVarUpCalc copies the fixed set into its register image, then CalculateParameter
 * passes each parameter to the routine of the algorithm's family, which overwrites some of those
 * registers. The algorithm number indexes every table, so a new algorithm needs an entry in each
 * and a branch in the dispatcher.
 */
#include "sources_softsynth/effects/Cho.h"
#include "sources_softsynth/effects/Rev.h"
#include "sources_softsynth/effects/Var.h"

#include <initializer_list>
#include <array>

namespace keff::vx30 {
namespace {

using Params = std::array<uint16_t, 16>;
using Ranges = std::array<PrmRange, 16>;

// Everything starts at zero. Algorithms 0 and 1 appear in no range row, so their hasRanges stays
// false and CVarUpPrm passes a null range pointer for them.
struct VarTables {
    Params defaults[kVarAlgorithms] {};
    Ranges ranges[kVarAlgorithms] {};
    bool hasRanges[kVarAlgorithms] {};
};

// One run of parameters sharing a range; parameter numbers here run 1..16.
struct Span {
    // Both ends are inclusive; a single parameter has first equal to last.
    uint8_t first, last;
    int16_t lo, hi;
};
// The ranges of a group of algorithms: those of `base` (another algorithm,
// kNoBase or kReverbBase), then the two-band EQ's four ranges from parameter
// `eqFirst` (0: none), then the spans.
constexpr int kNoBase = -1, kReverbBase = -2;
// A row may only build on an algorithm that an earlier row has filled, because LoadRanges copies
// the base from the table as it stands. So the row of 2 precedes that of 8, 22 precedes 23, and 24
// precedes 26.
struct RangeRow {
    std::initializer_list<int> algorithms;
    int base;
    uint8_t eqFirst;
    std::initializer_list<Span> spans;
};
const RangeRow kRangeRows[] = {
    {{2, 3, 4, 5, 6, 7, 19, 20}, kNoBase, 6,
     {{1, 2, 0, 127}, {3, 3, 1, 127}, {4, 4, 0, 127}, {10, 10, 1, 127}, {15, 15, 0, 1}}},
    {{8, 9, 21}, 2, 0, {{4, 4, 0, 63}, {14, 14, 4, 124}}},
    {{10}, kNoBase, 6, {{1, 3, 0, 127}, {10, 10, 1, 127}}},
    {{11}, kNoBase, 6, {{1, 2, 0, 127}, {10, 10, 1, 127}}},
    {{12}, kNoBase, 6, {{1, 3, 0, 127}, {14, 14, 4, 124}, {15, 15, 0, 1}}},
    {{13}, kNoBase, 6, {{1, 3, 0, 127}, {4, 4, 0, 5}}},
    {{14}, kNoBase, 13, {{1, 4, 1, 7150}, {5, 5, 1, 127}, {6, 6, 0, 127}, {7, 7, 1, 10}, {10, 10, 1, 127}}},
    {{15}, kNoBase, 13, {{1, 4, 1, 7150}, {5, 5, 1, 127}, {6, 6, 1, 10}, {10, 10, 1, 127}}},
    {{16}, kNoBase, 13,
     {{1, 1, 1, 3550}, {2, 2, 1, 127}, {3, 3, 1, 3550}, {4, 4, 1, 127}, {5, 5, 1, 10}, {6, 7, 1, 3550},
      {8, 8, 0, 127}, {10, 10, 1, 127}}},
    {{17}, kNoBase, 13, {{1, 2, 1, 3550}, {3, 3, 1, 127}, {4, 4, 0, 2}, {5, 5, 1, 10}, {10, 10, 1, 127}}},
    {{18}, kNoBase, 1, {}},
    {{22}, kNoBase, 6, {{1, 3, 0, 127}, {4, 4, 1, 127}, {10, 10, 1, 127}, {11, 11, 6, 10}}},
    {{23}, 22, 0, {{11, 11, 3, 5}, {13, 13, 4, 124}}},
    {{24, 25}, kNoBase, 0,
     {{1, 1, 0, 5}, {2, 2, 0, 44}, {3, 3, 0, 10}, {4, 4, 0, 63}, {5, 5, 1, 127}, {6, 6, 0, 52}, {7, 7, 34, 60},
      {10, 10, 1, 127}, {11, 11, 0, 10}, {12, 12, 0, 3}, {13, 13, 1, 10}}},
    {{26, 27}, 24, 0, {{1, 1, 0, 1}}},
    {{28, 29}, kNoBase, 0,
     {{1, 1, 0, 127}, {2, 2, 8, 40}, {3, 3, 52, 76}, {4, 4, 34, 60}, {5, 5, 0, 127}, {7, 7, 28, 54}, {8, 8, 52, 76},
      {9, 9, 10, 120}, {10, 10, 1, 127}, {11, 11, 0, 127}}},
    {{30}, kNoBase, 0,
     {{1, 1, 0, 127}, {2, 2, 0, 3}, {3, 3, 34, 60}, {4, 4, 0, 127}, {10, 10, 1, 127}, {11, 11, 0, 127}}},
    {{31}, kNoBase, 0,
     {{1, 1, 52, 76}, {2, 2, 28, 54}, {3, 3, 52, 76}, {4, 4, 10, 120}, {5, 5, 52, 76}, {6, 6, 8, 40}, {7, 7, 28, 58}}},
    {{32, 33, 34, 35, 36, 37, 38, 39}, kReverbBase, 0, {{10, 10, 1, 127}}},
    {{40}, kNoBase, 6, {{1, 3, 0, 127}, {4, 4, 10, 120}, {10, 10, 1, 127}}},
    {{41, 42, 43}, kNoBase, 0, {{1, 1, 0, 127}, {2, 2, 1, 127}, {3, 3, 0, 52}, {4, 4, 34, 60}, {10, 10, 1, 127}}},
};

// Parameter numbers start at 1 and array slots at 0, hence p - 1.
void Apply(Ranges& r, const Span& s) {
    for (int p = s.first; p <= s.last; ++p) r[p - 1] = {s.lo, s.hi};
}

void LoadRanges(VarTables& t) {
    // Low frequency, low gain, high frequency, high gain.
    constexpr Span kEq[4] = {{0, 0, 8, 40}, {1, 1, 52, 76}, {2, 2, 28, 58}, {3, 3, 52, 76}};
    for (const RangeRow& row : kRangeRows) {
        // A parameter that no step below covers keeps the range 0 to 0, so any value written to it
        // clamps to 0.
        Ranges r {};
        if (row.base == kReverbBase)
            for (int i = 0; i < 16; ++i) r[i] = kRevRanges[i];
        else if (row.base != kNoBase)
            r = t.ranges[row.base];
        if (row.eqFirst != 0)
            for (Span s : kEq) {
                // The loop variable is a copy, so kEq keeps its offsets 0 to 3. With eqFirst 6
                // they become parameters 6 to 9, with 13 they become 13 to 16.
                s.first = s.last = static_cast<uint8_t>(s.first + row.eqFirst);
                Apply(r, s);
            }
        // The row's own spans come last and win over the base. Algorithm 8 takes 0 to 127 for
        // parameter 4 from algorithm 2, then narrows it to 0 to 63.
        for (const Span& s : row.spans) Apply(r, s);
        for (int a : row.algorithms) {
            t.ranges[a] = r;
            t.hasRanges[a] = true;
        }
    }
}

VarTables Build() {
    VarTables t;
    auto def = [&](int a, Params p) { t.defaults[a] = p; };
    auto fromArray = [](const uint16_t* v) {
        Params p {};
        for (int i = 0; i < 16; ++i) p[i] = v[i];
        return p;
    };
    // The chorus defaults sit in consecutive rows although the algorithm numbers have a gap: 2 to
    // 9 read rows 1 to 8, and 19 to 21 read rows 9 to 11.
    for (int a = 2; a <= 9; ++a) def(a, fromArray(kChoDefaults[a - 1]));
    for (int a = 19; a <= 21; ++a) def(a, fromArray(kChoDefaults[a - 10]));
    // Algorithms 32 to 39 read rows 1 to 8 of the reverb defaults.
    for (int a = 32; a <= 39; ++a) def(a, fromArray(kRevDefaults[a - 31]));
    // These lists are ordered by parameter number, so the tenth value belongs to index 9, the
    // control parameter of many algorithms. They are stored as written, without being checked
    // against the ranges, so a changed default has to be kept within its range by hand.
    def(10, {12, 25, 16, 0, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, 0, 0});
    def(11, {81, 35, 0, 0, 0, 24, 60, 45, 54, 127, 33, 52, 30, 0, 0, 0});
    def(12, {83, 56, 0, 0, 0, 28, 64, 46, 64, 127, 40, 64, 10, 64, 0, 0});
    def(13, {76, 80, 32, 5, 0, 28, 64, 46, 64, 127, 40, 64, 10, 0, 0, 0});
    def(14, {3333, 1667, 5000, 5000, 74, 100, 10, 0, 0, 32, 0, 0, 28, 64, 46, 64});
    def(15, {2500, 3750, 3752, 3750, 87, 10, 0, 0, 0, 32, 0, 0, 28, 64, 46, 64});
    def(16, {1700, 80, 1780, 80, 10, 1700, 1780, 0, 0, 40, 0, 0, 28, 64, 46, 64});
    def(17, {1700, 1750, 111, 1, 10, 0, 0, 0, 0, 32, 0, 0, 28, 64, 46, 64});
    def(18, {28, 70, 46, 70, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0});
    def(22, {8, 111, 74, 104, 0, 28, 64, 46, 64, 64, 6, 0, 0, 0, 0, 0});
    def(23, {8, 111, 74, 108, 0, 28, 64, 46, 64, 64, 5, 0, 4, 0, 0, 0});
    def(24, {0, 19, 5, 16, 64, 0, 46, 0, 0, 32, 5, 0, 10, 0, 0, 0});
    def(25, {2, 7, 10, 16, 64, 3, 46, 0, 0, 32, 5, 2, 10, 0, 0, 0});
    def(26, {0, 15, 6, 2, 64, 0, 44, 0, 0, 32, 4, 3, 10, 0, 0, 0});
    def(27, {1, 19, 8, 3, 64, 0, 47, 0, 0, 32, 6, 3, 10, 0, 0, 0});
    def(28, {40, 20, 72, 53, 48, 0, 43, 74, 10, 127, 120, 0, 0, 0, 0, 0});
    def(29, {29, 24, 68, 45, 55, 0, 41, 72, 10, 127, 104, 0, 0, 0, 0, 0});
    def(30, {39, 1, 48, 55, 0, 0, 0, 0, 0, 127, 112, 0, 0, 0, 0, 0});
    def(31, {70, 34, 60, 10, 70, 28, 46, 0, 0, 127, 0, 0, 0, 0, 0, 0});
    def(40, {70, 56, 39, 25, 0, 28, 66, 46, 64, 127, 0, 0, 0, 0, 0, 0});
    def(41, {63, 97, 0, 48, 0, 0, 0, 0, 0, 64, 2, 0, 0, 0, 0, 0});
    def(42, {55, 105, 0, 50, 0, 0, 0, 0, 0, 64, 1, 0, 0, 0, 0, 0});
    def(43, {43, 110, 14, 53, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0});

    LoadRanges(t);
    return t;
}

// Initialised at run time. kRangeRows must stay above it, since objects in one source file are
// initialised in the order of their definitions and Build reads those rows.
const VarTables kVar = Build();

// The result is an index from 0, or 255 when the algorithm has no control parameter. Algorithm 40
// answers 2, its third parameter.
uint8_t ControlIndex(uint16_t a) {
    switch (a) {
    case 0: case 18: case 31: return 255;
    case 11: case 12: case 13: case 28: case 29: case 30: return 0;
    case 40: return 2;
    default: return 9;
    }
}

// One entry per algorithm, in order. The late variants repeat the value of their family: 19 has
// the 63 of 2 to 4, 20 the 48 of 5 to 7, and 21 the 45 of 8 and 9.
constexpr int16_t kVarScale[kVarAlgorithms] = {0,  0,  63, 63, 63, 48, 48, 48, 45, 45, 37, 56, 56, 45, 45,
                                               45, 45, 45, 45, 63, 48, 45, 45, 45, 45, 45, 45, 45, 63, 63,
                                               63, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45};

// Values are indices into kFixedSets, and several algorithms may share a set: 28 to 30 use 14,
// while 31 has 15 to itself.
constexpr uint8_t kFixedSetOf[kVarAlgorithms] = {0,  0,  2,  2,  2,  3,  3,  3,  4,  4,  5,  6,  7,  8,  9,
                                                 9,  10, 10, 1,  2,  3,  4,  11, 12, 13, 13, 13, 13, 14, 14,
                                                 14, 15, 16, 16, 16, 16, 16, 17, 17, 16, 18, 19, 19, 19};

// A fixed register set: the set `base` (or kNoBase), then each fill writes
// its word into its coefficient or delay registers.
enum FillKind : uint8_t { kCoef, kDelay };
// Register numbers are kept in a byte, so they must not exceed 255; the words are 16 bits wide
// because delays reach 18427.
struct Fill {
    FillKind kind;
    uint16_t word;
    std::initializer_list<uint8_t> regs;
};
// The fills are written after the base, so a register named in both ends with the fill's word.
struct FixedSet {
    int base;
    std::initializer_list<Fill> fills;
};
// A set with a base lists only its differences. Set 4 is set 2 with register 121 changed from 512
// to 0, and set 17 replaces seven of the eight delays of set 16, keeping 18427 in register 39.
const FixedSet kFixedSets[20] = {
    {kNoBase, {{kDelay, 256, {62}}}},  // 0
    {kNoBase, {{kCoef, 128, {109, 112, 127, 153, 156, 168}}, {kCoef, 512, {178, 184}}, {kDelay, 256, {62}}}},  // 1
    // 2
    {kNoBase,
     {{kCoef, 128, {109, 112}}, {kCoef, 256, {111, 122}}, {kCoef, 1023, {113, 123}}, {kCoef, 927, {114, 124}},
      {kCoef, 960, {115, 125}}, {kCoef, 512, {120, 121, 159, 161, 173}}, {kDelay, 1, {58}}, {kDelay, 256, {62}}}},
    // 3
    {2,
     {{kCoef, 683, {121}}, {kCoef, 341, {136, 141}}, {kCoef, 256, {137, 142}}, {kCoef, 1023, {138, 143}},
      {kCoef, 927, {139, 144}}, {kCoef, 960, {140, 145}}}},
    {2, {{kCoef, 0, {121}}}},  // 4
    // 5
    {kNoBase,
     {{kCoef, 512, {109, 120, 170}}, {kCoef, 256, {112, 142}}, {kCoef, 683, {121, 132}}, {kCoef, 341, {136, 141}},
      {kCoef, 1023, {143}}, {kCoef, 927, {144}}, {kCoef, 960, {145}}, {kDelay, 1, {58}}, {kDelay, 256, {62}}}},
    // 6
    {kNoBase,
     {{kCoef, 256, {109}}, {kCoef, 128, {112}}, {kCoef, 512, {120, 170}}, {kCoef, 683, {121}}, {kCoef, 341, {136}},
      {kCoef, 768, {141}}, {kDelay, 2, {40, 45, 51, 56}}, {kDelay, 3, {41, 46, 52, 57}}, {kDelay, 1, {58}},
      {kDelay, 256, {62}}}},
    // 7
    {kNoBase,
     {{kCoef, 1008, {116, 132}}, {kCoef, 512, {118, 120, 134, 173, 180, 185}}, {kDelay, 2, {40}}, {kDelay, 3, {41}},
      {kDelay, 1, {58}}, {kDelay, 256, {62}}}},
    // 8
    {kNoBase,
     {{kCoef, 1008, {116, 132}}, {kCoef, 512, {118, 120, 134, 170}}, {kCoef, 256, {180, 185}}, {kDelay, 2, {40, 45}},
      {kDelay, 3, {41, 46}}, {kDelay, 1, {58}}, {kDelay, 256, {62}}}},
    {kNoBase, {{kCoef, 128, {109, 112}}, {kCoef, 512, {170}}, {kDelay, 1, {58}}, {kDelay, 256, {62}}}},  // 9
    {kNoBase, {{kCoef, 128, {109, 112}}, {kCoef, 512, {173}}, {kDelay, 1, {58}}, {kDelay, 256, {62}}}},  // 10
    // 11
    {kNoBase,
     {{kCoef, 256, {132, 133}},
      {kCoef, 512,
       {122, 137, 138, 141, 142, 145, 146, 149, 150, 153, 154, 160, 169, 170, 173, 174, 177, 178, 181, 182, 185, 186}},
      {kDelay, 256, {62}}}},
    {11, {{kCoef, 512, {132, 159}}, {kCoef, 0, {133, 160}}}},  // 12
    // 13
    {kNoBase,
     {{kCoef, 256, {109, 110}}, {kCoef, 512, {160, 187}}, {kDelay, 865, {44}}, {kDelay, 3223, {45}},
      {kDelay, 1801, {46}}, {kDelay, 2428, {52}}, {kDelay, 3059, {61}}, {kDelay, 3141, {62}}}},
    {kNoBase, {{kCoef, 512, {109, 110}}, {kDelay, 256, {60}}}},  // 14
    // 15
    {kNoBase,
     {{kCoef, 256, {109, 110}}, {kCoef, 128, {118, 122, 125, 128}}, {kCoef, 512, {145, 161, 176, 179}},
      {kDelay, 256, {60}}}},
    // 16
    {kNoBase,
     {{kCoef, 256, {109, 110}}, {kCoef, 128, {129, 132}}, {kCoef, 512, {143, 144, 145, 146, 156, 157, 158, 159}},
      {kDelay, 18427, {39}}, {kDelay, 1256, {41}}, {kDelay, 2914, {54}}, {kDelay, 3744, {56}}, {kDelay, 8315, {58}},
      {kDelay, 2233, {60}}, {kDelay, 12236, {61}}, {kDelay, 15532, {62}}}},
    // 17
    {16,
     {{kDelay, 1467, {41}}, {kDelay, 3983, {54}}, {kDelay, 5303, {56}}, {kDelay, 8912, {58}}, {kDelay, 2725, {60}},
      {kDelay, 12305, {61}}, {kDelay, 15527, {62}}}},
    // 18
    {kNoBase,
     {{kCoef, 512, {110, 127, 139, 141, 152, 154}}, {kCoef, 128, {136, 149}}, {kCoef, 513, {138, 151}},
      {kDelay, 256, {59}}}},
    // 19
    {kNoBase,
     {{kCoef, 181, {109, 110}}, {kCoef, 128, {112, 115, 121, 125, 129, 132, 164, 178}},
      {kCoef, 512, {143, 156, 167, 172, 174, 185, 187}}, {kCoef, 256, {168, 169, 179, 180, 182, 183}},
      {kDelay, 4616, {36}}, {kDelay, 4615, {39}}, {kDelay, 1467, {41}}, {kDelay, 4624, {52}}, {kDelay, 4618, {53}},
      {kDelay, 3551, {54}}, {kDelay, 4617, {56}}, {kDelay, 4620, {57}}, {kDelay, 4619, {58}}, {kDelay, 4622, {59}},
      {kDelay, 2725, {60}}, {kDelay, 4621, {61}}, {kDelay, 4623, {62}}}},
};

}  // namespace

// The lsb picks a variant, and one that is not listed mostly falls back to the msb's basic type:
// 65/8 gives 19, but 65/5 gives 2. Some listed variants of 69, 73, 74, 75 and 78 give 0, no
// effect, as does an unknown msb.
uint16_t VarTypeToAlgorithm(uint8_t msb, uint8_t lsb) {
    switch (msb) {
    case 1: return lsb == 1 ? 33 : 32;
    case 2: return lsb == 1 ? 35 : lsb == 2 ? 36 : 34;
    case 3: return lsb == 1 ? 38 : 37;
    case 4: return 39;
    case 5: return 14;
    case 6: return 15;
    case 7: return 16;
    case 8: return 17;
    case 9: return lsb == 1 ? 25 : 24;
    case 10: return 26;
    case 11: return 27;
    case 20: return lsb == 1 ? 42 : lsb == 2 ? 43 : 41;
    case 65: return lsb == 1 ? 3 : lsb == 2 ? 4 : lsb == 8 ? 19 : 2;
    case 66: return lsb == 1 ? 6 : lsb == 2 ? 7 : lsb == 8 ? 20 : 5;
    case 67: return lsb == 1 ? 9 : lsb == 8 ? 21 : 8;
    case 68: return 10;
    case 69: return (lsb >= 1 && lsb <= 3) ? 0 : 11;
    case 70: return 12;
    case 71: return 13;
    case 72: return lsb == 8 ? 23 : 22;
    case 73: return (lsb == 1 || lsb == 8 || lsb == 16) ? 0 : 28;
    case 74: return lsb == 8 ? 0 : 29;
    case 75: return (lsb == 1 || lsb == 8 || (lsb >= 16 && lsb <= 23)) ? 0 : 30;
    case 76: return 31;
    case 77: return 18;
    case 78: return (lsb == 1 || lsb == 2 || lsb == 17 || lsb == 18) ? 0 : 40;
    default: return 0;
    }
}

// Algorithms outside the listed ranges run program 0. PrepareType also stores this number as
// formatRow_, so moving an algorithm to another program changes that row as well.
int VarProgram(uint16_t a) {
    if (a >= 22 && a <= 23) return 1;
    if (a >= 24 && a <= 31) return 2;
    if (a >= 32 && a <= 43) return 3;
    return 0;
}

// A number past the table gets set 0, which holds a single delay word.
int VarFixedSet(uint16_t a) { return a < kVarAlgorithms ? kFixedSetOf[a] : 0; }

// An algorithm past the tables gets the all-zero defaults of entry 0, no ranges and no control
// parameter. The pointers lead into kVar, which lasts until the program ends.
CVarUpPrm::CVarUpPrm(uint16_t a)
    : CUpPrm(kVar.defaults[a < kVarAlgorithms ? a : 0].data(),
             (a < kVarAlgorithms && kVar.hasRanges[a]) ? kVar.ranges[a].data() : nullptr,
             a < kVarAlgorithms ? ControlIndex(a) : 255) {}

CVarUpCalc::CVarUpCalc() {
    // The algorithm must be set before LoadFixedSet, which chooses the set by it.
    algorithm_ = 0;
    varMode_ = 0;
    LoadFixedSet();
}

// Clearing first removes the words of the previous algorithm from registers that the new set does
// not name. This changes the image only; SendAll is the step that passes it on.
void CVarUpCalc::LoadFixedSet() {
    ClearImage();
    FillFixedSet(VarFixedSet(algorithm_));
}

void CVarUpCalc::FillFixedSet(int set) {
    const FixedSet& f = kFixedSets[set];
    // The recursion goes one level deep with the present table, as no base has a base of its own.
    // A set that led back to itself would never end.
    if (f.base != kNoBase) FillFixedSet(f.base);
    for (const Fill& fill : f.fills)
        for (uint8_t r : fill.regs) (fill.kind == kCoef ? coef_ : delay_)[r] = fill.word;
}

// These two ranges span every register the fixed sets write. A fill outside them would reach the
// image but not be sent from here.
void CVarUpCalc::SendAll() {
    SendDelayRange(36, 62);
    SendCoefficientRange(109, 187);
}

// Takes the algorithm as an argument and leaves algorithm_ alone, so LoadFixedSet and
// CalculateParameter keep working on the old number until algorithm_ itself is changed.
void CVarUpCalc::PrepareType(uint16_t algorithm, uint8_t mode) {
    varMode_ = mode;
    scale_ = kVarScale[algorithm < kVarAlgorithms ? algorithm : 0];
    formatRow_ = static_cast<uint8_t>(VarProgram(algorithm));
}

// Every algorithm from 2 to 43 falls into exactly one branch; 0, 1 and anything higher compute
// nothing. The index is handed on as it is, including 255, which the shaper and three-band
// routines take as a request to redo everything.
void CVarUpCalc::CalculateParameter(unsigned index) {
    const uint16_t a = algorithm_;
    if ((a >= 2 && a <= 9) || (a >= 19 && a <= 21)) ChorusParameter(index);
    else if (a >= 14 && a <= 17) DelayParameter(index);
    else if (a == 18) EqualiserParameter(index);
    else if (a >= 24 && a <= 27) ReflectionParameter(index);
    else if (a >= 32 && a <= 39) ReverbParameter(index);
    else if (a >= 41 && a <= 43) DiffusedEchoParameter(index);
    else if (a >= 28 && a <= 30) ShaperParameter(index);
    else if (a == 10 || a == 11) ModulationParameter(index);
    else if (a == 12 || a == 13) AmplitudeParameter(index);
    else if (a == 22 || a == 23) PhaserParameter(index);
    else if (a == 40) AutoWahParameter(index);
    else if (a == 31) ThreeBandParameter(index);
}

}  // namespace keff::vx30
