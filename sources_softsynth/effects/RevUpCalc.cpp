/*
 * Turns the 16 parameter values of a reverb algorithm into delay and coefficient words.
 * LoadFixedSet first sets the write points in the delay memory, then CalculateParameter recomputes
 * the words that depend on one parameter, or all of them for index 255, and sends them. Read
 * points and taps are stored as write point plus time, so the fixed set must be loaded before any
 * of them. Room algorithms 9, 10 and 12 take their comb lengths from parameters 5 to 8, the others
 * from tables. CRevWords runs the same calculation without rendering.
 */
#include "sources_softsynth/effects/Rev.h"
#include "sources_softsynth/effects/RevTables.h"

#include <initializer_list>
#include <algorithm>

namespace keff::vx30 {
// Rows are algorithms, columns parameter indices. Rows 13 to 18 repeat rows 4, 3, 5, 1, 2 and 8;
// what sets some of them apart is the high-pass gain offset in kRevInfo.
const uint16_t kRevDefaults[19][16] = {
    {0},
    {18, 10, 8, 13, 49, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},   // 1
    {25, 10, 28, 6, 46, 0, 0, 0, 0, 40, 13, 3, 74, 7, 64, 0},  // 2
    {5, 10, 16, 4, 49, 0, 0, 0, 0, 40, 5, 3, 64, 8, 64, 0},    // 3
    {12, 10, 5, 4, 38, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},    // 4
    {9, 10, 47, 5, 36, 0, 0, 0, 0, 40, 0, 3, 60, 8, 64, 0},    // 5
    {19, 10, 16, 7, 54, 0, 0, 0, 0, 40, 0, 3, 64, 6, 64, 0},   // 6
    {11, 10, 16, 7, 51, 0, 0, 0, 0, 40, 2, 2, 64, 6, 64, 0},   // 7
    {25, 10, 6, 8, 49, 0, 0, 0, 0, 40, 2, 3, 64, 5, 64, 0},    // 8
    {9, 5, 11, 0, 46, 30, 50, 70, 7, 40, 34, 3, 64, 7, 64, 0},     // 9
    {48, 6, 19, 0, 44, 33, 52, 70, 16, 40, 20, 3, 64, 7, 64, 0},   // 10
    {0},                                                           // 11: not used
    {3, 6, 3, 0, 34, 26, 29, 59, 15, 40, 32, 3, 64, 8, 64, 0},     // 12
    {12, 10, 5, 4, 38, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},    // 13
    {5, 10, 16, 4, 49, 0, 0, 0, 0, 40, 5, 3, 64, 8, 64, 0},    // 14
    {9, 10, 47, 5, 36, 0, 0, 0, 0, 40, 0, 3, 60, 8, 64, 0},    // 15
    {18, 10, 8, 13, 49, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},   // 16
    {25, 10, 28, 6, 46, 0, 0, 0, 0, 40, 13, 3, 74, 7, 64, 0},  // 17
    {25, 10, 6, 8, 49, 0, 0, 0, 0, 40, 2, 3, 64, 5, 64, 0},    // 18
};

// Upper limits follow the tables they index: 69 for the 70 entries of kRevTimeByte, 10 for the 11
// of kRevDiffusionByte, 60 for the last filter frequency.
const PrmRange kRevRanges[16] = {{0, 69}, {0, 10}, {0, 63}, {0, 52}, {34, 60}, {0, 0}, {0, 0}, {0, 0},
                                     {0, 0},  {0, 0},  {0, 63}, {0, 3},  {1, 127}, {0, 0}, {1, 127}, {0, 0}};

namespace {

// The limits of parameters 7 and 8 add up to 134, the last index of kRoomDimTime, which the fourth
// comb reaches in algorithm 10.
constexpr PrmRange kRoomRanges[16] = {{0, 69}, {0, 10}, {0, 63}, {0, 52}, {34, 60}, {0, 37}, {0, 73}, {0, 104},
                                      {0, 30}, {0, 0},  {0, 63}, {0, 3},  {1, 127}, {0, 0},  {1, 127}, {0, 0}};

// The room algorithms use row 7, which exists in kRevAllpassRows but not in the four-row comb
// tables, so they must stay out of the code that reads those.
constexpr RevAlgorithmInfo kRevInfo[19] = {
    {0, 0, 0, 0},   {0, 0, 76, 1},  {0, 0, 76, 1},  {1, 0, 69, 1},  {1, 0, 69, 1}, {1, 0, 69, 1}, {2, 0, 49, 2},
    {2, 0, 49, 2},  {3, 0, 61, 1},  {7, 0, 48, 3},  {7, 0, 48, 3},  {0, 0, 0, 0},  {7, 0, 24, 3}, {1, 0, 69, 1},
    {1, -1, 69, 1}, {1, 0, 69, 1},  {0, 2, 76, 1},  {0, -1, 76, 1}, {3, -2, 61, 1},
};

// Fixed write points of sets 1..3: D17, D21, D24, D29, D31, D33, D34, D35.
constexpr int kFixedDelayRegs[8] = {17, 21, 24, 29, 31, 33, 34, 35};
// Each delay line runs upward from its write point, and read minus write is the delay in samples.
// A read that goes past the next write point would pick up another line's signal, so longer times
// need a wider gap here.
constexpr uint16_t kFixedDelays[3][8] = {
    {18427, 1256, 2233, 2914, 3744, 8315, 12236, 15532},
    {18427, 1467, 2725, 3983, 5303, 8912, 12305, 15527},
    {18427, 1256, 2233, 2914, 3744, 5472, 8480, 12784},
};

// SendAll passes the lengths of this list and the next as literal counts, 27 and 45, which must
// change together with the lists.
constexpr int kSentDelays[27] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 16, 17, 18, 21, 23, 24, 28, 29, 30, 31, 32,
                                 33, 34, 35, 63};
constexpr int kSentCoefs[45] = {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 45, 46, 47, 48,
                                49, 50, 51, 56, 57, 58, 59, 69, 70, 71, 72, 81, 82, 83, 84, 89, 90, 91,
                                92, 93, 94, 98, 99, 100, 101, 102, 103};

// Comb j: write register, read register, left tap, right tap, input gain,
// feedback 1, feedback 2.
struct CombRegs {
    int write, read, left, right, input, fb1, fb2;
};
// These numbers must agree with kRevBlockMap, through which RunReverbNetwork reads the same
// registers.
constexpr CombRegs kCombs[4] = {{31, 12, 0, 4, 91, 90, 89},
                                {33, 28, 1, 5, 94, 93, 92},
                                {34, 30, 2, 6, 100, 99, 98},
                                {35, 32, 3, 7, 103, 102, 101}};

// Four coefficient registers c0 to c3, then write and read delay. The first two stages are the
// diffusers, the third is the left output and the fourth the right.
constexpr AllpassRegs kAllpass[4] = {
    {44, 43, 42, 41, 16, 11}, {59, 58, 57, 56, 21, 13}, {72, 71, 70, 69, 24, 18}, {84, 83, 82, 81, 29, 23}};

constexpr uint8_t kRoomCombIndex[3][4] = {{0, 1, 3, 2}, {0, 1, 2, 3}, {0, 1, 3, 2}};  // algorithms 9, 10, 12
// Tenths of a step between neighbouring reverb time entries, one row per room slot, for the first
// three combs.
constexpr int8_t kRoomTimeStep[3][3] = {{0, 0, 2}, {0, 0, 0}, {-2, 0, 2}};

int RoomSlot(uint16_t algorithm) { return algorithm == 9 ? 0 : algorithm == 10 ? 1 : 2; }

uint16_t TenthsOfDelay(int v) {
    // 1 + 1999 v / 127, to the nearest 0.1 ms.
    return static_cast<uint16_t>((1.0 + 1999.0 * v / 127.0) + 0.5);
}

}  // namespace

CRevUpPrm::CRevUpPrm(uint16_t a)
    : CUpPrm(kRevDefaults[a < 19 ? a : 0],
             (a == 0 || a == 11 || a > 18) ? nullptr : (a == 9 || a == 10 || a == 12) ? kRoomRanges : kRevRanges,
             255) {}

const RevAlgorithmInfo& RevAlgorithm(uint16_t a) { return kRevInfo[a < 19 ? a : 0]; }

uint16_t RevTypeToAlgorithm(uint8_t msb, uint8_t lsb) {
    // An unlisted lsb falls back to the basic algorithm of its msb. An unlisted msb gives 0, for
    // which CalculateParameter does nothing and CRev runs its silent stages.
    switch (msb) {
    case 1: return lsb == 1 ? 2 : lsb == 6 ? 16 : lsb == 7 ? 17 : 1;
    case 2: return lsb == 1 ? 4 : lsb == 2 ? 5 : lsb == 5 ? 13 : lsb == 6 ? 14 : lsb == 7 ? 15 : 3;
    case 3: return lsb == 1 ? 7 : 6;
    case 4: return lsb == 7 ? 18 : 8;
    case 16: return 9;
    case 17: return 10;
    case 19: return 12;
    default: return 0;
    }
}

CRevUpCalc::CRevUpCalc() {
    algorithm_ = 1;
    CRevUpPrm(1).CopyDefaults(reinterpret_cast<int16_t*>(effective_));
    // Has to come before the recalculation, which adds its times to the write points set here.
    LoadFixedSet();
    RecalculateAll();
}

void CRevUpCalc::LoadFixedSet() {
    ClearImage();
    const int set = RevAlgorithm(algorithm_).fixedSet;
    if (set == 0) {
        delay_[63] = 256;
        return;
    }
    // 512 is full gain in these plain fraction registers; it holds until Balance writes its own
    // value.
    for (int r : {28, 29, 30, 31, 33, 34, 35, 36}) coef_[r] = 512;
    for (int i = 0; i < 8; ++i) delay_[kFixedDelayRegs[i]] = kFixedDelays[set - 1][i];
}

void CRevUpCalc::SendAll() {
    SendDelays(27, kSentDelays);
    SendCoefficients(45, kSentCoefs);
}

void CRevUpCalc::ReverbTimeCoefficients() {
    if (IsRoom()) {
        for (int j = 0; j < 4; ++j) RoomComb(j);
        return;
    }
    const int row = RevAlgorithm(algorithm_).row;
    const int b = kRevTimeByte[std::min<int>(effective_[0], 69)];
    int sent[12];
    for (int j = 0; j < 4; ++j) {
        const RevPair& p = kRevPairs[(b + kRevCombOffset[row][j]) & 0xFF];
        coef_[kCombs[j].input] = p.input;
        // The network adds the comb's present and previous output with these two equal weights,
        // which damps high frequencies on every pass. At 0 Hz the loop gain is twice the word /
        // 512.
        coef_[kCombs[j].fb1] = coef_[kCombs[j].fb2] = p.feedback;
        sent[3 * j] = kCombs[j].input;
        sent[3 * j + 1] = kCombs[j].fb1;
        sent[3 * j + 2] = kCombs[j].fb2;
    }
    SendCoefficients(12, sent);
}

void CRevUpCalc::CombTaps() {
    if (IsRoom()) {
        for (int j = 0; j < 4; ++j) RoomComb(j);
    } else {
        const int row = RevAlgorithm(algorithm_).row;
        const int d = kRevDiffusionByte[std::min<int>(effective_[1], 10)];
        // The spread is a sample count for 44100, so each halving of the rate adds one to the
        // shift.
        const int shift = rate_ == 22050 ? 8 : rate_ == 11025 ? 9 : 7;
        for (int j = 0; j < 4; ++j) {
            const CombRegs& c = kCombs[j];
            const int w = delay_[c.write];
            const RevTap& t = kRevCombRows[row][j];
            delay_[c.read] = static_cast<uint16_t>(w + HundredthMsToSamples(t.length));
            const int tap = w + HundredthMsToSamples(t.tap);
            const int spread = (d * kRevSpread[j]) >> shift;
            const bool right = (j % 2) == 0;
            // Even combs move the right tap and odd combs the left one, which makes the two sides
            // differ. With a spread of 0 both taps would coincide.
            delay_[c.left] = static_cast<uint16_t>(tap + (right ? 0 : spread));
            delay_[c.right] = static_cast<uint16_t>(tap + (right ? spread : 0));
        }
        const int sent[12] = {0, 4, 1, 5, 2, 6, 3, 7, 12, 28, 30, 32};
        SendDelays(12, sent);
    }
    // Parameter 1 also matters here, since a diffusion of 0 changes the delay of the fourth
    // all-pass.
    AllpassSet(effective_[11], effective_[1]);
    if (!skipOutputAllpass_) OutputAllpass(effective_[11]);
    const int d23 = 23;
    SendDelays(1, &d23);
}

void CRevUpCalc::Delays() {
    // The reflection tap and the pre-delay read share the line written at D17, the second lying
    // behind the first, so parameter 2 moves both. With algorithm 1's defaults at 44100, value 8
    // gives 12.7 ms or 560 samples, so D63 = 18987; value 0 adds 0.1 ms or 4 samples, so D8 =
    // 18991.
    delay_[63] = static_cast<uint16_t>(delay_[17] + TenthMsToSamples(TenthsOfDelay(effective_[2])));
    delay_[8] = static_cast<uint16_t>(delay_[63] + TenthMsToSamples(TenthsOfDelay(effective_[10])));
    const int sent[2] = {8, 63};
    SendDelays(2, sent);
}

void CRevUpCalc::AllpassSet(int density, int diffusion) {
    int sent[4];
    AllpassStages(RevAlgorithm(algorithm_).row, density, diffusion, 12, kAllpass, sent);
    SendDelays(4, sent);
}

void CRevUpCalc::OutputAllpass(int density) {
    // Replaces c0 and c1 of the two output stages that AllpassStages has just written, deriving
    // them from g / 2 directly instead of doubling a rounded quarter. It must therefore run after
    // AllpassSet. Density 0 gives 256, a straight path with gain 2.
    if (density > 0) {
        const int row = RevAlgorithm(algorithm_).row;
        const float g2 = kRevAllpassRows[row][2].g, g3 = kRevAllpassRows[row][3].g;
        coef_[72] = static_cast<uint16_t>(static_cast<int>(-g2 / 2) & 0x3FF);
        coef_[84] = static_cast<uint16_t>(static_cast<int>(-g3 / 2) & 0x3FF);
        coef_[71] = static_cast<uint16_t>(static_cast<int>(256 + g2 / 2) & 0x3FF);
        coef_[83] = static_cast<uint16_t>(static_cast<int>(256 + g3 / 2) & 0x3FF);
    } else {
        coef_[72] = coef_[84] = 256;
        coef_[71] = coef_[83] = 0;
    }
    const int sent[16] = {44, 43, 42, 41, 59, 58, 57, 56, 72, 71, 70, 69, 84, 83, 82, 81};
    SendCoefficients(16, sent);
}

void CRevUpCalc::Balance() {
    const int p = std::min<int>(std::max<int>(effective_[12], 0), 128);
    for (int r : {28, 29, 30, 31, 33, 34, 35, 36}) coef_[r] = static_cast<uint16_t>(kBalanceTable[p]);
    // Up to 64 the reverb gain rises while the reflection keeps its full level; above 64 the
    // reverb stays full and the reflection fades. At 64 with algorithm 1 the reflection word is
    // 512 x 76 >> 8 = 152.
    const int refl = (kBalanceTable[128 - p] * RevAlgorithm(algorithm_).reflectionScale) >> 8;
    coef_[27] = coef_[32] = static_cast<uint16_t>(refl);
    const int sent[10] = {27, 32, 28, 29, 30, 31, 33, 34, 35, 36};
    SendCoefficients(10, sent);
}

int CRevUpCalc::RoomDimension(int comb) const {
    if (comb < 3) return effective_[5 + comb];
    // The fourth comb has no dimension of its own: it adds parameter 8 to that of the third comb
    // in algorithm 10 and of the second in 9 and 12.
    return effective_[8] + (algorithm_ == 10 ? effective_[7] : effective_[6]);
}

// One comb of a room algorithm: its time coefficients and its taps.
void CRevUpCalc::RoomComb(int j) {
    const int slot = RoomSlot(algorithm_);
    const int dim = std::min(std::max(RoomDimension(j), 0), 134);
    // Reverb time, adjusted by tenths of a step towards the next entry.
    const int p1 = std::min<int>(effective_[0], 69);
    const int b = kRevTimeByte[p1];
    // The fourth comb takes the time step of the comb whose dimension it builds on, the same
    // choice as in RoomDimension.
    const int step = j < 3 ? kRoomTimeStep[slot][j] : kRoomTimeStep[slot][algorithm_ == 10 ? 2 : 1];
    int adjusted = b;
    if (step >= 0) {
        // A positive step moves towards the next entry, a negative one towards the previous: with
        // entries 100 and 110, a step of 2 gives 102. At either end of the table there is no
        // neighbour, so the entry stays as it is.
        if (p1 < 69) adjusted = b + step * (kRevTimeByte[p1 + 1] - b) / 10;
    } else if (p1 > 0) {
        adjusted = b + step * (b - kRevTimeByte[p1 - 1]) / 10;
    }
    adjusted &= 0xFF;
    // kRoomOffset ends at 118, so longer dimensions add nothing; the mask keeps the sum inside the
    // 256 pairs.
    const int i = (adjusted + (dim <= 118 ? kRoomOffset[dim] : 0)) & 0xFF;
    const CombRegs& c = kCombs[j];
    coef_[c.input] = kRevPairs[i].input;
    // Capped at 255 so that the two feedback taps together stay below 1: 2 x 255 / 512 = 0.996.
    coef_[c.fb1] = coef_[c.fb2] = i >= 203 ? 255 : kRevPairs[i].feedback;
    // Length and taps.
    const int w = delay_[c.write];
    const int t = HundredthMsToSamples(kRoomDimTime[dim]);
    // Picks the spread entry, and its parity picks the side that gets it. Algorithms 9 and 12 swap
    // the last two combs.
    const int index = kRoomCombIndex[slot][j];
    const int spread = (kRevDiffusionByte[std::min<int>(effective_[1], 10)] * kRevSpread[index]) >> 7;
    const bool left = (index & 1) != 0;
    delay_[c.read] = static_cast<uint16_t>(w + t);
    // Both taps sit at half the comb's length, one of them moved by the spread.
    delay_[c.left] = static_cast<uint16_t>(w + t / 2 + (left ? spread : 0));
    delay_[c.right] = static_cast<uint16_t>(w + t / 2 + (left ? 0 : spread));
    const int sentD[3] = {c.read, c.left, c.right};
    const int sentC[3] = {c.input, c.fb1, c.fb2};
    SendDelays(3, sentD);
    SendCoefficients(3, sentC);
}

void CRevWords::Compute(uint16_t algorithm, uint32_t rate, const uint16_t* effective, unsigned index) {
    rate_ = rate;
    for (int i = 0; i < 16; ++i) effective_[i] = effective[i];
    // A new rate alone does not lead here, so the caller has to pass 255 with it to have every
    // time recomputed.
    if (index == 255 || algorithm != algorithm_) {
        algorithm_ = algorithm;
        LoadFixedSet();
        CalculateParameter(255);
        return;
    }
    CalculateParameter(index);
}

void CRevUpCalc::CalculateParameter(unsigned index) {
    if (algorithm_ == 0 || algorithm_ == 11 || algorithm_ > 18) return;
    const int hp[3] = {46, 45, 47};
    const int lp[3] = {49, 48, 50};
    switch (index) {
    case 0: ReverbTimeCoefficients(); break;
    case 1: CombTaps(); break;
    case 2:
    case 10: Delays(); break;
    case 3:
        // Gain 64 is 0 dB, so algorithm 16's offset of 2 raises the high-passed signal by 2 dB.
        // The q of 0 has no effect on first-order kinds.
        DesignFilter(1, 1, effective_[3], 64 + (IsRoom() ? 0 : RevAlgorithm(algorithm_).highPassGainOffset), 0, hp);
        break;
    case 4: DesignFilter(1, 0, effective_[4], 64, 0, lp); break;
    case 5:
    case 6:
    case 7:
    case 8:
        if (!IsRoom()) break;
        RoomComb(static_cast<int>(index) - 5);
        // The fourth comb's length includes this parameter too, so it must be recomputed along
        // with the comb that owns it.
        if (index == 7 && algorithm_ == 10) RoomComb(3);
        if (index == 6 && algorithm_ != 10) RoomComb(3);
        break;
    case 11:
        AllpassSet(effective_[11], effective_[1]);
        if (!skipOutputAllpass_) OutputAllpass(effective_[11]);
        break;
    case 12: Balance(); break;
    // Pre-delay feedback; the curve tops out at 492 / 512, about 0.96, so the repeats die away.
    case 14: SetCoef(51, LevelCurveA(effective_[14])); break;
    case 255:
        ReverbTimeCoefficients();
        CombTaps();
        Delays();
        CalculateParameter(3);
        CalculateParameter(4);
        CalculateParameter(11);
        Balance();
        CalculateParameter(14);
        break;
    default: break;
    }
}

}  // namespace keff::vx30

namespace keff::vx30 {

void CUpCalc::AllpassStages(int row, int density, int diffusion, int doublingMask, const AllpassRegs* regs,
                            int* readRegs) {
    // One bit per stage: density 1 turns on the two output stages, 2 adds the second diffuser and
    // 3 the first.
    static constexpr uint8_t kDensityBits[4] = {0, 12, 14, 15};
    const int bits = kDensityBits[std::min(std::max(density, 0), 3)];
    for (int k = 0; k < 4; ++k) {
        const AllpassRegs& a = regs[k];
        const RevAllpass& st = kRevAllpassRows[row][k];
        // With diffusion 0 the right output stage takes the left one's time, so both sides are
        // delayed alike.
        const int time = (k == 3 && diffusion == 0) ? kRevAllpassRows[row][2].time : st.time;
        // At least one sample: RunReverbNetwork reads before it writes, so an offset of 0 would
        // fetch a value a whole memory length old.
        delay_[a.read] = static_cast<uint16_t>(delay_[a.write] + std::max<int>(HundredthMsToSamples(time), 1));
        readRegs[k] = a.read;
        int c0, c1, c2, c3;
        if (bits & (1 << k)) {
            const int g = st.g;
            // With G = g / 512 the words read as -G, 1 + G, 1 - G and G, a true all-pass with gain
            // 1. c0 and c1 are in quarter units because their registers read times four: g = 256
            // gives -64, 192, 256, 256.
            const int e = (-g) >> 2;
            c0 = e;
            c1 = 128 - e;
            c2 = 512 - g;
            c3 = g;
        } else {
            // Bypass: 128 reads 1.0 on the direct path, and nothing enters or leaves the delay.
            c0 = 128;
            c1 = c2 = c3 = 0;
        }
        if (doublingMask & (1 << k)) {
            // Doubling only the two words that feed the output gives the stage a gain of 2 and
            // leaves its feedback unchanged.
            c0 *= 2;
            c1 *= 2;
        }
        coef_[a.c0] = static_cast<uint16_t>(c0 & 0x3FF);
        coef_[a.c1] = static_cast<uint16_t>(c1 & 0x3FF);
        coef_[a.c2] = static_cast<uint16_t>(c2 & 0x3FF);
        coef_[a.c3] = static_cast<uint16_t>(c3 & 0x3FF);
    }
}

}  // namespace keff::vx30
