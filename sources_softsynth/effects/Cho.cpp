/*
 * Renders the chorus in two stages that SelectStages picks by algorithm family. The input stage
 * writes the filtered signal to the output buffers, and the network then reads it from there and
 * overwrites it with the delayed taps, so their order is fixed. Register words reach both through
 * WriteCoefficient, which also converts some of them into LFO settings. Both channels' delay lines
 * lie in one circular memory, kept apart by their offsets.
 */
#include "sources_softsynth/effects/Cho.h"

#include <cstdint>

namespace keff::vx30 {

CCho::CCho() {
    SetupSampleRate(44100.0f);
    SelectStages(0, 0);
}

void CCho::Clear() {
    KlibFill(mem_, kMemory + 4, 0.0f);
    leftLow_.Clear();
    leftHigh_.Clear();
    rightLow_.Clear();
    rightHigh_.Clear();
    lfo_.Clear();
}

// The LFO step shrinks as the rate grows while the depth in samples grows, which keeps speed and
// sweep time constant: 88200 Hz gives factors 0.5 and 4096. The delay scale never drops below 1.
void CCho::SetupSampleRate(float rate) {
    const float a = rate / 44100.0f;
    delayScale_ = rate > 44100.0f ? a : 1.0f;
    lfoFactor_ = 1.0f / a;
    depthFactor_ = 2048.0f * a;
    Clear();
}

void CCho::SelectStages(uint16_t algorithm, uint8_t) {
    switch (ChoFamilyOf(algorithm)) {
    case ChoFamily::Chorus:
    case ChoFamily::Flanger:
        input_ = &CCho::InputStage;
        network_ = &CCho::SinglePhaseNetwork;
        break;
    case ChoFamily::ThreePhase:
        input_ = &CCho::InputStage;
        network_ = &CCho::ThreePhaseNetwork;
        break;
    default: UseSilentStages(); break;
    }
    Clear();
}

void CCho::WriteCoefficient(int r, float x) {
    cf_[r] = x;
    switch (r) {
    case 9: lfo_.increment = static_cast<int32_t>(lfoFactor_ * x * 16777216.0f); break;
    case 26: lfo_.depth[0] = depthFactor_ * x / 4194304.0f; break;
    case 40: lfo_.depth[1] = depthFactor_ * x / 4194304.0f; break;
    case 55: lfo_.depth[2] = depthFactor_ * x / 4194304.0f; break;
    case 37: lfo_.offset[1] = static_cast<uint32_t>(static_cast<int32_t>(x * 4194304.0f)); break;
    case 52: lfo_.offset[2] = static_cast<uint32_t>(static_cast<int32_t>(x * 4194304.0f)); break;
    default: break;
    }
}

void CCho::InputStage(KeffBufferPair in, KeffBufferPair out, int n) {
    leftLow_.Set(cf_[74], cf_[73], cf_[75]);
    leftHigh_.Set(cf_[77], cf_[76], cf_[78]);
    rightLow_.Set(cf_[61], cf_[60], cf_[62]);
    rightHigh_.Set(cf_[64], cf_[63], cf_[65]);
    leftLow_.Process(out.left, in.left, n);
    leftHigh_.Process(out.left, out.left, n);
    rightLow_.Process(out.right, in.right, n);
    rightHigh_.Process(out.right, out.right, n);
    if (cf_[80] != 0.0f) {
        // The mix must come before the right channel is zeroed, since it reads it.
        KlibMix2(out.left, out.right, out.left, n, 0.5f, 0.5f * cf_[80]);
        KlibScale(out.right, out.right, n, 0.0f);
    }
}

void CCho::SinglePhaseNetwork(KeffBufferPair, KeffBufferPair out, int n) { Network<false>(out, n); }
void CCho::ThreePhaseNetwork(KeffBufferPair, KeffBufferPair out, int n) { Network<true>(out, n); }

template <bool kThree>
void CCho::Network(KeffBufferPair out, int n) {
    // Wrapping by mask needs kMemory to be a power of two.
    constexpr int kMask = kMemory - 1;
    float* const m = mem_;
    const int* const d = dl_;
    const float* const c = cf_;
    int k = k_;
    auto interp = [&](int p, float f) {
        const float a = m[(k + p) & kMask];
        const float b = m[(k + p + 1) & kMask];
        return a + f * (b - a);
    };
    for (int i = 0; i < n; ++i) {
        lfo_.Step();
        const float xl = out.left[i], xr = out.right[i];
        // Each tap is read before the new sample plus feedback is written.
        const float l = interp(lfo_.tapInt[0] + d[9], lfo_.tapFrac[0]);
        m[(k + d[27]) & kMask] = xl + c[79] * l;
        float ol = c[96] * l;
        const float r = interp(lfo_.tapInt[1] + d[14], lfo_.tapFrac[1]);
        m[(k + d[22]) & kMask] = xr + c[66] * r;
        float orr = c[105] * r;
        if constexpr (kThree) {
            ol += c[97] * interp(lfo_.tapInt[2] + d[19], lfo_.tapFrac[2]);
            orr += c[106] * interp(lfo_.tapInt[2] + d[25], lfo_.tapFrac[2]);
        }
        out.left[i] = ol;
        out.right[i] = orr;
        // The base moves down, so a larger offset reaches an older sample.
        k = (k - 1) & kMask;
    }
    k_ = k;
}

}  // namespace keff::vx30
