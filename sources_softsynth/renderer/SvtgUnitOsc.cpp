#include "sources_softsynth/renderer/SvtgUnitOsc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ksyn::spcm::svtg {

void CSvtgUnitOsc::Setup(CSvtgCmn* cmn) {
    cmn_ = cmn;
    mode = 0;
}

void CSvtgUnitOsc::SetWave(const VtgWave& w) {
    dataPtr = w.data;
    loopStart = std::clamp(w.loopStart, 0, 0xFFFFFF);
    loopLen = std::clamp(w.loopLen, 0, 0xFFFFFF);
    loopTune = int32_t(w.loopTune) * 32;
    if (w.off0 || w.off1 || !w.data) mode = 0;
    else if (w.mode == 1) mode = 2;
    else mode = (w.mode == 0 && loopLen != 0) ? 1 : 0;
    pos = -loopStart;
    frac = 0;
}

void CSvtgUnitOsc::SetPitch(int32_t p) {
    if (pos >= 0) p += loopTune;
    p = std::clamp(p, pitchMin, pitchMax);
    step = static_cast<int32_t>(std::ldexp(double(cmn_->pitchTable[(p >> 6) & 0x3FF]), (p >> 16) + 15));
}

int CSvtgUnitOsc::Process(int lane) {
    int r = Step(lane);
    cmn_->laneScale[lane] = scale_;
    cmn_->laneMask[lane] = static_cast<float>(mask_);
    return r;
}

int CSvtgUnitOsc::Step(int) { return 0; }

template <typename Fetch>
int CSvtgUnitOsc::StepWith(int lane, Fetch fetch) {
    if (mode == 0) return 0;
    int32_t* s0 = cmn_->sample0 + lane;
    int32_t* s1 = cmn_->sample1 + lane;
    float* w0 = cmn_->weight0 + lane;
    float* w1 = cmn_->weight1 + lane;
    const float(*ip)[2] = cmn_->interp;
    int ended = 0;
    for (int n = 0; n < kBlock * kLanes; n += kLanes) {
        s0[n] = fetch(pos);
        s1[n] = fetch(pos + 1);
        w0[n] = ip[frac >> 5][0];
        w1[n] = ip[frac >> 5][1];
        int32_t t = frac + step;
        if (mode == 1) {
            pos += t >> 15;
            frac = t & 0x7FFF;
            while (pos >= loopLen) pos -= loopLen;
        } else if (pos + (t >> 15) < loopLen - 1) {
            pos += t >> 15;
            frac = t & 0x7FFF;
        } else {
            ended = 1;
        }
    }
    return ended;
}

template <int Width>
CSvtgUnitOsc00<Width>::CSvtgUnitOsc00() {
    scale_ = static_cast<float>(std::ldexp(1.0, -(8 * (Width == 3 ? 4 : Width) - 1)));
    mask_ = 0;
}

template <int Width>
int32_t CSvtgUnitOsc00<Width>::Fetch(const void* data, int32_t n) {
    const auto* b = static_cast<const uint8_t*>(data) + int64_t(n) * Width;
    if constexpr (Width == 1) {
        return static_cast<int8_t>(b[0]);
    } else if constexpr (Width == 2) {
        int16_t v;
        std::memcpy(&v, b, 2);
        return v;
    } else if constexpr (Width == 3) {
        uint32_t v = (uint32_t(b[0]) << 8) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 24);
        return static_cast<int32_t>(v);
    } else {
        int32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }
}

template <int Width>
int CSvtgUnitOsc00<Width>::Step(int lane) {
    const void* d = dataPtr;
    return StepWith(lane, [d](int32_t n) { return Fetch(d, n); });
}

template class CSvtgUnitOsc00<1>;
template class CSvtgUnitOsc00<2>;
template class CSvtgUnitOsc00<3>;
template class CSvtgUnitOsc00<4>;

}  // namespace ksyn::spcm::svtg
