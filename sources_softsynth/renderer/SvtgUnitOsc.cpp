#include "sources_softsynth/renderer/SvtgUnitOsc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ksyn::spcm::svtg {

namespace {
// Four frames in one register (GCC's generic vectors); each element is an
// ordinary IEEE operation, as the scalar form's.
typedef float V4f __attribute__((vector_size(16)));
typedef int32_t V4i __attribute__((vector_size(16)));
}  // namespace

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
    // (p >> 16) + 15 is 7..23: a power of two exact in a double, as ldexp would scale.
    step = static_cast<int32_t>(double(cmn_->pitchTable[(p >> 6) & 0x3FF]) * double(1 << ((p >> 16) + 15)));
}

int CSvtgUnitOsc::Process(int lane) { return Step(lane); }

int CSvtgUnitOsc::Step(int lane) {
    Silence(lane);
    return 0;
}

void CSvtgUnitOsc::Silence(int lane) {
    float* out = cmn_->LaneOut(lane);
    for (int n = 0; n < kBlock * kLanes; n += kLanes) out[n] = 0.0f;
}

// The words the next block will read are asked for now, so that they are in
// the cache by then: sixty-four voices read sixty-four places in a large
// table, more streams than the processor's own prefetcher follows.
void CSvtgUnitOsc::Prefetch(int width) {
    if (mode == 0 || !dataPtr) return;
    const int64_t span = ((int64_t(frac) + int64_t(step) * kBlock) >> 15) + 2;
    int64_t from = pos, to = pos + span;
    const int64_t end = int64_t(loopLen) + 1;  // the last readable word
    const auto* base = static_cast<const uint8_t*>(dataPtr);
    auto ask = [&](int64_t a, int64_t b) {
        for (int64_t byte = a * width; byte <= b * width; byte += 64) __builtin_prefetch(base + byte, 0, 2);
        __builtin_prefetch(base + b * width, 0, 2);
    };
    if (to <= end) {
        ask(from, to);
    } else {
        ask(from, end);
        if (mode == 1) ask(0, std::min<int64_t>(to - end, end));
    }
}

template <typename Fetch>
int CSvtgUnitOsc::StepWith(int lane, Fetch fetch) {
    if (mode == 0) {
        Silence(lane);
        return 0;
    }
    float* out = cmn_->LaneOut(lane);
    const float(*ip)[2] = cmn_->interp;
    const float scale = scale_;
    // The read-out of one frame: two taps with linear weights, scaled by the format.
    auto readOut = [&](int32_t p, int32_t f) {
        const float* w = ip[f >> 5];
        return scale * (float(fetch(p)) * w[0]) + scale * (float(fetch(p + 1)) * w[1]);
    };
    int ended = 0;
    int32_t p = pos, f = frac;
    const int32_t st = step, len = loopLen;
    // Most blocks neither wrap nor reach the end (positions only rise): four
    // frames at a time then, their words fetched one by one, their read-outs
    // worked out side by side with the same operations in the same order.
    const int64_t last = int64_t(p) + ((int64_t(f) + int64_t(st) * kBlock) >> 15);
    if (st >= 0 && (mode == 1 ? last < len : last < int64_t(len) - 1)) {
        const V4f scaleV = {scale, scale, scale, scale};
        for (int n = 0; n < kBlock * kLanes; n += 4 * kLanes) {
            V4i a, b;
            V4f w0, w1;
            for (int j = 0; j < 4; ++j) {
                const float* w = ip[f >> 5];
                a[j] = fetch(p);
                b[j] = fetch(p + 1);
                w0[j] = w[0];
                w1[j] = w[1];
                const int32_t t = f + st;
                p += t >> 15;
                f = t & 0x7FFF;
            }
            const V4f r = scaleV * (__builtin_convertvector(a, V4f) * w0) + scaleV * (__builtin_convertvector(b, V4f) * w1);
            for (int j = 0; j < 4; ++j) out[n + j * kLanes] = r[j];
        }
        pos = p;
        frac = f;
        return 0;
    }
    if (mode == 1) {
        for (int n = 0; n < kBlock * kLanes; n += kLanes) {
            out[n] = readOut(p, f);
            const int32_t t = f + st;
            p += t >> 15;
            f = t & 0x7FFF;
            while (p >= len) p -= len;
        }
    } else {
        for (int n = 0; n < kBlock * kLanes; n += kLanes) {
            out[n] = readOut(p, f);
            const int32_t t = f + st;
            if (p + (t >> 15) < len - 1) {
                p += t >> 15;
                f = t & 0x7FFF;
            } else {
                ended = 1;
            }
        }
    }
    pos = p;
    frac = f;
    return ended;
}

template <int Width>
CSvtgUnitOsc00<Width>::CSvtgUnitOsc00() {
    scale_ = static_cast<float>(std::ldexp(1.0, -(8 * (Width == 3 ? 4 : Width) - 1)));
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
    const int r = StepWith(lane, [d](int32_t n) { return Fetch(d, n); });
    Prefetch(Width);
    return r;
}

template class CSvtgUnitOsc00<1>;
template class CSvtgUnitOsc00<2>;
template class CSvtgUnitOsc00<3>;
template class CSvtgUnitOsc00<4>;

}  // namespace ksyn::spcm::svtg
