#include "sources_softsynth/renderer/SvtgCmn.h"

#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/LevelCode.h"
#include "sources_softsynth/renderer/SvtgUnitOsc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace ksyn::spcm::svtg {

namespace {
constexpr int kSettings[13] = {0, 80, 0, 1, 1, 80, 0, 80, 12, 9, 7, 96, 0};

// Four lanes in one register (GCC's generic vectors: SSE on x86-64, plain
// code elsewhere); each element is an ordinary IEEE float operation.
typedef float V4f __attribute__((vector_size(16)));
typedef int32_t V4i __attribute__((vector_size(16)));

V4f LoadV4(const float* p) {
    V4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void StoreV4(float* p, V4f v) { std::memcpy(p, &v, sizeof v); }
V4f Abs(V4f v) {
    V4i bits;
    std::memcpy(&bits, &v, sizeof v);
    bits &= 0x7FFFFFFF;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// a where b is not larger, else b: NaN in b keeps a (as fmax(a, NaN) does).
V4f MaxKeep(V4f a, V4f b) { return b > a ? b : a; }
// a where b is not smaller, else b: NaN in b keeps a (as fmin(a, NaN) does).
V4f MinKeep(V4f a, V4f b) { return b < a ? b : a; }
V4f Max(V4f a, V4f b) { return a > b ? a : b; }
// Four frames of four lanes turned into each lane's four frames (t[l], frame
// j at element j).
void Transpose(const V4f p[4], V4f t[4]) {
    const V4i lo = {0, 4, 1, 5}, hi = {2, 6, 3, 7}, first = {0, 1, 4, 5}, second = {2, 3, 6, 7};
    const V4f t0 = __builtin_shuffle(p[0], p[1], lo), t1 = __builtin_shuffle(p[2], p[3], lo);
    const V4f t2 = __builtin_shuffle(p[0], p[1], hi), t3 = __builtin_shuffle(p[2], p[3], hi);
    t[0] = __builtin_shuffle(t0, t1, first);
    t[1] = __builtin_shuffle(t0, t1, second);
    t[2] = __builtin_shuffle(t2, t3, first);
    t[3] = __builtin_shuffle(t2, t3, second);
}
// The lane sums of four frames: frame j's lanes added 0 + l0 + l1 + l2 + l3,
// in that order (transposed, then the columns added down).
V4f SumLanes(const V4f p[4]) {
    V4f t[4];
    Transpose(p, t);
    V4f s = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int l = 0; l < kLanes; ++l) s += t[l];
    return s;
}
// Whether v stepped on by inc stays the same bits: an increment of zero (not
// -0 turning into +0, nor a NaN's payload changing).
bool StaysPut(V4f v, V4f inc) {
    const V4f next = v + inc;
    return std::memcmp(&v, &next, sizeof v) == 0;
}
}  // namespace

CSvtgCmn::CSvtgCmn(float* outLanes) : out_(outLanes) {
    for (int k = 0; k < 1024; ++k) {
        interp[k][0] = 1.0f - k / 1024.0f;
        interp[k][1] = k / 1024.0f;
    }
    SetSampleRate(44100.0f);
    BeginBlock();
}

int CSvtgCmn::GetSetting(int index) { return index >= 0 && index < 13 ? kSettings[index] : 0; }

void CSvtgCmn::SetSampleRate(float rate) {
    rate_ = rate;
    const SvtgTableSet& t = kSvtgTables;
    // A table entry is the frames at 44.1 kHz for a sweep over the envelope's
    // full range; as a step per block it scales with the block and the rate.
    const double perBlock = double(kLevelFloor) * kBlock * 44100.0 / rate;
    for (int i = 0; i < 128; ++i) {
        attackStep[i] = static_cast<float>(perBlock / t.A[i]);
        decayStep[i] = static_cast<float>(perBlock / t.B[i]);
        releaseStep[i] = i == 0 ? 0.0f : static_cast<float>(perBlock / t.C[i]);
    }
    for (int i = 0; i < 128; ++i)
        glideStep[i] = std::max(1, static_cast<int>(double(kBlock) * 65536.0 / rate / double(t.D[i])));
    for (int i = 0; i < 16; ++i) smoothStep[i] = static_cast<float>(perBlock / t.E[i]);
    // Pitch code 0 steps 44100 / rate samples a frame: the table's waves are
    // pitched for 44.1 kHz.
    for (int i = 0; i < 1024; ++i) pitchTable[i] = static_cast<float>(double(t.F[i]) * 44100.0 / (4096.0 * rate));
    rateCorrection = static_cast<int32_t>(std::lround(std::log2(44100.0 / rate) * 65536));
}

void CSvtgCmn::BeginBlock() {
    laneCount_ = 0;
    for (CSvtgUnitOsc*& o : deferredOsc) o = nullptr;
}

void CSvtgCmn::LaneDone() {
    if (laneCount_ < kMaxLanes) ++laneCount_;
}

void CSvtgCmn::ClearLanes(int from, int to) {
    for (int l = from; l < to; ++l) {
        float* x = LaneOut(l);
        for (int n = 0; n < kBlock; ++n) x[n * kLanes] = 0.0f;
        dcfDamp[l] = dcfF1[l] = dcfF2[l] = dcfF1Inc[l] = dcfF2Inc[l] = 0.0f;
        dcfBand[l] = dcfLow[l] = dcfGain[l] = 0.0f;
        ampStart[l] = ampInc[l] = ampMeter[l] = 0.0f;
        dcfBandOut[l] = dcfLowOut[l] = meterOut[l] = nullptr;
        for (SvtgRoute& r : route) r.enable[l] = r.gainL[l] = r.gainR[l] = r.incL[l] = r.incR[l] = 0.0f;
    }
}

void CSvtgCmn::Flush() {
    const int lanes = laneCount_;
    CSvtgUnitOsc::RunDeferred(this, lanes);
    const int groups = (lanes + kLanes - 1) / kLanes;
    // The last group's empty lanes are silent and write nothing back.
    ClearLanes(lanes, groups * kLanes);
    // Most blocks hold a group's filter coefficients still: those groups take
    // the damping once for the block, four at a time. The few left over join
    // the moving ones (the full kernel gives them the same bits), so that few
    // groups run in short sets, whose one or two chains leave the processor
    // waiting.
    int steady[kGroups], moving[kGroups], ns = 0, nm = 0;
    for (int g = 0; g < groups; ++g) (Steady(g) ? steady[ns++] : moving[nm++]) = g;
    const int full = ns - ns % 4;
    for (int i = 0; i < full; i += 4) FilterGroups<4, true>(steady + i);
    for (int i = full; i < ns; ++i) moving[nm++] = steady[i];
    int i = 0;
    for (; i + 4 <= nm; i += 4) FilterGroups<4, false>(moving + i);
    if (nm - i == 3) FilterGroups<3, false>(moving + i);
    if (nm - i == 2) FilterGroups<2, false>(moving + i);
    if (nm - i == 1) FilterGroups<1, false>(moving + i);
    for (int g = 0; g < groups; g += 4) MixGroups(g, std::min(4, groups - g));
    laneCount_ = 0;
    frames += kBlock;
    frameCounter_ = static_cast<uint16_t>(frameCounter_ + kBlock);
}

// A group whose coefficients, stepped on by their increments, stay the same
// bits (increments of zero; not -0 turning into +0, nor a NaN's payload
// changing).
bool CSvtgCmn::Steady(int group) const {
    const int l0 = group * kLanes;
    return StaysPut(LoadV4(dcfF1 + l0), LoadV4(dcfF1Inc + l0)) && StaysPut(LoadV4(dcfF2 + l0), LoadV4(dcfF2Inc + l0));
}

// Meter and filter of N groups side by side (N independent chains for the
// processor to overlap), the filter output replacing the read-out. Steady
// groups' coefficients, and so their damping, hold for the block.
template <int N, bool Steady>
void CSvtgCmn::FilterGroups(const int* groups) {
    const V4f two = {2.0f, 2.0f, 2.0f, 2.0f}, three = {3.0f, 3.0f, 3.0f, 3.0f};
    V4f ampIncV[N], damp[N], inGain[N], f1Inc[N], f2Inc[N];
    V4f peak[N], gain[N], band[N], low[N], f1[N], f2[N];
    V4f steadyDamp[N];
    float* x[N];
    for (int j = 0; j < N; ++j) {
        const int l0 = groups[j] * kLanes;
        ampIncV[j] = LoadV4(ampInc + l0);
        damp[j] = LoadV4(dcfDamp + l0);
        inGain[j] = LoadV4(dcfGain + l0);
        f1Inc[j] = LoadV4(dcfF1Inc + l0);
        f2Inc[j] = LoadV4(dcfF2Inc + l0);
        peak[j] = LoadV4(ampMeter + l0);
        gain[j] = LoadV4(ampStart + l0);
        band[j] = LoadV4(dcfBand + l0);
        low[j] = LoadV4(dcfLow + l0);
        f1[j] = LoadV4(dcfF1 + l0);
        f2[j] = LoadV4(dcfF2 + l0);
        x[j] = LaneOut(l0);
        steadyDamp[j] = MinKeep(damp[j], Max(three - two * f2[j], two - f2[j]));
    }
    for (int i = 0; i < kBlock * kLanes; i += kLanes) {
        for (int j = 0; j < N; ++j) {
            const V4f in = LoadV4(x[j] + i);
            // Meter: the peak of the read-out under the envelope ramp, before the filter.
            peak[j] = MaxKeep(peak[j], Abs(in * gain[j]));
            gain[j] += ampIncV[j];
            // Two-pole state-variable low-pass.
            const V4f d = Steady ? steadyDamp[j] : MinKeep(damp[j], Max(three - two * f2[j], two - f2[j]));
            band[j] += f1[j] * (inGain[j] * in - band[j] * d - low[j]);
            low[j] += f2[j] * band[j];
            StoreV4(x[j] + i, low[j]);
            if (!Steady) {
                f1[j] += f1Inc[j];
                f2[j] += f2Inc[j];
            }
        }
    }
    for (int j = 0; j < N; ++j) {
        const int l0 = groups[j] * kLanes;
        for (int k = 0; k < kLanes; ++k) {
            const int l = l0 + k;
            if (meterOut[l]) *meterOut[l] = peak[j][k];
            if (dcfBandOut[l]) *dcfBandOut[l] = band[j][k];
            if (dcfLowOut[l]) *dcfLowOut[l] = low[j][k];
        }
    }
}

// Route mixer: each enabled route sums each group's four lanes into its
// stereo pair, lane 0 first, the groups in order; four frames at a time,
// transposed so that the sums run down the lanes. Up to four groups are added
// in one pass, so that the output pair is read and written once a pass.
void CSvtgCmn::MixGroups(int first, int count) {
    int groups[kRoutes][4], n[kRoutes] = {};
    for (int k = 0; k < kRoutes; ++k) {
        const SvtgRoute& r = route[k];
        for (int g = first; g < first + count; ++g) {
            const int l0 = g * kLanes;
            if (r.enable[l0] + r.enable[l0 + 1] + r.enable[l0 + 2] + r.enable[l0 + 3] != 0.0f) groups[k][n[k]++] = g;
        }
    }
    int k = 0;
    if (n[0] == n[1] && std::equal(groups[0], groups[0] + n[0], groups[1])) {
        if (n[0] > 0) MixPair(groups[0], n[0]);
        k = 2;
    }
    for (; k < kRoutes; ++k) {
        switch (n[k]) {
            case 4: MixRoute<4>(k, groups[k]); break;
            case 3: MixRoute<3>(k, groups[k]); break;
            case 2: MixRoute<2>(k, groups[k]); break;
            case 1: MixRoute<1>(k, groups[k]); break;
            default: break;
        }
    }
}

namespace {
// One group's lanes into the frame sums of routes 0 and 1 (acc: a frame's
// left and right of route 0, then of route 1): lane l's four gains in g[l],
// stepped on each frame by inc[l] where bit l of Moving is set (the others'
// steps would leave them the same bits).
template <unsigned Moving>
void MixPairGroup(V4f* acc, const float* x, const V4f* gains, const V4f* steps) {
    V4f g[kLanes], inc[kLanes];  // in registers: acc's stores cannot reach them
    for (int l = 0; l < kLanes; ++l) {
        g[l] = gains[l];
        inc[l] = steps[l];
    }
    for (int f = 0; f < kBlock; ++f) {
        const V4f xf = LoadV4(x + f * kLanes);
        V4f sum = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int l = 0; l < kLanes; ++l) {
            sum += g[l] * __builtin_shuffle(xf, V4i {l, l, l, l});
            if (Moving >> l & 1) g[l] += inc[l];
        }
        acc[f] += sum;
    }
}
template <unsigned... M>
constexpr std::array<void (*)(V4f*, const float*, const V4f*, const V4f*), sizeof...(M)> PairKernels(
    std::integer_sequence<unsigned, M...>) {
    return {&MixPairGroup<M>...};
}
constexpr auto kPairKernels = PairKernels(std::make_integer_sequence<unsigned, 1u << kLanes>());
}  // namespace

// Routes 0 and 1 over the same groups (the usual case) in one pass: a frame's
// four sums (left and right of route 0, then of route 1) in one register, a
// lane's four gains in another, the lanes' products added down the registers
// in lane order, group after group. The same products and the same sums in
// the same order as route by route, with the output turned round once a pass
// instead of the products once a group and side, and no steps for the gains
// of a lane that stand still.
void CSvtgCmn::MixPair(const int* groups, int n) {
    float* o = out_;  // the output lanes L0, R0, L1, R1, kBlock floats each
    V4f acc[kBlock];  // frame by frame
    for (int f = 0; f < kBlock; f += 4) {
        V4f rows[4];
        for (int k = 0; k < 4; ++k) rows[k] = LoadV4(o + k * kBlock + f);
        Transpose(rows, acc + f);
    }
    const SvtgRoute &r0 = route[0], &r1 = route[1];
    for (int j = 0; j < n; ++j) {
        const int l0 = groups[j] * kLanes;
        // Lane by lane: the route fields' four lanes turned round.
        const V4f gains[4] = {LoadV4(r0.gainL + l0), LoadV4(r0.gainR + l0), LoadV4(r1.gainL + l0), LoadV4(r1.gainR + l0)};
        const V4f steps[4] = {LoadV4(r0.incL + l0), LoadV4(r0.incR + l0), LoadV4(r1.incL + l0), LoadV4(r1.incR + l0)};
        V4f g[kLanes], inc[kLanes];
        Transpose(gains, g);
        Transpose(steps, inc);
        unsigned moving = 0;
        for (int l = 0; l < kLanes; ++l)
            if (!StaysPut(g[l], inc[l])) moving |= 1u << l;
        kPairKernels[moving](acc, LaneOut(l0), g, inc);
    }
    for (int f = 0; f < kBlock; f += 4) {
        V4f rows[4];
        Transpose(acc + f, rows);
        for (int k = 0; k < 4; ++k) StoreV4(o + k * kBlock + f, rows[k]);
    }
}

template <int N>
void CSvtgCmn::MixRoute(int k, const int* groups) {
    const SvtgRoute& r = route[k];
    float* left = out_ + (2 * k) * kBlock;
    float* right = out_ + (2 * k + 1) * kBlock;
    V4f gl[N], gr[N], incL[N], incR[N];
    const float* block[N];
    for (int j = 0; j < N; ++j) {
        const int l0 = groups[j] * kLanes;
        gl[j] = LoadV4(r.gainL + l0);
        gr[j] = LoadV4(r.gainR + l0);
        incL[j] = LoadV4(r.incL + l0);
        incR[j] = LoadV4(r.incR + l0);
        block[j] = LaneOut(l0);
    }
    for (int f = 0; f < kBlock; f += 4) {
        V4f sumL = LoadV4(left + f), sumR = LoadV4(right + f);
        for (int j = 0; j < N; ++j) {
            V4f pl[4], pr[4];
            for (int i = 0; i < 4; ++i) {
                const V4f x = LoadV4(block[j] + (f + i) * kLanes);
                pl[i] = gl[j] * x;
                pr[i] = gr[j] * x;
                gl[j] += incL[j];
                gr[j] += incR[j];
            }
            sumL += SumLanes(pl);
            sumR += SumLanes(pr);
        }
        StoreV4(left + f, sumL);
        StoreV4(right + f, sumR);
    }
}

int CSvtgCmn::FrameCounter(int reset) {
    const int n = frameCounter_;
    if (reset == 1) frameCounter_ = 0;
    return n;
}

namespace {
const float* SourceTable(int table) {
    const SvtgTableSet& t = kSvtgTables;
    return table == 1 ? t.A : table == 2 ? t.B : table == 3 ? t.C : nullptr;
}
}  // namespace

int CSvtgCmn::TableValue(int table, int index) const {
    const float* t = SourceTable(table);
    return t && index >= 0 && index <= 127 ? static_cast<int>(t[index]) : 0;
}

int CSvtgCmn::TableIndex(int table, int value) const {
    const float* t = SourceTable(table);
    if (!t) return 0;
    for (int i = 0; i < 127; ++i)
        if (float(value) >= t[i]) return i;
    return 127;
}

}  // namespace ksyn::spcm::svtg
