/*
 * Turns parameter writes into register words and runs audio blocks under a gain ramp. A type or
 * mode write only marks a change pending and aims the gain at zero; Process makes the change in a
 * call that starts at zero gain, then ramps up again. Parameters written meanwhile are stored and
 * applied at that switch. Register words reach the processor through the Send methods, which do
 * nothing while RecalculateAll holds transfers back.
 */
#include "sources_softsynth/effects/UpCalc.h"

#include "sources_softsynth/klib/Klib.h"

#include <cmath>

namespace keff::vx30 {

bool PeakAtLeast(KeffBufferPair buf, int n, float level) {
    // Plain comparisons rather than fmax, so the loop stays inline; a NaN
    // sample compares false and leaves the peak as it was, as fmax would.
    float pl = 0.0f, pr = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float l = std::fabs(buf.left[i]), r = std::fabs(buf.right[i]);
        pl = l > pl ? l : pl;
        pr = r > pr ? r : pr;
    }
    return pl >= level || pr >= level;
}

int32_t CUpCalc::GetVersion(int* a, int* b, int* c, int* d) {
    if (a) *a = 1;
    if (b) *b = 2;
    if (c) *c = 1;
    if (d) *d = 1;
    return kEffNotSupported;
}

int32_t CUpCalc::SetSampleRate(float rate) {
    // Tested before the cast, which is undefined for NaN and for values outside the integer's
    // range. The cast drops a fraction, so 44100.5 is accepted as 44100.
    if (!std::isfinite(rate) || rate <= 0.0f || rate > 1.0e6f) return kEffBadArgument;
    const auto r = static_cast<uint32_t>(rate);
    if (r != 11025 && r != 22050 && r != 44100 && r != 48000 && r != 96000) return kEffBadArgument;
    rate_ = r;
    SetupSampleRate(static_cast<float>(r));
    RecalculateForRate();
    fadeStep_ = 1.0f / (static_cast<float>(r) * kFadeSeconds);
    return kEffOk;
}

int32_t CUpCalc::SetParameter(int kind, unsigned index, int16_t value) {
    switch (kind) {
    case 0:
        pending_ = 1;
        mode_ = static_cast<uint8_t>(value);
        target_ = 0.0f;
        return kEffOk;
    case 1:
    case 2:
        if (kind == 1) msb_ = static_cast<uint8_t>(value);
        else lsb_ = static_cast<uint8_t>(value);
        pending_ = 1;
        // Either type byte reloads the defaults and clears the modulation, so parameters must be
        // written after both bytes.
        LoadTypeDefaults(msb_, lsb_, user_);
        for (auto& m : modulation_) m = 0;
        target_ = 0.0f;
        return kEffOk;
    case 3: {
        if (index > 15) return kEffBadArgument;
        int16_t v = value;
        if (ClampParameter(msb_, lsb_, index, &v, 0)) {
            user_[index] = v;
            if (!pending_) ApplyParameter(index);
        } else {
            user_[index] = 0;
        }
        return kEffOk;
    }
    case 6:
        if (index > 15) return kEffBadArgument;
        modulation_[index] = value;
        if (!pending_) ApplyParameter(index);
        return kEffOk;
    default:
        return kEffBadArgument;
    }
}

int32_t CUpCalc::GetParameter(int kind, unsigned index, int16_t* out) {
    if (out == nullptr) return kEffBadArgument;
    switch (kind) {
    case 1: *out = msb_; return kEffOk;
    case 2: *out = lsb_; return kEffOk;
    case 3:
        if (index > 15) return kEffBadArgument;
        *out = user_[index];
        return kEffOk;
    case 7:
        if (index > 15) return kEffBadArgument;
        *out = static_cast<int16_t>(IsControlParameter(msb_, lsb_, index));
        return kEffOk;
    default:
        return kEffBadArgument;
    }
}

void CUpCalc::ApplyParameter(unsigned index) {
    // Starting from the user value each time keeps modulation from accumulating, and GetParameter
    // still returns the unmodulated value.
    int16_t v = user_[index];
    if (ClampParameter(msb_, lsb_, index, &v, modulation_[index])) {
        effective_[index] = static_cast<uint16_t>(v);
        CalculateParameter(index);
    }
}

int32_t CUpCalc::Process(KeffBufferPair in, KeffBufferPair out, int n) {
    if (n <= 0 || !in.left || !in.right || !out.left || !out.right) return kEffOk;
    KlibFtzDaz ftz(1);
    const float g0 = gain_;
    // Tests the gain at entry, so the call that reaches zero still runs the old stages and the
    // next one switches. At 44100 Hz a full fade lasts about 1896 frames: with 512-frame calls the
    // fourth reaches zero and the fifth switches.
    if (g0 == 0.0f && pending_) {
        algorithm_ = TypeToAlgorithm(msb_, lsb_);
        SelectStages(algorithm_, mode_);
        ApplyType(algorithm_, mode_);
        // Must follow ApplyType, whose defaults would otherwise overwrite the user's values.
        for (unsigned i = 0; i < 16; ++i) ApplyParameter(i);
        target_ = 1.0f;
        pending_ = 0;
    }
    const float move = static_cast<float>(n) * fadeStep_;
    if (gain_ > target_) gain_ = std::fmax(gain_ - move, target_);
    else if (gain_ < target_) gain_ = std::fmin(gain_ + move, target_);
    const float g1 = gain_;
    const float d = (g1 - g0) / static_cast<float>(n);
    auto fade = [&](KeffBufferPair b) {
        if (g1 != g0) KlibRampStereo(b.left, b.right, b.left, b.right, n, g0, d, g0, d);
        else if (g0 == 0.0f) KlibScaleStereo(b.left, b.right, b.left, b.right, n, 0.0f, 0.0f);
    };
    // Scales the caller's input buffer in place. The loudness test below therefore sees the faded
    // signal, and during a fade the gain acts on both input and output.
    fade(in);
    inputLoud_ = PeakAtLeast(in, n, kSilenceLevel) ? 1 : 0;
    // Once the tail has ended, only loud input starts the processor again.
    if (!tailActive_ && inputLoud_) enabled_ = 1;
    if (enabled_) {
        const int r = ProcessCore(in, out, n);
        tailActive_ = static_cast<uint8_t>(r);
        if (r == 0) enabled_ = 0;
    }
    fade(out);
    return kEffOk;
}

int CUpCalc::TailRule(KeffBufferPair out, int n, int tailLength, int& counter) {
    // Loud input restarts the count too: a delay or reverb whose first output
    // is still on its way would otherwise stop after the call that woke it.
    if (inputLoud_ || PeakAtLeast(out, n, kSilenceLevel)) {
        counter = 0;
        return 1;
    }
    // With a tail of 1024 and calls of 256 frames, four quiet calls after a loud one return 1 and
    // the fifth returns 0.
    if (counter >= tailLength) return 0;
    counter += n;
    return 1;
}

void CUpCalc::SendCoefficients(int count, const int* list) {
    if (suppressed_ || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const int r = list[i];
        // Register numbers outside the image are skipped before they can index it.
        if (r < 0 || r >= kCoefRegisters) continue;
        WriteCoefficient(r, CoefficientWordToFloat(formatRow_, r, coef_[r]));
    }
}

void CUpCalc::SendDelays(int count, const int* list) {
    if (suppressed_ || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const int r = list[i];
        if (r < 0 || r >= kDelayRegisters) continue;
        WriteDelay(r, delay_[r]);
    }
}

void CUpCalc::SendCoefficientRange(int first, int last) {
    // Both ends are included; a first above last sends nothing.
    for (int r = first; r <= last; ++r) SendCoefficients(1, &r);
}

void CUpCalc::SendDelayRange(int first, int last) {
    for (int r = first; r <= last; ++r) SendDelays(1, &r);
}

// Clears the image only; the processor keeps its values until the words are sent.
void CUpCalc::ClearImage() {
    for (auto& w : coef_) w = 0;
    for (auto& w : delay_) w = 0;
}

void CUpCalc::RecalculateAll() {
    suppressed_ = 1;
    // 255 lies outside the parameter indices 0 to 15 and asks the block for all of them at once.
    CalculateParameter(255);
    suppressed_ = 0;
}

}  // namespace keff::vx30
