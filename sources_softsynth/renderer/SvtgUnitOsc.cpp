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

int CSvtgUnitOsc::Process(int lane) {
    if (width_ == 2 && ClearBlock()) {
        cmn_->deferredOsc[lane] = this;
        return 0;
    }
    return Step(lane);
}

bool CSvtgUnitOsc::ClearBlock() const {
    if (mode == 0 || step < 0 || step >= (1 << 28)) return false;
    const int64_t last = int64_t(pos) + ((int64_t(frac) + int64_t(step) * kBlock) >> 15);
    return mode == 1 ? last < loopLen : last < int64_t(loopLen) - 1;
}

namespace {
// The read-out of four 16-bit lanes of one group, frame by frame: each lane's
// two words from one read, its weights k / 1024 and 1 - k / 1024 of the
// interpolation table worked out (both exact in a float, as are their
// products with the format's scale, a power of two, so scaling the weights
// rounds as scaling the products would), the four lanes' read-outs stored as
// one frame of the group.
void StepGroup16(CSvtgUnitOsc* const* osc, float* out) {
    V4i p, f, st;
    V4f scale;
    const uint8_t* base[4];
    for (int j = 0; j < 4; ++j) {
        p[j] = osc[j]->pos;
        f[j] = osc[j]->frac;
        st[j] = osc[j]->step;
        scale[j] = osc[j]->Scale();
        base[j] = static_cast<const uint8_t*>(osc[j]->dataPtr);
    }
    const V4f kth = scale * (1.0f / 1024.0f);
    for (int n = 0; n < kBlock; ++n) {
        V4i v;
        for (int j = 0; j < 4; ++j) {
            uint32_t w;
            std::memcpy(&w, base[j] + int64_t(p[j]) * 2, 4);
            v[j] = static_cast<int32_t>(w);
        }
        const V4i a = (v << 16) >> 16, b = v >> 16;
        const V4f w1 = __builtin_convertvector(f >> 5, V4f) * kth;
        const V4f w0 = scale - w1;
        const V4f r = __builtin_convertvector(a, V4f) * w0 + __builtin_convertvector(b, V4f) * w1;
        std::memcpy(out + n * kLanes, &r, sizeof r);
        const V4i t = f + st;
        p += t >> 15;
        f = t & 0x7FFF;
    }
    for (int j = 0; j < 4; ++j) {
        osc[j]->pos = p[j];
        osc[j]->frac = f[j];
    }
}
}  // namespace

void CSvtgUnitOsc::RunDeferred(CSvtgCmn* cmn, int lanes) {
    for (int g = 0; g * kLanes < lanes; ++g) {
        CSvtgUnitOsc** d = cmn->deferredOsc + g * kLanes;
        if (d[0] && d[1] && d[2] && d[3]) {
            StepGroup16(d, cmn->readOut + g * kBlock * kLanes);
            for (int j = 0; j < kLanes; ++j) d[j]->Prefetch(2);
        } else {
            for (int j = 0; j < kLanes; ++j)
                if (d[j]) d[j]->Step(g * kLanes + j);
        }
        for (int j = 0; j < kLanes; ++j) d[j] = nullptr;
    }
}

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

template <typename Fetch, typename FetchPair>
int CSvtgUnitOsc::StepWith(int lane, Fetch fetch, FetchPair fetchPair) {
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
    // frames at a time then. Frame j of four stands at f + j * st from the
    // group's first position (the carries of j single steps add up to the
    // carry of their sum), its two words come from one read where the width
    // allows, and its weights are the interpolation table's k / 1024 and
    // 1 - k / 1024, both exact in a float, so they are worked out here rather
    // than looked up, scaled by the format (a power of two: the products
    // round as the scaled products of the frame-by-frame read-out would).
    if (ClearBlock()) {
        const V4f scaleV = {scale, scale, scale, scale};
        const V4f kth = scaleV * (1.0f / 1024.0f);
        const V4i offsets = {0, st, 2 * st, 3 * st};
        for (int n = 0; n < kBlock * kLanes; n += 4 * kLanes) {
            const V4i t = f + offsets;
            const V4i at = p + (t >> 15);
            V4i a, b;
            for (int j = 0; j < 4; ++j) fetchPair(at[j], &a[j], &b[j]);
            const V4f w1 = __builtin_convertvector((t & 0x7FFF) >> 5, V4f) * kth;
            const V4f w0 = scaleV - w1;
            const V4f r = __builtin_convertvector(a, V4f) * w0 + __builtin_convertvector(b, V4f) * w1;
            for (int j = 0; j < 4; ++j) out[n + j * kLanes] = r[j];
            const int32_t next = f + 4 * st;
            p += next >> 15;
            f = next & 0x7FFF;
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
    width_ = Width;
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

// Words n and n + 1; one read for the narrow widths (little-endian words side
// by side), two for the wide ones (a single read would pass the last word).
template <int Width>
void CSvtgUnitOsc00<Width>::FetchPair(const void* data, int32_t n, int32_t* a, int32_t* b) {
    const auto* at = static_cast<const uint8_t*>(data) + int64_t(n) * Width;
    if constexpr (Width == 1) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        *a = static_cast<int8_t>(v & 0xFF);
        *b = static_cast<int8_t>(v >> 8);
    } else if constexpr (Width == 2) {
        uint32_t v;
        std::memcpy(&v, at, 4);
        *a = static_cast<int16_t>(v & 0xFFFF);
        *b = static_cast<int16_t>(v >> 16);
    } else {
        *a = Fetch(data, n);
        *b = Fetch(data, n + 1);
    }
}

template <int Width>
int CSvtgUnitOsc00<Width>::Step(int lane) {
    const void* d = dataPtr;
    const int r = StepWith(
        lane, [d](int32_t n) { return Fetch(d, n); },
        [d](int32_t n, int32_t* a, int32_t* b) { FetchPair(d, n, a, b); });
    Prefetch(Width);
    return r;
}

template class CSvtgUnitOsc00<1>;
template class CSvtgUnitOsc00<2>;
template class CSvtgUnitOsc00<3>;
template class CSvtgUnitOsc00<4>;

}  // namespace ksyn::spcm::svtg
