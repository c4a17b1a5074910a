#include "sources_softsynth/renderer/SvtgCmn.h"

#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/LevelCode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
V4i LoadV4(const int32_t* p) {
    V4i v;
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
// The lane sums of four frames: frame j's lanes added 0 + l0 + l1 + l2 + l3, in that order.
V4f SumLanes(const V4f p[4]) {
    V4f s = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int l = 0; l < kLanes; ++l) {
        const V4f column = {p[0][l], p[1][l], p[2][l], p[3][l]};
        s += column;
    }
    return s;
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
    BeginGroup();
}

void CSvtgCmn::LaneDone() {
    if (++laneCount_ == kLanes) {
        RenderGroup(kLanes);
        laneCount_ = 0;
        BeginGroup();
    }
}

void CSvtgCmn::Flush() {
    if (laneCount_ > 0) RenderGroup(laneCount_);
    laneCount_ = 0;
    BeginGroup();
    frames += kBlock;
    frameCounter_ = static_cast<uint16_t>(frameCounter_ + kBlock);
}

void CSvtgCmn::BeginGroup() {
    std::memset(weight0, 0, sizeof weight0);
    std::memset(weight1, 0, sizeof weight1);
    std::memset(laneScale, 0, sizeof laneScale);
    std::memset(laneMask, 0, sizeof laneMask);
    std::memset(dcfDamp, 0, sizeof dcfDamp);
    std::memset(dcfF1, 0, sizeof dcfF1);
    std::memset(dcfF2, 0, sizeof dcfF2);
    std::memset(dcfF1Inc, 0, sizeof dcfF1Inc);
    std::memset(dcfF2Inc, 0, sizeof dcfF2Inc);
    std::memset(dcfBand, 0, sizeof dcfBand);
    std::memset(dcfLow, 0, sizeof dcfLow);
    std::memset(dcfGain, 0, sizeof dcfGain);
    for (int l = 0; l < kLanes; ++l) dcfBandOut[l] = dcfLowOut[l] = meterOut[l] = nullptr;
    std::memset(ampStart, 0, sizeof ampStart);
    std::memset(ampInc, 0, sizeof ampInc);
    std::memset(ampMeter, 0, sizeof ampMeter);
    std::memset(route, 0, sizeof route);
}

void CSvtgCmn::RenderGroup(int lanes) {
    // One pass over the block with the four lanes side by side: read-out,
    // meter and filter per frame, each lane's arithmetic in the same order as
    // one lane alone would do it (no reassociation, so the vector form gives
    // the same bits as a scalar one).
    const V4f scale = LoadV4(laneScale);
    const V4i mask = __builtin_convertvector(LoadV4(laneMask), V4i);
    const V4f ampIncV = LoadV4(ampInc), damp = LoadV4(dcfDamp), inGain = LoadV4(dcfGain);
    const V4f f1Inc = LoadV4(dcfF1Inc), f2Inc = LoadV4(dcfF2Inc);
    const V4f two = {2.0f, 2.0f, 2.0f, 2.0f}, three = {3.0f, 3.0f, 3.0f, 3.0f};
    V4f peak = LoadV4(ampMeter), gain = LoadV4(ampStart);
    V4f band = LoadV4(dcfBand), low = LoadV4(dcfLow), f1 = LoadV4(dcfF1), f2 = LoadV4(dcfF2);
    for (int i = 0; i < kBlock * kLanes; i += kLanes) {
        // Read-out: two taps with linear weights, scaled by each lane's format.
        const V4f s0 = __builtin_convertvector(LoadV4(sample0 + i) ^ mask, V4f);
        const V4f s1 = __builtin_convertvector(LoadV4(sample1 + i) ^ mask, V4f);
        const V4f x = scale * (s0 * LoadV4(weight0 + i)) + scale * (s1 * LoadV4(weight1 + i));
        // Meter: the peak of the read-out under the envelope ramp, before the filter.
        peak = MaxKeep(peak, Abs(x * gain));
        gain += ampIncV;
        // Two-pole state-variable low-pass.
        const V4f d = MinKeep(damp, Max(three - two * f2, two - f2));
        band += f1 * (inGain * x - band * d - low);
        low += f2 * band;
        StoreV4(block_ + i, low);
        f1 += f1Inc;
        f2 += f2Inc;
    }
    for (int l = 0; l < lanes; ++l) {
        if (meterOut[l]) *meterOut[l] = peak[l];
        if (dcfBandOut[l]) *dcfBandOut[l] = band[l];
        if (dcfLowOut[l]) *dcfLowOut[l] = low[l];
    }
    // Route mixer: each enabled route sums the four lanes into its stereo
    // pair, lane 0 first; four frames at a time, transposed so that the sums
    // run down the lanes.
    for (int k = 0; k < kRoutes; ++k) {
        SvtgRoute& r = route[k];
        if (r.enable[0] + r.enable[1] + r.enable[2] + r.enable[3] == 0.0f) continue;
        float* left = out_ + (2 * k) * kBlock;
        float* right = out_ + (2 * k + 1) * kBlock;
        V4f gl = LoadV4(r.gainL), gr = LoadV4(r.gainR);
        const V4f incL = LoadV4(r.incL), incR = LoadV4(r.incR);
        for (int n = 0; n < kBlock; n += 4) {
            V4f pl[4], pr[4];
            for (int j = 0; j < 4; ++j) {
                const V4f x = LoadV4(block_ + (n + j) * kLanes);
                pl[j] = gl * x;
                pr[j] = gr * x;
                gl += incL;
                gr += incR;
            }
            StoreV4(left + n, LoadV4(left + n) + SumLanes(pl));
            StoreV4(right + n, LoadV4(right + n) + SumLanes(pr));
        }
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
