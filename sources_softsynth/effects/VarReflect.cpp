// The variation block's reflection algorithms in program 2: two early-
// reflection sets (24 "ER 1", 25 "ER 2"), the gate reverb (26) and the
// reverse gate (27). Fourteen reflections from a pattern, scaled by the room
// size, sum alternately into a left and a right line; all-pass stages
// diffuse them, and a damped feedback path lets them ring.
#include <initializer_list>

#include "sources_softsynth/effects/RevTables.h"
#include "sources_softsynth/effects/Var.h"

#include <algorithm>

namespace keff::vx30 {
namespace {

// The sign of level gives the reflection's polarity and its size feeds the gain lookup, so a level
// is an index offset and not a gain in itself.
struct Reflection {
    int16_t time;  // 0.01 ms
    int16_t level;
};

// Patterns 0-5: the early-reflection types; 6-7 the gate; 8-9 the reverse
// gate, whose levels rise toward the last reflection.
constexpr Reflection kPatterns[10][14] = {
    {{0, 255}, {110, 122}, {180, 93}, {260, 83}, {550, -95}, {610, 68}, {670, 63}, {850, 100}, {1060, -83}, {1170, 70}, {1410, -60}, {1580, 79}, {1760, 68}, {2010, 59}},
    {{0, 255}, {220, 132}, {460, 108}, {730, -100}, {1100, 92}, {1580, -88}, {1970, -84}, {2430, 78}, {2700, -74}, {3210, 70}, {3700, 66}, {4470, 64}, {4850, -60}, {5120, 62}},
    {{0, 255}, {1050, 112}, {1650, 92}, {2550, -116}, {3050, 78}, {3750, 84}, {4310, -72}, {5000, -88}, {5570, -64}, {6250, -70}, {7290, -78}, {7980, 70}, {8510, 60}, {8900, 56}},
    {{3390, 24}, {3950, 26}, {4240, -28}, {4550, -30}, {4880, 34}, {5220, 38}, {5660, 42}, {5920, -48}, {6100, 50}, {6450, 56}, {6790, 65}, {7020, -93}, {7270, 63}, {7697, 255}},
    {{40, 48}, {60, 53}, {100, 52}, {140, 57}, {170, 58}, {200, 56}, {220, 66}, {300, 69}, {340, 72}, {380, 80}, {420, 78}, {500, 88}, {540, 99}, {610, 103}},
    {{150, 22}, {450, 24}, {970, -30}, {1110, 38}, {1380, 42}, {1700, 48}, {1910, -56}, {2300, 68}, {2510, 60}, {2790, -72}, {3140, 78}, {3400, 117}, {3680, 126}, {4030, 255}},
    {{0, 255}, {1050, 112}, {1650, 92}, {2550, -116}, {3050, 78}, {4310, -72}, {5000, -88}, {5570, -64}, {6250, -70}, {7290, -78}, {7980, 70}, {8510, 60}, {8900, 56}, {9380, -60}},
    {{0, 255}, {1050, 112}, {1650, 92}, {2550, -116}, {3750, 84}, {4310, -72}, {5000, -88}, {5570, -64}, {7290, -78}, {7980, 80}, {8510, 68}, {8900, 98}, {9380, -77}, {10220, -70}},
    {{2064, 18}, {2673, 20}, {3058, -22}, {3275, -24}, {3756, 26}, {4450, 28}, {4824, 31}, {5149, -34}, {5643, 37}, {6039, 41}, {6450, 46}, {6930, -51}, {7482, 58}, {8484, 255}},
    {{3390, 23}, {3950, 25}, {4240, -27}, {4550, -29}, {4880, 33}, {5220, 36}, {5660, 40}, {5920, -46}, {6100, 47}, {6450, 53}, {6790, 60}, {7020, -81}, {7270, 79}, {7697, 105}},
};

// Room scale in tenths: entry 6 is 10 and leaves the pattern times as written, while the last
// entry, 70, stretches them sevenfold.
constexpr uint8_t kRoomScale[45] = {1,  3,  4,  6,  7,  9,  10, 12, 14, 15, 17, 18, 20, 21, 23,
                                    25, 26, 28, 29, 31, 32, 34, 35, 37, 39, 40, 42, 43, 45, 46,
                                    48, 50, 51, 53, 54, 56, 57, 59, 61, 62, 64, 65, 67, 68, 70};
// Offsets biased by 128: entry 5 leaves pattern levels unchanged, entry 0 lowers their size by 40
// and entry 10 raises it by 60.
constexpr uint8_t kLiveness[11] = {88, 98, 108, 116, 122, 128, 138, 148, 160, 173, 188};
constexpr uint8_t kDiffusionStep[11] = {1, 3, 5, 8, 11, 16, 21, 31, 41, 61, 81};
constexpr uint8_t kHighDampIndex[10] = {46, 48, 50, 51, 52, 53, 54, 55, 58, 60};

// Tap registers, alternately right and left.
constexpr int kTaps[14][2] = {{59, 186}, {50, 159}, {58, 185}, {49, 158}, {57, 184}, {48, 157}, {56, 183},
                              {47, 156}, {55, 182}, {39, 155}, {54, 181}, {38, 154}, {53, 180}, {37, 153}};

// Field order follows ReflectionNetwork: output gains for the input and the delayed sample, write
// gains for the same two, then the write and read delay registers. Stages 0 and 1 run in series
// before the reflection line; 2 and 3 each diffuse one of the summed outputs.
constexpr AllpassRegs kReflectAllpass[4] = {
    {127, 126, 124, 123, 42, 36}, {133, 132, 130, 129, 44, 40}, {140, 139, 137, 136, 46, 41},
    {152, 151, 143, 142, 52, 43}};

// Maps 0-127 linearly to tenths of a millisecond, rounded: 0 gives 1 (0.1 ms) and 127 gives 2000
// (200 ms).
uint16_t TenthsOfDelay(int v) { return static_cast<uint16_t>((1.0 + 1999.0 * v / 127.0) + 0.5); }

}  // namespace

// Rebuilds all fourteen taps together, because type, room size, initial delay and liveness each
// affect the whole set.
void CVarUpCalc::ReflectionTaps() {
    const int type = std::clamp<int>(effective_[0], 0, 5);
    const int pattern = type + (algorithm_ == 26 ? 6 : algorithm_ == 27 ? 8 : 0);
    // Register 45 is where the network writes the reflection line, so tap positions count from
    // there plus the initial delay.
    const int base = delay_[45] + TenthMsToSamples(TenthsOfDelay(std::min<int>(effective_[3], 127)));
    const int room = kRoomScale[std::min<int>(effective_[1], 44)];
    const int live = kLiveness[std::min<int>(effective_[10], 10)];
    for (int i = 0; i < 14; ++i) {
        const Reflection& r = kPatterns[pattern][i];
        const int position = base + room * HundredthMsToSamples(static_cast<uint32_t>(r.time)) / 10;
        int tap = position, gain = 0;
        // A tap beyond 32767 is parked at the limit with zero gain, so it drops out of the sum.
        // The last tap also feeds the damped feedback, which goes on reading at the parked
        // position.
        if (position > 0x7FFF) {
            tap = 0x7FFF;
        } else if (r.level >= 1) {
            // With level 122 and liveness 88 the index is 82; level 255 with liveness 128 would be
            // 255 and is held at 191.
            gain = kRevPairs[std::clamp(r.level + live - 128, 0, 191)].feedback;
        } else {
            // Subtracting a negative level restores its size, so -95 at liveness 128 looks up
            // entry 95, and the gain is then negated.
            gain = -kRevPairs[std::clamp(live - 128 - r.level, 0, 191)].feedback;
        }
        SetDelay(kTaps[i][0], tap);
        // Coefficient words hold ten bits in two's complement, so a gain of -5 is stored as 1019.
        SetCoef(kTaps[i][1], gain & 0x3FF);
    }
}

void CVarUpCalc::ReflectionAllpass() {
    static constexpr uint8_t kErRows[6] = {6, 5, 4, 6, 4, 4};
    const int row = algorithm_ <= 25 ? kErRows[std::clamp<int>(effective_[0], 0, 5)] : 4;
    int sent[4];
    // The stages are worked out first; sent then carries the four delays to SendDelays, and the
    // range 123 to 152 spans every coefficient register in kReflectAllpass.
    AllpassStages(row, effective_[11], effective_[2], 0, kReflectAllpass, sent);
    SendDelays(4, sent);
    SendCoefficientRange(123, 152);
}

// Recomputes only what depends on the changed parameter; 255 sets up everything.
void CVarUpCalc::ReflectionParameter(unsigned index) {
    const int kHp[3] = {112, 111, 113}, kLp[3] = {115, 114, 116}, kDamp[3] = {120, 119, 121};
    switch (index) {
    case 0:
        ReflectionTaps();
        ReflectionAllpass();
        break;
    case 1:
    case 3:
    case 10: ReflectionTaps(); break;
    case 2: {
        const int d = kDiffusionStep[std::min<int>(effective_[2], 10)];
        // Register 60 reads behind the line written at 61, and 51 behind the one at 62, so each
        // output receives a delayed copy of the other's sum. A setting of 3 puts the copy 8
        // samples back.
        SetDelay(60, delay_[61] + d);
        SetDelay(51, delay_[62] + d);
        ReflectionAllpass();
        break;
    }
    case 4: SetCoef(134, LevelCurveA(effective_[4])); break;
    case 5: DesignFilter(1, 1, effective_[5], 64, 0, kHp); break;
    case 6: DesignFilter(1, 0, effective_[6], 64, 0, kLp); break;
    case 9: BalanceMix(173, 177, 175, 178); break;
    case 11: ReflectionAllpass(); break;
    case 12:
        // The table starts at setting 1, so 0 is treated as 1.
        DesignFilter(1, 0, kHighDampIndex[std::clamp<int>(effective_[12], 1, 10) - 1], 64, 0, kDamp);
        break;
    case 255:
        // Parameters 1, 3, 10 and 11 are left out because case 0 already runs both functions they
        // need.
        for (unsigned i : {0u, 2u, 3u, 4u, 5u, 6u, 9u, 12u}) ReflectionParameter(i);
        SetCoef(109, 256);
        SetCoef(110, 256);
        break;
    default: break;
    }
}

// Works in place: the mono input comes from the left buffer, and both buffers are overwritten with
// the wet signal. Memory position and damping state are kept in the object, so consecutive blocks
// join without a break.
void CVar::ReflectionNetwork(KeffBufferPair out, int o, int m) {
    // Wrapping by mask needs kMemory to be a power of two.
    constexpr int kMask = kMemory - 1;
    float* const mem = mem_;
    const int* const d = dl_;
    const float* const c = cf_;
    int k = k_;
    float r1 = erR1_, s1 = erS1_;
    auto at = [&](int p) -> float& { return mem[(k + p) & kMask]; };
    float* const L = out.left + o;
    float* const R = out.right + o;
    for (int i = 0; i < m; ++i) {
        const float x = L[i];
        const float N = at(d[36]);
        at(d[42]) = c[123] * N + c[124] * x;
        const float n = c[126] * N + c[127] * x;
        const float O = at(d[40]);
        // This is also the last tap in kTaps, so the loop repeats from the final reflection.
        const float Rr = at(d[37]);
        // One-pole damping from the current input, the previous input and the previous output; r1
        // and s1 may change only after this sum.
        const float S = c[120] * Rr + c[119] * r1 + c[121] * s1;
        r1 = Rr;
        s1 = S;
        at(d[44]) = c[129] * O + c[130] * n;
        // The diffused input and the damped feedback, scaled by parameter 4, enter the reflection
        // line together.
        at(d[45]) = c[132] * O + c[133] * n + c[134] * S;
        const float left = c[153] * Rr + at(d[50]) * c[159] + at(d[49]) * c[158] + at(d[48]) * c[157] +
                           at(d[47]) * c[156] + at(d[39]) * c[155] + at(d[38]) * c[154];
        // Stored so that the other output can read it through register 60; the sum itself goes on
        // to R[i], while U goes to L[i].
        at(d[61]) = left;
        const float U = at(d[59]) * c[186] + at(d[58]) * c[185] + at(d[57]) * c[184] + at(d[56]) * c[183] +
                        at(d[55]) * c[182] + at(d[54]) * c[181] + at(d[53]) * c[180];
        at(d[62]) = U;
        const float V = at(d[41]);
        const float U2 = U + c[187] * at(d[60]);
        at(d[46]) = c[136] * V + c[137] * U2;
        L[i] = c[139] * V + c[140] * U2;
        const float W = at(d[43]);
        const float R2 = left + c[160] * at(d[51]);
        at(d[52]) = c[142] * W + c[143] * R2;
        R[i] = c[151] * W + c[152] * R2;
        // The position moves down by one per sample, so a larger offset reaches an older sample.
        k = (k - 1) & kMask;
    }
    erR1_ = r1;
    erS1_ = s1;
    k_ = k;
}

void CVar::ReflectionOutputStage(KeffBufferPair out, int o, int m) { WetPlusDry(out, o, m, 175, 178); }

}  // namespace keff::vx30
