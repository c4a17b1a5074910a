// VFlanger: a flanger whose delay sweeps through a 2144-point curve in the
// host's table memory, with three LFO rate modes, feedback of either sign, a
// three-band EQ, a colour word and a tone pair. In memory mode 1 it runs from
// fixed addresses and loads no curve.
//
// Slot layout (ours): rate 0x00, the four mode words 0x01-0x04, depth 0x05 and
// 0x06, depth plus offset 0x07, modulation pairs 0x08/0x09 and 0x0A/0x0B, mode
// word 0x0C, feedback 0x0D/0x0E, EQ low L 0x10 and R 0x13 (first order), EQ
// high L 0x16 and R 0x19 (first order), mid L 0x1C and R 0x21, the two 8192
// words 0x26/0x27, the dry/wet six 0x28-0x2D (level fading: 0x28, 0x29, 0x2C,
// 0x2D), colour 0x2E, tone 0x2F/0x30, depth shaping 0x31-0x33, input
// high-pass L 0x34 and R 0x37; the four sweep addresses 0-3; descriptor
// coefficient settings at 0x100 + i and address settings at 0x10 + i.
#include <array>
#include <cmath>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_curves.h"
#include "uEffect/frame/up_assert.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/frame/up_table_memory.h"

namespace keff::up {
namespace {

// Converts the flanger's sixteen parameters into slot words and places its sweep curve in table
// memory. Initialise loads the curve, points the sweep addresses at it, writes the fixed input
// filters and then replays parameters through the function that also serves single changes.
// Several handlers call on to another because their results depend on each other: mode ends in
// speed, depth ends in depthShaping, and feedback ends in dryWet. The table size reported by
// up_VFlangerTableWords is the one initialise asserts before loading, so both follow the same
// memory-mode test.
constexpr uint16_t kSpeedWords[128] = {
    0x0000, 0x001F, 0x003F, 0x005F, 0x007F, 0x009F, 0x00BF, 0x00DF, 0x00FF, 0x0120,
    0x0140, 0x0160, 0x0180, 0x01A0, 0x01C0, 0x01E0, 0x0200, 0x0220, 0x023F, 0x025F,
    0x027F, 0x029F, 0x02BF, 0x02DF, 0x02FF, 0x031F, 0x033F, 0x0360, 0x0380, 0x03A0,
    0x03C0, 0x03E0, 0x0400, 0x0420, 0x0440, 0x0460, 0x047F, 0x049F, 0x04BF, 0x04DF,
    0x04FF, 0x051F, 0x053F, 0x055F, 0x0580, 0x05A0, 0x05C0, 0x05E0, 0x0600, 0x0620,
    0x0640, 0x0660, 0x0680, 0x069F, 0x06BF, 0x06DF, 0x06FF, 0x071F, 0x073F, 0x075F,
    0x077F, 0x079F, 0x07C0, 0x07E0, 0x0800, 0x0840, 0x0880, 0x08C0, 0x08FF, 0x093F,
    0x097F, 0x09BF, 0x0A00, 0x0A40, 0x0A80, 0x0AC0, 0x0AFF, 0x0B7F, 0x0BFF, 0x0C80,
    0x0D00, 0x0D7F, 0x0DFF, 0x0E80, 0x0F00, 0x0F7F, 0x0FFF, 0x1080, 0x1100, 0x11FF,
    0x1300, 0x13FF, 0x1500, 0x15FF, 0x16FF, 0x1800, 0x18FF, 0x1A00, 0x1AFF, 0x1C00,
    0x1CFF, 0x1DFD, 0x2002, 0x2200, 0x23FE, 0x2603, 0x2801, 0x29FF, 0x2BFC, 0x2E02,
    0x3000, 0x31FD, 0x3403, 0x3601, 0x39FC, 0x3DFF, 0x4202, 0x45FE, 0x4A01, 0x4DFD,
    0x5200, 0x5603, 0x59FF, 0x5E02, 0x61FD, 0x6601, 0x6DFF, 0x75FE};
// Indexed by the same speed value as kSpeedWords but read in mode 1 alone; it runs from 5 to 128.
constexpr uint8_t kSlowWords[128] = {
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 9,
    9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14, 15, 15,
    16, 16, 17, 18, 18, 19, 20, 21, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 33, 34,
    36, 37, 39, 41, 43, 45, 47, 49, 51, 54, 56, 59, 62, 65, 68, 71, 75, 79, 82, 87,
    91, 95, 100, 105, 111, 116, 122, 128};

// The sweep curve: our monotone curve through the known points.
constexpr curves::Anchor kSweepAnchors[] = {{0, 32},      {64, 96},      {256, 343},    {512, 1667},
                                            {1024, 11071}, {1536, 20990}, {2047, 30889}, {2143, 32748}};
// Has to stay one more than the position of the last anchor, 2143, so that the curve ends on a
// known point.
constexpr int kSweepPoints = 2144;
// The lambda runs at compile time, so the points are constant data and initialise just copies
// them.
constexpr auto kSweepCurve = [] {
    std::array<int16_t, kSweepPoints> c{};
    for (int i = 0; i < kSweepPoints; ++i) c[static_cast<std::size_t>(i)] = curves::toWord(curves::monotoneAt(kSweepAnchors, i));
    return c;
}();
// Ten words for tone settings 1-10, so setting t reads entry t - 1.
constexpr int16_t kTone[10] = {11830, 13101, 14508, 16067, 17793, 19725, 21910, 24410, 27358, 30942};
constexpr int16_t kShapeA[11] = {0, 16384, 23026, 26975, 29324, 30720, 31550, 32044, 32337, 32512, 32616};
// From entry 1 on, each value is three quarters of 32768 minus the kShapeA entry, rounded down:
// entry 2 is (32768 - 23026) * 3 / 4 = 7306. Entry 0 breaks the pattern, with 0 in both tables, so
// the two have to be edited together.
constexpr int16_t kShapeB[11] = {0, 12288, 7306, 4344, 2583, 1536, 913, 543, 323, 192, 114};

// round(32767 i / 100); depths above 100 read entry 100.
int percent(int i) {
    // The clamp matters for depth, whose range goes up to 127: 100 and 127 both give 32767. A
    // value of 50 gives 16384.
    if (i < 0) i = 0;
    if (i > 100) i = 100;
    return (32767 * i + 50) / 100;
}
// Covers one halving: i = 0 gives 32745 and i = 1023 gives 16384. Further halvings are left to the
// caller's right shift.
int exponential(int i) { return static_cast<int>(32768.0 * std::exp2(-(i + 1) / 1024.0)); }
// Steps of 4096 from -32768, with 8 giving 0. Setting 16 would come to 32768, one more than
// int16_t holds, so it is answered separately with 32767.
int16_t colour(int i) { return i >= 16 ? int16_t{32767} : static_cast<int16_t>(-32768 + 4096 * (i < 0 ? 0 : i)); }

constexpr uint16_t kDescriptorValues[15] = {0x0000, 0xC000, 0x1000, 0x6500, 0x2000, 0x6666, 0x02BB, 0x0040,
                                            0x7FFF, 0x6563, 0x05DD, 0x1225, 0x0FA4, 0x7F00, 0x0087};
constexpr auto kCoefficients = up_RepeatedSettings<31>(kDescriptorValues, 0x100);
constexpr AddressSetting kAddresses[10] = {{0x10, 0},     {0x11, 0},     {0x12, 0},     {0x13, 16384},
                                           {0x14, 16384}, {0x15, 16384}, {0x16, 12100}, {0x17, 12100},
                                           {0x18, 12100}, {0x19, 12100}};
// The four slots that dryWet fills with its dry and wet words; the two between them, 0x2A and
// 0x2B, get 0.
const ProgramImage<4> kImage{{}, {0x28, 0x29, 0x2C, 0x2D}};

constexpr VariantParams kVariants[1] = {{0x6800,
                                         {39, 40, 221, 222, 249, 21, 22, 28, 29, 8, 24, 25, 27, 223, 126, 224},
                                         {127, 127, kRangeOtherMarker, 139, 200, 40, 76, 58, 76, 127, 54, 76, 120, 16, 10, 10},
                                         {0, 0, 0, 0, 0, 4, 52, 28, 52, 1, 14, 52, 1, 0, 1, 0}}};
uint16_t resolveMarker(Prm* p, uint16_t marker, bool, int) {
    // The marker stands for the maximum of the LFO mode, which depends on the memory mode at run
    // time: mode 2 is offered unless the memory mode is 1.
    return marker == kRangeOtherMarker ? (p->memoryMode == 1 ? 1 : 2) : up_MemoryRangeMax(p);
}
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra, resolveMarker);

void write(Prm* p, uint16_t slot, int16_t w) { p->WriteCoefficients(p, 1, &w, &slot); }
void writeN(Prm* p, uint16_t first, int n, int16_t w) {
    for (int i = 0; i < n; ++i) write(p, static_cast<uint16_t>(first + i), w);
}

// Both speed tables have 128 entries, so the clamp keeps every lookup inside them.
int speedIndex(const Prm* p) { return p->param[0] > 127 ? 127 : p->param[0]; }

// Slot 0x00 follows the speed in every mode; the four words from 0x01 also depend on the LFO mode,
// which is why mode() calls this after a change.
void speed(Prm* p) {
    const int v = speedIndex(p);
    write(p, 0x00, static_cast<int16_t>(kSpeedWords[v]));
    int o;
    switch (p->param[2]) {
    case 0: o = 32767; break;
    case 1: o = kSlowWords[v]; break;
    case 2:
        // The formula would truncate to 411 at the top speed, so the end value 412 is set
        // directly.
        if (v == 127) {
            o = 412;
        } else {
            // An exponential law: s drops by 76 per speed step, its low ten bits pick a point
            // within one halving and s >> 10 counts the halvings. For v = 64, s = 4788,
            // exponential(692) = 20498, shifted by 4 it is 1281, and scaled by 412 / 32768 the
            // result is 16.
            const int s = 9652 - 76 * v;
            o = static_cast<int>(static_cast<int64_t>(exponential(s & 0x3FC) >> (s >> 10)) * 412 / 32768);
            // The slowest speeds truncate to 0, v = 0 among them, and are raised to 1.
            if (o == 0) o = 1;
        }
        break;
    default: o = kSpeedWords[v]; break;
    }
    writeN(p, 0x01, 4, static_cast<int16_t>(o));
}

// The words at 0x32 and 0x33 combine depth and shape, so a change of either parameter has to come
// through here. Depth 50 with shape 1 gives (16384 * 12288) >> 15 = 6144.
void depthShaping(Prm* p) {
    const int s = p->param[15] > 10 ? 10 : p->param[15];
    write(p, 0x31, kShapeA[s]);
    const auto b = static_cast<int16_t>((percent(p->param[1]) * kShapeB[s]) >> 15);
    write(p, 0x32, b);
    write(p, 0x33, b);
}

void depthAndOffset(Prm* p) {
    const int g = 4 * p->param[1];
    writeN(p, 0x05, 2, static_cast<int16_t>(g));
    // With both parameters at their maxima this is 4 * 127 + 8 * 139 = 1620.
    write(p, 0x07, static_cast<int16_t>(g + 8 * p->param[3]));
    depthShaping(p);
}

void mode(Prm* p) {
    // Both modulation pairs are cleared before one is set; otherwise the pair of the mode just
    // left would stay on beside the new one. A mode outside 0-2 leaves both at zero.
    writeN(p, 0x08, 4, 0);
    write(p, 0x0C, 0);
    const int m = p->param[2];
    if (m == 0 || m == 1) {
        writeN(p, 0x0A, 2, 32767);
        write(p, 0x0C, 64);
    } else if (m == 2) {
        writeN(p, 0x08, 2, 32767);
        write(p, 0x0C, 512);
    }
    speed(p);
}

// The feedback parameter is centred on 100, and the centre itself counts as positive.
bool negative(const Prm* p) { return p->param[4] < 100; }

void dryWet(Prm* p) {
    writeN(p, 0x26, 2, 8192);
    const int wet = up_WetByConnection(p, p->param[9]);
    const auto [d, wet0] = up_DryWetWords(p, 0, wet);
    // Negative feedback also turns the wet signal's sign, so these words depend on parameter 4 as
    // well as on the wet level.
    const int16_t w = negative(p) ? static_cast<int16_t>(-wet0) : wet0;
    const int16_t words[6] = {d, d, 0, 0, w, w};
    for (int i = 0; i < 6; ++i) write(p, static_cast<uint16_t>(0x28 + i), words[i]);
}

void feedback(Prm* p) {
    const int f = p->param[4];
    // 0 gives -32767, 100 gives 0, 150 gives 16384 and 200 gives 32767.
    const auto m = static_cast<int16_t>(f < 100 ? -percent(100 - f) : percent(f - 100));
    writeN(p, 0x0D, 2, m);
    // Crossing 100 flips the sign of the wet words, which would keep the old sign without this
    // call.
    dryWet(p);
}

void parameter(Prm* p, int index) {
    switch (index) {
    case 0: speed(p); break;
    case 1:
    case 3: depthAndOffset(p); break;
    case 2: mode(p); break;
    case 4: feedback(p); break;
    case 5:
    case 6:
        // A first-order filter takes three slots, so the left one fills 0x10-0x12 and the right
        // one 0x13-0x15. Either parameter rewrites both channels.
        up_WriteFilter(p, 1, 1, 2, p->param[5], p->param[6], 7, 0x10);
        up_WriteFilter(p, 1, 1, 2, p->param[5], p->param[6], 7, 0x13);
        break;
    case 7:
    case 8:
        up_WriteFilter(p, 1, 4, 3, p->param[7], p->param[8], 0, 0x16);
        up_WriteFilter(p, 1, 4, 3, p->param[7], p->param[8], 0, 0x19);
        break;
    case 9: dryWet(p); break;
    case 10:
    case 11:
    case 12:
        // Frequency, gain and q make up one second-order filter of five slots per channel, so a
        // change to one of them recomputes the whole set.
        up_WriteFilter(p, 2, 2, 10, p->param[10], p->param[11], p->param[12], 0x1C);
        up_WriteFilter(p, 2, 2, 10, p->param[10], p->param[11], p->param[12], 0x21);
        break;
    case 13: write(p, 0x2E, colour(p->param[13])); break;
    case 14: {
        // Limits t to 1-10 so that t - 1 stays inside kTone.
        const int t = p->param[14] < 1 ? 1 : p->param[14] > 10 ? 10 : p->param[14];
        writeN(p, 0x2F, 2, kTone[t - 1]);
        break;
    }
    case 15: depthShaping(p); break;
    default: break;
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    const bool fixed = p->memoryMode == 1;
    if (!fixed) {
        UP_ASSERT(p->TableSize >= up_VFlangerTableWords(*p), "Prm->TableSize >= 2144", "VFlanger");
        // Table access is opened just for the load and closed again straight after it.
        p->SetTableAccess(p, 1);
        p->LoadTable(p, p->tableBase, kSweepPoints, kSweepCurve.data());
        p->SetTableAccess(p, 0);
    }
    p->SetHold(p, 48);
    // The four sweep addresses start at the same point: the loaded curve's base, or 5384 when
    // memory mode 1 uses fixed addresses.
    const uint32_t a = fixed ? 5384 : p->tableBase;
    up_Addrs(p, {0, 1, 2, 3}, {a, a, a, a});
    up_WriteFilter(p, 1, 0, 1, 10, 60, 7, 0x34);
    up_WriteFilter(p, 1, 0, 1, 10, 60, 7, 0x37);
    // The indexes left out are reached through others: 2 runs speed (0), 1 also covers 3 and 15,
    // and 5, 7 and 10 rewrite their whole filters.
    for (int index : {1, 2, 4, 5, 7, 10, 13, 14, 9}) parameter(p, index);
    p->initialising = 0;
}

// Message 2 with argument 0 refreshes the dry/wet words, which carry the output level; other
// arguments of that message do nothing.
void dispatch(Prm* p, int message, int argument) {
    if (p->variant != 0) return;
    if (message == 0) initialise(p);
    else if (message == 1) parameter(p, argument);
    else if (message == 2 && argument == 0) dryWet(p);
}

}  // namespace

// The sweep loads at the start unless the memory mode is 1 (fixed addresses).
uint32_t up_VFlangerTableWords(const Prm& p) { return p.variant == 0 && p.memoryMode != 1 ? kSweepPoints : 0; }

// The descriptor is fixed at compile time because the effect has one variant, which is also the
// count of 1 given here.
const EffectTypeModule VFlanger =
    up_ModuleRecord<ModuleEntries<kParams>>(1, kImage, up_FixedProgram<kCoefficients, kAddresses>, dispatch);

}  // namespace keff::up
