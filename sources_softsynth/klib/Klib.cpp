/*
 * Runs gain, mix and clip loops over caller buffers, and moves a stereo level towards its targets
 * block by block. For each block the level first advances its current values, then passes the old
 * values and per-frame slopes to a ramped loop, or uses a constant-gain loop when neither side
 * moved. Both ramped stereo forms share one template, run once per side. The floating-point scope
 * is independent of these: it changes the calling thread's control word until it is destroyed.
 */
#include "sources_softsynth/klib/Klib.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {
constexpr int kWide = 4;
// Clearing the low two bits rounds down to a multiple of four: 67 gives 64 and 3 gives 0. This
// needs kWide to be a power of two.
inline int wideCount(int n) { return n > 0 ? n & ~(kWide - 1) : 0; }
}  // namespace

void KlibCopy(const float* src, float* dst, int n) {
    int w = wideCount(n), i = 0;
    for (; i < w; i += 4) {
        float a = src[i], b = src[i + 1], c = src[i + 2], d = src[i + 3];
        dst[i] = a; dst[i + 1] = b; dst[i + 2] = c; dst[i + 3] = d;
    }
    for (; i < n; ++i) dst[i] = src[i];
}

// The left side is finished before the right is read, so dstL must not overlap srcR.
void KlibCopy2(const float* srcL, const float* srcR, float* dstL, float* dstR, int n) {
    KlibCopy(srcL, dstL, n);
    KlibCopy(srcR, dstR, n);
}

void KlibFill(float* dst, int n, float value) {
    int w = wideCount(n), i = 0;
    for (; i < w; i += 4) { dst[i] = value; dst[i + 1] = value; dst[i + 2] = value; dst[i + 3] = value; }
    for (; i < n; ++i) dst[i] = value;
}

void KlibScale(const float* src, float* dst, int n, float g) {
    for (int i = 0; i < n; ++i) dst[i] = src[i] * g;
}

void KlibScale2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float gR) {
    for (int i = 0; i < n; ++i) {
        outL[i] = inL[i] * gL;
        outR[i] = inR[i] * gR;
    }
}

namespace {
// The ramped forms step four gains {g, g+d, g+2d, g+3d} by 4d, so results match
// the per-frame formula up to float rounding.
template <bool Add>
void rampOne(const float* in, float* out, int n, float g, float d) {
    if (n <= 0) return;
    // Frame i gets g + i*d, so the first frame has g itself and g + n*d is left for the next block
    // to start from.
    float g4[4] = {g, g + d, g + 2 * d, g + 3 * d};
    float d4 = 4 * d;
    int w = wideCount(n), i = 0;
    for (; i < w; i += 4) {
        for (int k = 0; k < 4; ++k) {
            float v = in[i + k] * g4[k];
            out[i + k] = Add ? out[i + k] + v : v;
            g4[k] += d4;
        }
    }
    // g4 already stands at the first tail frame, so k restarts at 0: with n = 6, frames 4 and 5
    // use g+4d and g+5d.
    for (int k = 0; i < n; ++i, ++k) {
        float v = in[i] * g4[k];
        out[i] = Add ? out[i] + v : v;
    }
}
}  // namespace

void KlibScaleRamp2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float dL,
                    float gR, float dR) {
    rampOne<false>(inL, outL, n, gL, dL);
    rampOne<false>(inR, outR, n, gR, dR);
}

void KlibAccum2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float gR) {
    for (int i = 0; i < n; ++i) {
        outL[i] += inL[i] * gL;
        outR[i] += inR[i] * gR;
    }
}

void KlibAccumRamp2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float dL,
                    float gR, float dR) {
    rampOne<true>(inL, outL, n, gL, dL);
    rampOne<true>(inR, outR, n, gR, dR);
}

void KlibAdd2(const float* inL, const float* inR, float* outL, float* outR, int n) {
    for (int i = 0; i < n; ++i) {
        outL[i] += inL[i];
        outR[i] += inR[i];
    }
}

void KlibMix(const float* a, const float* b, float* out, int n, float ga, float gb) {
    for (int i = 0; i < n; ++i) out[i] = a[i] * ga + b[i] * gb;
}

void KlibSplit(const float* in, float* outL, float* outR, int n, float gL, float gR) {
    for (int i = 0; i < n; ++i) {
        // Held in v because outL may be the input buffer; reading in[i] again would then scale the
        // right side by gL too.
        float v = in[i];
        outL[i] = v * gL;
        outR[i] = v * gR;
    }
}

void KlibClip(const float* src, float* dst, int n, float lo, float hi) {
    for (int i = 0; i < n; ++i) {
        float v = src[i];
        v = v < lo ? lo : v;
        dst[i] = v > hi ? hi : v;
    }
}

// MXCSR bit 15 is flush-to-zero, bit 6 denormals-are-zero.
KlibFtzDaz::KlibFtzDaz(int enable) {
#if defined(__x86_64__)
    if (enable) {
        // The OR keeps the rounding mode and exception masks. MXCSR belongs to the thread, so the
        // scope must end on the thread that opened it.
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | 0x8040u);
        active_ = true;
    }
#else
    (void)enable;
#endif
}

KlibFtzDaz::~KlibFtzDaz() {
#if defined(__x86_64__)
    // A disabled scope saved nothing; writing its zero word would unmask the floating-point
    // exceptions.
    if (active_) _mm_setcsr(saved_);
#endif
}

// Must follow a change to rate, time or span. 0.043 s at 44100 is 1896.3 frames, so span 1 steps
// by about 0.000527; a time of zero or less lets one frame cover the whole span.
void KlibItpLvl::recomputeStep() { step = time > 0.0f ? span / (time * rate) : span; }

void KlibItpLvl::InitItpLvl(float t, float s) {
    rate = 44100.0f;
    time = t;
    span = s;
    currentL = currentR = targetL = targetR = 0.0f;
    recomputeStep();
}

void KlibItpLvl::SetItpRate(float r) {
    if (r < 0.0f) return;
    rate = r;
    recomputeStep();
}

void KlibItpLvl::advance(int n, float& oldL, float& dL, float& oldR, float& dR) {
    auto move = [&](float& cur, float target, float& old, float& d) {
        old = cur;
        d = 0.0f;
        if (cur == target || n <= 0) return;
        float delta = static_cast<float>(n) * step;
        // Assigning the target itself avoids overshoot and lets the equality test above end the
        // ramp.
        if (cur < target) cur = (target - cur <= delta) ? target : cur + delta;
        else cur = (cur - target <= delta) ? target : cur - delta;
        // Uses the distance really moved, so a shorter last move is spread over the whole block.
        d = (cur - old) / static_cast<float>(n);
    };
    move(currentL, targetL, oldL, dL);
    move(currentR, targetR, oldR, dR);
}

void KlibItpLvl::ApplyItpLvl(const float* inL, const float* inR, float* outL, float* outR, int n) {
    float oldL, dL, oldR, dR;
    advance(n, oldL, dL, oldR, dR);
    if (dL != 0.0f || dR != 0.0f) KlibScaleRamp2(inL, inR, outL, outR, n, oldL, dL, oldR, dR);
    else KlibScale2(inL, inR, outL, outR, n, currentL, currentR);
}

// Advances the level just as ApplyItpLvl does, so calling both for one block would move it twice.
void KlibItpLvl::ApplyAddItpLvl(const float* inL, const float* inR, float* outL, float* outR, int n) {
    float oldL, dL, oldR, dR;
    advance(n, oldL, dL, oldR, dR);
    if (dL != 0.0f || dR != 0.0f) KlibAccumRamp2(inL, inR, outL, outR, n, oldL, dL, oldR, dR);
    else KlibAccum2(inL, inR, outL, outR, n, currentL, currentR);
}
