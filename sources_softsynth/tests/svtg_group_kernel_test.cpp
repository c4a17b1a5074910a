// The common renderer's block kernels (meter, low-pass, route mixer) against
// a one-lane-at-a-time reference written here in the plainest form: the
// kernels run four lanes side by side and several groups at once, and must
// give the same bits as each lane alone, for any number of lanes, with the
// groups mixed in order and a NaN read-out left out of the meter; groups
// whose coefficients and route gains stand still (zero increments) among
// moving ones, a coefficient of -0 that its +0 increment turns into +0 after
// one frame, a lane whose right gains move while its left ones stand, and
// groups that one route leaves out and another takes.
#include "sources_softsynth/renderer/SvtgCmn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace ksyn::spcm::svtg;

struct LaneInput {
    float x[kBlock];
    float damp, f1, f2, f1Inc, f2Inc, band, low, gain;
    float ampStart, ampInc, meter;
    float enable[kRoutes], gainL[kRoutes], gainR[kRoutes], incL[kRoutes], incR[kRoutes];
};

struct LaneResult {
    float y[kBlock];
    float peak, band, low;
};

LaneResult ReferenceLane(const LaneInput& in) {
    LaneResult r {};
    float peak = in.meter, gain = in.ampStart, band = in.band, low = in.low, f1 = in.f1, f2 = in.f2;
    for (int n = 0; n < kBlock; ++n) {
        peak = std::fmax(peak, std::fabs(in.x[n] * gain));
        gain += in.ampInc;
        const float d = std::fmin(in.damp, std::fmax(3.0f - 2.0f * f2, 2.0f - f2));
        band += f1 * (in.gain * in.x[n] - band * d - low);
        low += f2 * band;
        r.y[n] = low;
        f1 += in.f1Inc;
        f2 += in.f2Inc;
    }
    r.peak = peak;
    r.band = band;
    r.low = low;
    return r;
}

// Output lanes as the renderer mixes them: group by group, each route of a
// group with any lane enabled summing its lanes 0-3 per frame.
std::vector<float> ReferenceMix(const std::vector<LaneInput>& in, const std::vector<LaneResult>& res) {
    std::vector<float> out(8 * kBlock, 0.0f);
    const int lanes = static_cast<int>(in.size());
    for (int g = 0; g * kLanes < lanes; ++g) {
        const int first = g * kLanes, last = std::min(lanes, first + kLanes);
        for (int k = 0; k < kRoutes; ++k) {
            bool any = false;
            for (int l = first; l < last; ++l) any = any || in[size_t(l)].enable[k] != 0.0f;
            if (!any) continue;
            float gl[kLanes] = {}, gr[kLanes] = {};
            for (int l = first; l < last; ++l) {
                gl[l - first] = in[size_t(l)].gainL[k];
                gr[l - first] = in[size_t(l)].gainR[k];
            }
            for (int n = 0; n < kBlock; ++n) {
                float sl = 0, sr = 0;
                for (int l = first; l < first + kLanes; ++l) {
                    const bool real = l < last;
                    const float y = real ? res[size_t(l)].y[n] : 0.0f;
                    sl += gl[l - first] * y;
                    sr += gr[l - first] * y;
                    if (real) {
                        gl[l - first] += in[size_t(l)].incL[k];
                        gr[l - first] += in[size_t(l)].incR[k];
                    }
                }
                out[size_t(2 * k * kBlock + n)] += sl;
                out[size_t((2 * k + 1) * kBlock + n)] += sr;
            }
        }
    }
    return out;
}

LaneInput RandomLane(std::mt19937& rng, bool nanReadOut, bool steady) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), pos(0.0f, 1.0f);
    LaneInput in {};
    for (float& v : in.x) v = u(rng);
    if (nanReadOut) in.x[17] = NAN;
    in.damp = 0.2f + 2.0f * pos(rng);
    in.f1 = in.f2 = 0.05f + 1.4f * pos(rng);  // past 1: the damping's floor takes over
    in.f1Inc = in.f2Inc = steady ? 0.0f : (pos(rng) - 0.5f) * 1e-3f;
    in.band = u(rng) * 0.1f;
    in.low = u(rng) * 0.1f;
    in.gain = pos(rng) < 0.2f ? 0.0f : 1.0f;
    in.ampStart = pos(rng);
    in.ampInc = (pos(rng) - 0.5f) / kBlock;
    in.meter = pos(rng) * 0.5f;
    for (int k = 0; k < kRoutes; ++k) {
        const bool on = pos(rng) < 0.7f;
        in.enable[k] = on ? 1.0f : 0.0f;
        in.gainL[k] = on ? pos(rng) : 0.0f;
        in.gainR[k] = on ? pos(rng) : 0.0f;
        in.incL[k] = on && !steady ? (pos(rng) - 0.5f) / kBlock : 0.0f;
        in.incR[k] = on && !steady ? (pos(rng) - 0.5f) / kBlock : 0.0f;
    }
    return in;
}

// Every term of the lane's filter is a zero, so only the signs of its zeros
// tell whether the coefficient became +0 after the first frame. Its right
// gains move, its left ones stand.
void SignedZeroLane(LaneInput* in) {
    for (float& v : in->x) v = 0.5f;
    in->f1 = -0.0f;
    in->f1Inc = in->f2Inc = 0.0f;
    in->band = in->low = -0.0f;
    for (int k = 0; k < kRoutes; ++k) {
        in->enable[k] = 1.0f;
        in->gainL[k] = in->gainR[k] = 0.5f;
        in->incL[k] = 0.0f;
        in->incR[k] = 1.0f / 256;
    }
}

bool SameBits(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SvtgGroupKernels, GiveEachLaneTheBitsItGetsAloneForAnyNumberOfLanes) {
    struct Case {
        int lanes;
        int nanLane;            // -1: none
        uint32_t steadyGroups;  // bit g: group g's coefficients and gains stand still
        int zeroLane;           // -1: none, else a SignedZeroLane
        uint32_t routeOff[2];   // bit g: route 0 / 1 off in all of group g's lanes
    } cases[] = {{1, -1, 0, -1, {}},
                 {3, -1, 0, -1, {}},
                 {4, -1, 0, -1, {}},
                 {5, 4, 0, -1, {}},
                 {8, -1, 0, -1, {}},
                 {13, 2, 0, -1, {}},
                 {16, -1, 0, -1, {}},
                 {37, 30, 0, -1, {}},
                 {64, -1, 0, -1, {}},
                 {64, 63, 0, -1, {}},
                 {1, -1, 1, -1, {}},
                 {7, -1, 2, -1, {}},
                 {29, 21, 0x4B, 13, {}},
                 {64, -1, 0xFFFF, 40, {}},
                 {64, 5, 0x5A5A, 6, {}},
                 {50, -1, 0x1FFF, 49, {}},
                 {12, -1, 0, -1, {}},
                 {44, 10, 0x07F, -1, {}},
                 {24, 3, 0x0F, -1, {0, 0x02}},
                 {16, -1, 0x0F, -1, {0x01, 0x02}},  // as many groups each, not the same ones
                 {64, -1, 0x3C3C, -1, {0x1200, 0x8421}}};
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lanes << " lanes, steady groups " << c.steadyGroups);
        std::vector<LaneInput> in;
        for (int l = 0; l < c.lanes; ++l) in.push_back(RandomLane(rng, l == c.nanLane, (c.steadyGroups >> (l / kLanes)) & 1));
        if (c.zeroLane >= 0) SignedZeroLane(&in[size_t(c.zeroLane)]);
        for (int l = 0; l < c.lanes; ++l) {
            for (int k = 0; k < 2; ++k) {
                if ((c.routeOff[k] >> (l / kLanes)) & 1) {
                    LaneInput& li = in[size_t(l)];
                    li.enable[k] = li.gainL[k] = li.gainR[k] = li.incL[k] = li.incR[k] = 0.0f;
                }
            }
        }
        std::vector<float> mix(8 * kBlock, 0.0f);
        CSvtgCmn cmn(mix.data());
        // Stale values in the lanes past the count must not reach the output.
        for (int l = 0; l < kMaxLanes; ++l) {
            float* x = cmn.LaneOut(l);
            for (int n = 0; n < kBlock; ++n) x[n * kLanes] = 1.0f;
            cmn.dcfGain[l] = cmn.dcfF1[l] = cmn.dcfF2[l] = 0.5f;
            for (SvtgRoute& r : cmn.route) r.enable[l] = r.gainL[l] = r.gainR[l] = 1.0f;
        }
        cmn.BeginBlock();
        std::vector<LaneResult> out(size_t(c.lanes));
        for (int l = 0; l < c.lanes; ++l) {
            const LaneInput& li = in[size_t(l)];
            float* x = cmn.LaneOut(cmn.lane());
            for (int n = 0; n < kBlock; ++n) x[n * kLanes] = li.x[n];
            const int lane = cmn.lane();
            cmn.dcfDamp[lane] = li.damp;
            cmn.dcfF1[lane] = li.f1;
            cmn.dcfF2[lane] = li.f2;
            cmn.dcfF1Inc[lane] = li.f1Inc;
            cmn.dcfF2Inc[lane] = li.f2Inc;
            cmn.dcfBand[lane] = li.band;
            cmn.dcfLow[lane] = li.low;
            cmn.dcfGain[lane] = li.gain;
            cmn.dcfBandOut[lane] = &out[size_t(l)].band;
            cmn.dcfLowOut[lane] = &out[size_t(l)].low;
            cmn.ampStart[lane] = li.ampStart;
            cmn.ampInc[lane] = li.ampInc;
            cmn.ampMeter[lane] = li.meter;
            cmn.meterOut[lane] = &out[size_t(l)].peak;
            for (int k = 0; k < kRoutes; ++k) {
                SvtgRoute& r = cmn.route[k];
                r.enable[lane] = li.enable[k];
                r.gainL[lane] = li.gainL[k];
                r.gainR[lane] = li.gainR[k];
                r.incL[lane] = li.incL[k];
                r.incR[lane] = li.incR[k];
            }
            cmn.LaneDone();
        }
        cmn.Flush();
        std::vector<LaneResult> want;
        for (const LaneInput& li : in) want.push_back(ReferenceLane(li));
        for (int l = 0; l < c.lanes; ++l) {
            SCOPED_TRACE(l);
            EXPECT_TRUE(SameBits(out[size_t(l)].peak, want[size_t(l)].peak))
                << out[size_t(l)].peak << " vs " << want[size_t(l)].peak;
            EXPECT_TRUE(SameBits(out[size_t(l)].band, want[size_t(l)].band));
            EXPECT_TRUE(SameBits(out[size_t(l)].low, want[size_t(l)].low));
        }
        if (c.nanLane >= 0) {
            EXPECT_FALSE(std::isnan(out[size_t(c.nanLane)].peak));
        }
        const std::vector<float> wantMix = ReferenceMix(in, want);
        int wrong = 0;
        for (size_t i = 0; i < mix.size(); ++i) wrong += !SameBits(mix[i], wantMix[i]);
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
