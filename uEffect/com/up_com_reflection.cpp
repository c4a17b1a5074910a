// The early-reflection and diffusion generators of the reverb-like modules,
// with their tables. Tables known only at anchors are our monotone curves
// through the quoted values.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/com/up_curves.h"

namespace keff::up {
namespace {

// Level offsets biased by 128: entry 5 is neutral, entry 0 means -40 and entry 10 means +60 steps
// of level index.
constexpr uint8_t kLivenessTable[11] = {88, 98, 108, 116, 122, 128, 138, 148, 160, 173, 188};
// Room sizes 0..127: 1.574 per step from 1 fits every quoted entry (3, 4, 6, ... 75 at 47).
constexpr auto kRoomScaleTable = [] {
    std::array<uint8_t, 128> t{};
    for (int i = 0; i < 128; ++i) t[i] = static_cast<uint8_t>(curves::roundHalfAway(1 + 1.574 * i));
    return t;
}();
// First pattern row of each base; the type is added to it, and the sum is clamped to the ten rows.
constexpr uint8_t kReflectionRowBase[4] = {0, 6, 8, 0};

constexpr curves::Anchor kTapLevelAnchors[] = {
    {0, 23},       {16, 725},     {32, 4462},    {48, 11542},   {64, 18981},   {80, 24624},
    {96, 28217},   {112, 30302},  {128, 31453},  {144, 32073},  {160, 32403},  {176, 32576},
    {192, 32668},  {208, 32715},  {224, 32740},  {240, 32754},  {255, 32760}};
// Column 0 follows the anchors and is the one the reflection code below reads. Column 1 falls
// geometrically from 6689 at index 0 to 146 at index 255.
constexpr auto kTapLevelTable = [] {
    std::array<std::array<int16_t, 2>, 256> t{};
    for (int i = 0; i < 256; ++i) {
        t[i][0] = curves::toWord(curves::monotoneAt(kTapLevelAnchors, i));
        t[i][1] = curves::toWord(6689.0 * __builtin_pow(146.0 / 6689.0, i / 255.0));
    }
    return t;
}();

constexpr uint16_t kTapTimes[10][18] = {
    {0, 110, 180, 260, 550, 610, 670, 850, 1060, 1170, 1410, 1580, 1760, 2010, 2270, 2640, 2840, 3080},
    {0, 220, 460, 730, 1100, 1580, 1970, 2430, 2700, 3210, 3700, 4470, 4850, 5120, 5620, 6030, 6780, 7710},
    {0, 1050, 1650, 2550, 3050, 3750, 4310, 5000, 5570, 6250, 7290, 7980, 8510, 8900, 9380, 10220, 10830, 11290},
    {760, 1690, 2380, 2830, 3390, 3950, 4240, 4550, 4880, 5220, 5660, 5920, 6100, 6450, 6790, 7020, 7270, 7697},
    {40, 60, 100, 140, 170, 200, 220, 300, 340, 380, 420, 500, 540, 610, 710, 780, 870, 921},
    {150, 450, 970, 1110, 1380, 1700, 1910, 2300, 2510, 2790, 3140, 3400, 3680, 4030, 4260, 4530, 4840, 5124},
    {0, 1050, 1650, 2550, 3050, 3750, 4310, 5000, 5570, 6250, 7290, 7980, 8510, 8900, 9380, 9380, 9380, 9380},
    {0, 1050, 1650, 2550, 3050, 3750, 4310, 5000, 5570, 6250, 7290, 7980, 8510, 8900, 9380, 9380, 9380, 9380},
    {595, 737, 1392, 1548, 2064, 2673, 3058, 3275, 3756, 4450, 4824, 5149, 5643, 6039, 6450, 6930, 7482, 8484},
    {760, 1690, 2380, 2830, 3390, 3950, 4240, 4550, 4880, 5220, 5660, 5920, 6100, 6450, 6790, 7020, 7270, 7697}};
// The sign of an entry is the tap's polarity and its magnitude is an index into kTapLevelTable,
// not a gain. Columns pair with those of kTapTimes, so the two tables must be edited together.
constexpr int16_t kTapLevels[10][18] = {
    {255, 122, 93, 83, -95, 68, 63, 100, -83, 70, -60, 79, 68, 59, -62, 58, 56, -53},
    {255, 132, 108, -100, 92, -88, -84, 78, -74, 70, 66, 64, -60, 62, 60, 58, 56, 54},
    {255, 112, 92, -116, 78, 84, -72, -88, -64, -70, -78, 70, 60, 56, -60, -62, 56, 52},
    {16, -18, -19, -22, 24, 26, -28, -30, 34, 38, 42, -48, 50, 56, 65, -93, 63, 255},
    {48, 53, 52, 57, 58, 56, 66, 69, 72, 80, 78, 88, 99, 103, 123, 140, 255, 122},
    {22, 24, -30, 38, 42, 48, -56, 68, 60, -72, 78, 117, 126, 255, 114, 90, -68, -66},
    {255, 112, 92, -116, 78, 84, -72, -88, -64, -70, -78, 70, 60, 56, -60, 0, 0, 0},
    {255, 112, 92, -116, 78, 84, -72, -88, -64, -70, -78, 80, 68, 98, -77, 0, 0, 0},
    {13, -14, -15, -17, 18, 20, -22, -24, 26, 28, 31, -34, 37, 41, 46, -51, 58, 255},
    {15, -17, -18, -20, 23, 25, -27, -29, 33, 36, 40, -46, 47, 53, 60, -81, 79, 105}};

// Three groups of five densities, for six, four and two sections in that order. Bit i switches
// section i on: 40 is binary 101000, so density 1 of the six-section group enables sections 3 and
// 5 only.
constexpr uint8_t kDiffusionMasks[15] = {0, 40, 60, 62, 63, 0, 12, 14, 15, 15, 0, 2, 3, 3, 3};
// a and b together select the gain entry; length is the delay that up_CalDly100 converts for the
// current rate.
struct Section {
    uint8_t a, b;
    uint16_t length;
};
constexpr Section kDiffuserRows4[6][4] = {
    {{124, 88, 2850}, {115, 100, 1750}, {109, 109, 1220}, {114, 102, 1620}},
    {{105, 97, 1961}, {77, 127, 575}, {92, 117, 862}, {92, 117, 875}},
    {{105, 97, 1961}, {113, 95, 2123}, {113, 105, 1420}, {113, 105, 1430}},
    {{77, 127, 575}, {93, 111, 1100}, {83, 123, 700}, {82, 122, 715}},
    {{93, 111, 1101}, {99, 107, 1368}, {77, 127, 481}, {82, 122, 743}},
    {{93, 111, 1101}, {99, 107, 1368}, {77, 127, 481}, {82, 122, 743}}};
constexpr Section kDiffuserRows6[9][6] = {
    {{124, 88, 2848}, {122, 94, 2215}, {119, 98, 1880}, {114, 103, 1544}, {119, 98, 1912}, {114, 103, 1574}},
    {{108, 107, 1313}, {114, 100, 1778}, {124, 96, 2030}, {129, 89, 2687}, {122, 97, 1957}, {128, 88, 2835}},
    {{129, 88, 2850}, {114, 100, 1728}, {115, 98, 1912}, {117, 92, 2410}, {115, 98, 1921}, {117, 92, 2431}},
    {{105, 97, 1950}, {99, 107, 1336}, {77, 127, 576}, {92, 117, 862}, {82, 128, 565}, {92, 117, 875}},
    {{124, 89, 2746}, {122, 95, 2175}, {113, 95, 2122}, {113, 105, 1420}, {113, 95, 2175}, {113, 105, 1431}},
    {{108, 108, 1279}, {114, 100, 1753}, {93, 111, 1100}, {83, 123, 701}, {94, 111, 1120}, {82, 122, 714}},
    {{129, 87, 2980}, {114, 100, 1728}, {113, 107, 1311}, {96, 130, 510}, {113, 107, 1320}, {96, 129, 531}},
    {{105, 97, 1962}, {99, 107, 1327}, {113, 107, 1311}, {96, 130, 510}, {113, 107, 1320}, {96, 129, 531}},
    {{108, 107, 1101}, {114, 100, 1368}, {124, 96, 481}, {129, 89, 743}, {122, 97, 510}, {128, 88, 730}}};
// Fields 3 and 4 of the reverb patterns: the six-section row and the row of
// the two extra sections. Rows 12-15 belong to the reverb modules.
constexpr uint8_t kReverbPatternRows[16][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {1, 5}, {0, 4}, {2, 6}, {1, 5},
                                               {8, 8}, {8, 8}, {8, 8}, {8, 8}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
// Percentages of the normal diffuser gain, indexed by reverb times 0 to 6.
constexpr uint8_t kShortA[7] = {60, 65, 70, 75, 80, 90, 95}, kShortB[7] = {65, 70, 75, 80, 85, 90, 95},
                  kShortC[7] = {70, 80, 90, 100, 100, 100, 100}, kShortD[7] = {80, 90, 100, 100, 100, 100, 100};
constexpr const uint8_t* kShortTimePercent[12] = {kShortA, kShortB, kShortC, kShortD, kShortB, kShortA,
                                                  kShortC, kShortB, kShortB, kShortB, kShortB, kShortB};

// The top value, 16260, stays below 16384. That keeps 16384 - g positive and 16384 + g inside
// int16_t when the section words are formed, so a raised anchor must respect the same limit.
constexpr curves::Anchor kDiffuserGainAnchors[] = {
    {78, 0},       {79, 1},       {96, 144},     {112, 1379},   {128, 4488},   {144, 8320},  {160, 11492},
    {176, 13609},  {192, 14867},  {208, 15572},  {224, 15954},  {240, 16157},  {255, 16260}};
constexpr auto kDiffuserGainTable = [] {
    std::array<int16_t, 256> t{};
    for (int i = 79; i < 256; ++i) t[i] = curves::toWord(curves::monotoneAt(kDiffuserGainAnchors, i));
    return t;
}();

int clampTo(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// A namespace-scope const has internal linkage by default; the extern declaration in
// up_com_tables.h is what makes this copy visible to other sources.
const std::array<std::array<int16_t, 2>, 256> TapLevelTable = kTapLevelTable;

// Fills 20 addresses and 18 level words: the start, one address per tap, and the last tap's
// address repeated. The selector arguments are clamped before they index a table, while the
// addresses are used as given.
void up_CalReflections(int preDelay, int patternBase, int type, int liveness, int roomSize, uint32_t start,
                       uint32_t lastAddress, uint32_t rate, Reflections* out) {
    const uint32_t f = up_CalDly10(rate, DelayTable200[clampTo(preDelay, 0, 127)]);
    const int v = kLivenessTable[clampTo(liveness, 0, 10)] - 128;
    const uint64_t s = kRoomScaleTable[clampTo(roomSize, 0, 127)];
    // Summed in 64 bits so that a long scaled delay cannot wrap before it is compared with
    // lastAddress.
    const uint64_t b = static_cast<uint64_t>(start) + f + 1;
    const int row = clampTo(kReflectionRowBase[clampTo(patternBase, 0, 3)] + type, 0, 9);
    out->addresses[0] = start;
    for (int i = 0; i < 18; ++i) {
        const uint64_t h = up_CalDly100(rate, kTapTimes[row][i]);
        // The room scale is in tenths. Size 6 gives 10 and leaves the tap time unchanged, size 0
        // gives 1 and shrinks it to a tenth, and size 127 gives 201.
        const uint64_t l = b + (h * s) / 10;
        // A tap beyond the memory is silenced and parked on the last address, so each slot still
        // holds an address within the limit.
        if (l > lastAddress) {
            out->addresses[1 + i] = lastAddress;
            out->words[i] = 0;
            continue;
        }
        // Liveness shifts the index by the same amount for both polarities, and the sign is
        // applied after the lookup. In row 5 at liveness 10, levels 68 and -68 both read index 128
        // (31453); the halving below then stores 15726 and -15727, because the shift rounds
        // downward.
        const int o = kTapLevels[row][i];
        const int16_t w = o >= 1 ? kTapLevelTable[clampTo(o + v, 0, 255)][0]
                                 : static_cast<int16_t>(-kTapLevelTable[clampTo(v - o, 0, 255)][0]);
        out->addresses[1 + i] = static_cast<uint32_t>(l);
        out->words[i] = static_cast<int16_t>(w >> 1);
    }
    out->addresses[19] = out->addresses[18];
}

// Works in two stages: first it picks sections, mask bits and final lengths, then it turns them
// into four words and an address range each. Forms 2 and 4 give that many sections, forms above 6
// give eight, and other values give six.
void up_CalDiffusers(int density, int spread, int reverbTime, int pattern, int form, uint32_t start, uint32_t rate,
                     Diffusers* out) {
    density = clampTo(density, 0, 4);
    pattern = clampTo(pattern, 0, 15);
    Section sections[8];
    uint8_t masks[8];
    int n;
    if (form == 4 || form == 2) {
        n = form;
        const Section* row = kDiffuserRows4[clampTo(pattern, 0, 5)];
        const uint8_t mask = kDiffusionMasks[(form == 4 ? 5 : 10) + density];
        for (int i = 0; i < n; ++i) sections[i] = row[i], masks[i] = static_cast<uint8_t>((mask >> i) & 1);
        // Without spread, the last section takes the length of the one before it and keeps its own
        // gain: in row 0, 1620 becomes 1220. Two-section forms never fill section 3, hence the
        // form test.
        if (spread == 0 && form == 4) sections[3].length = sections[2].length;
    } else {
        n = form > 6 ? 8 : 6;
        const Section* row = kDiffuserRows6[clampTo(kReverbPatternRows[pattern][0], 0, 8)];
        const uint8_t mask = kDiffusionMasks[density];
        for (int i = 0; i < 6; ++i) sections[i] = row[i], masks[i] = static_cast<uint8_t>((mask >> i) & 1);
        // Sections 4 and 5 repeat the lengths of 2 and 3. This must come before the address loop,
        // since each length moves the start of every later section.
        if (spread == 0) sections[4].length = sections[2].length, sections[5].length = sections[3].length;
        if (n == 8) {
            const Section* extra = kDiffuserRows6[clampTo(kReverbPatternRows[pattern][1], 0, 8)];
            // The extra pair reuses mask bits 0 and 1, so in eight-section forms it stays off up
            // to density 2 (mask 60) and is fully on only at density 4.
            for (int i = 0; i < 2; ++i) sections[6 + i] = extra[i], masks[6 + i] = static_cast<uint8_t>((mask >> i) & 1);
        }
    }
    out->count = n;
    uint32_t next = start;
    for (int i = 0; i < n; ++i) {
        const int t = static_cast<int>(sections[i].a * 0.94);
        // For a = 99 and b = 107, t is 93 and the index 93 + 107 - 56 = 144, which gives gain
        // 8320.
        const int index = t == 0 ? 0 : clampTo(t + sections[i].b - 56, 0, 255);
        uint32_t g = static_cast<uint16_t>(kDiffuserGainTable[index]);
        // The pattern test also guards the lookup, as kShortTimePercent has just 12 rows. With
        // pattern 4 and reverbTime 0, a gain of 8320 becomes 65 percent of it, 5408.
        if (reverbTime <= 6 && pattern < 12) g = kShortTimePercent[pattern][clampTo(reverbTime, 0, 6)] * g / 100;
        const auto gw = static_cast<int16_t>(g);
        const bool on = masks[i] != 0;
        // An enabled section with gain 8320 gets -8320, 8064, 24704 and 8320; a disabled one gets
        // 16384 and three zeros, but still takes up its address range.
        out->words[4 * i + 0] = on ? static_cast<int16_t>(-gw) : 16384;
        out->words[4 * i + 1] = on ? static_cast<int16_t>(16384 - gw) : 0;
        out->words[4 * i + 2] = on ? static_cast<int16_t>(16384 + gw) : 0;
        out->words[4 * i + 3] = on ? gw : 0;
        out->starts[i] = next;
        // The end address is inclusive, so a section occupies its converted length plus two
        // addresses.
        out->ends[i] = next + up_CalDly100(rate, sections[i].length) + 1;
        next = out->ends[i] + 1;
    }
}

// Must match the layout made by up_CalDiffusers, hence the 2 added per section. It sums the table
// lengths as they stand and does not apply the shortening used when spread is 0.
uint32_t up_DiffuserSpan4(int row, uint32_t rate) {
    uint32_t span = 0;
    for (const Section& s : kDiffuserRows4[clampTo(row, 0, 5)]) span += up_CalDly100(rate, s.length) + 2;
    return span;
}

}  // namespace keff::up
