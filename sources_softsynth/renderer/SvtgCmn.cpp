#include "sources_softsynth/renderer/SvtgCmn.h"

#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/LevelCode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ksyn::spcm::svtg {

namespace {
constexpr int kSettings[13] = {0, 80, 0, 1, 1, 80, 0, 80, 12, 9, 7, 96, 0};
}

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
    // Read-out: two taps with linear weights, scaled by each lane's format.
    float scale[kLanes], mask[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        scale[l] = laneScale[l];
        mask[l] = laneMask[l];
    }
    for (int i = 0; i < kBlock * kLanes; i += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            auto m = static_cast<int32_t>(mask[l]);
            block_[i + l] = scale[l] * (float(sample0[i + l] ^ m) * weight0[i + l]) +
                            scale[l] * (float(sample1[i + l] ^ m) * weight1[i + l]);
        }
    }
    // Meter: the peak of the read-out under the envelope ramp, before the filter.
    float peak[kLanes], gain[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        peak[l] = ampMeter[l];
        gain[l] = ampStart[l];
    }
    for (int i = 0; i < kBlock * kLanes; i += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            peak[l] = std::fmax(peak[l], std::fabs(block_[i + l] * gain[l]));
            gain[l] += ampInc[l];
        }
    }
    for (int l = 0; l < lanes; ++l)
        if (meterOut[l]) *meterOut[l] = peak[l];
    // Two-pole state-variable low-pass, in place.
    float band[kLanes], low[kLanes], f1[kLanes], f2[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        band[l] = dcfBand[l];
        low[l] = dcfLow[l];
        f1[l] = dcfF1[l];
        f2[l] = dcfF2[l];
    }
    for (int i = 0; i < kBlock * kLanes; i += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            float d = std::fmin(dcfDamp[l], std::fmax(3.0f - 2.0f * f2[l], 2.0f - f2[l]));
            band[l] += f1[l] * (dcfGain[l] * block_[i + l] - band[l] * d - low[l]);
            low[l] += f2[l] * band[l];
            block_[i + l] = low[l];
            f1[l] += dcfF1Inc[l];
            f2[l] += dcfF2Inc[l];
        }
    }
    for (int l = 0; l < lanes; ++l) {
        if (dcfBandOut[l]) *dcfBandOut[l] = band[l];
        if (dcfLowOut[l]) *dcfLowOut[l] = low[l];
    }
    // Route mixer: each enabled route sums the four lanes into its stereo pair.
    for (int k = 0; k < kRoutes; ++k) {
        SvtgRoute& r = route[k];
        if (r.enable[0] + r.enable[1] + r.enable[2] + r.enable[3] == 0.0f) continue;
        float* left = out_ + (2 * k) * kBlock;
        float* right = out_ + (2 * k + 1) * kBlock;
        float gl[kLanes], gr[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            gl[l] = r.gainL[l];
            gr[l] = r.gainR[l];
        }
        for (int n = 0; n < kBlock; ++n) {
            const float* x = block_ + n * kLanes;
            float sl = 0, sr = 0;
            for (int l = 0; l < kLanes; ++l) {
                sl += gl[l] * x[l];
                sr += gr[l] * x[l];
                gl[l] += r.incL[l];
                gr[l] += r.incR[l];
            }
            left[n] += sl;
            right[n] += sr;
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
