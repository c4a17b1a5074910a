// Klib: the tone generator's float vector operations, the floating-point mode
// scope, the interpolated stereo level behind every level ramp, and the
// linear-feedback noise source. Everything here works in place on caller-owned
// buffers and never allocates, so every function is safe on the render thread.
#pragma once

#include <cstdint>

// Vector operations: counts are frames; four floats per step over the largest
// multiple of four, then the rest one by one. Source and destination may be
// the same buffer.
void KlibCopy(const float* src, float* dst, int n);
void KlibCopy2(const float* srcL, const float* srcR, float* dstL, float* dstR, int n);
void KlibFill(float* dst, int n, float value);
void KlibScale(const float* src, float* dst, int n, float g);
void KlibScale2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float gR);
void KlibScaleRamp2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float dL,
                    float gR, float dR);
void KlibAccum2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float gR);
void KlibAccumRamp2(const float* inL, const float* inR, float* outL, float* outR, int n, float gL, float dL,
                    float gR, float dR);
void KlibAdd2(const float* inL, const float* inR, float* outL, float* outR, int n);
void KlibMix(const float* a, const float* b, float* out, int n, float ga, float gb);
void KlibSplit(const float* in, float* outL, float* outR, int n, float gL, float gR);
void KlibClip(const float* src, float* dst, int n, float lo, float hi);

// The names the effect blocks use for five of the operations above.
inline void KlibScaleStereo(const float* inL, const float* inR, float* outL, float* outR, int n, float gL,
                            float gR) {
    KlibScale2(inL, inR, outL, outR, n, gL, gR);
}
inline void KlibRampStereo(const float* inL, const float* inR, float* outL, float* outR, int n, float gL,
                           float dL, float gR, float dR) {
    KlibScaleRamp2(inL, inR, outL, outR, n, gL, dL, gR, dR);
}
inline void KlibMix2(const float* a, const float* b, float* out, int n, float ga, float gb) {
    KlibMix(a, b, out, n, ga, gb);
}
inline void KlibAccumulateStereo(const float* inL, const float* inR, float* outL, float* outR, int n) {
    KlibAdd2(inL, inR, outL, outR, n);
}
inline void KlibSplitScaled(const float* in, float* outL, float* outR, int n, float gL, float gR) {
    KlibSplit(in, outL, outR, n, gL, gR);
}

// Floating-point mode scope. On x86-64 an enabled scope saves MXCSR and sets
// flush-to-zero and denormals-are-zero, and its destruction puts the saved word
// back, so nested scopes restore correctly. Elsewhere it changes nothing.
class KlibFtzDaz {
public:
    explicit KlibFtzDaz(int enable = 1);
    virtual ~KlibFtzDaz();
    KlibFtzDaz(const KlibFtzDaz&) = delete;
    KlibFtzDaz& operator=(const KlibFtzDaz&) = delete;
    uint32_t savedState() const { return saved_; }

private:
    uint32_t saved_ = 0;
    bool active_ = false;
};

// Interpolated stereo level: each side moves towards its target by at most
// `step` per frame, as a straight line inside each block.
class KlibItpLvl {
public:
    KlibItpLvl() = default;
    virtual ~KlibItpLvl() = default;

    void InitItpLvl(float time, float span);
    void SetItpRate(float rate);
    void SetTargets(float left, float right) { targetL = left; targetR = right; }
    void ApplyItpLvl(const float* inL, const float* inR, float* outL, float* outR, int n);
    void ApplyAddItpLvl(const float* inL, const float* inR, float* outL, float* outR, int n);

    float rate = 44100.0f;
    float time = 0.0f;
    float span = 1.0f;
    float currentL = 0.0f, currentR = 0.0f;
    float targetL = 0.0f, targetR = 0.0f;
    float step = 1.0f;

private:
    void recomputeStep();
    // Moves the levels for n frames; answers the per-frame slopes.
    void advance(int n, float& oldL, float& dL, float& oldR, float& dR);
};

// Linear-feedback noise generator. The voice renderer builds one with scale
// 2^-34, state 1, mask 2^35 - 1 and taps 1 and 34, giving values in (-1, 1).
template <class T>
class KlibRandom {
public:
    KlibRandom(float scale, T state, T mask, int tapA, int tapB)
        : scale_(scale), state_(state), mask_(mask), tapA_(tapA), tapB_(tapB) {}
    virtual ~KlibRandom() = default;
    virtual void Reseed() { state_ = 1; }
    virtual void Generate(float* out, int count) {
        if (count <= 0) return;
        T s = state_;
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<float>(s) * scale_ - 1.0f;
            if (s == 0) s = 1;
            s = ((s << 1) | (((s >> tapA_) ^ (s >> tapB_)) & 1)) & mask_;
        }
        state_ = s;
    }
    T state() const { return state_; }

private:
    float scale_;
    T state_;
    T mask_;
    int tapA_, tapB_;
};

// A fixed array with a virtual destructor, for the renderer's tables.
template <class T, unsigned N>
struct CKlibArray {
    virtual ~CKlibArray() = default;
    T data[N] {};
    T& operator[](unsigned i) { return data[i]; }
    const T& operator[](unsigned i) const { return data[i]; }
    static constexpr unsigned size() { return N; }
};
