// The variation block's delays: three taps with a centre tap (algorithm 14),
// "DELAY L,R" (15), "ECHO" (16) and "CROSS DELAY" (17), one network with two
// damped feedback taps and two output taps.
#include "sources_softsynth/effects/RevTables.h"
#include "sources_softsynth/effects/Var.h"

#include <initializer_list>
#include <algorithm>
#include <cmath>

namespace keff::vx30 {
namespace {

// Adding or subtracting one half before the truncating cast rounds to nearest on both sides of
// zero: -28.6 becomes -29, not -28.
int NearestWord(double x) { return static_cast<int>(x < 0 ? x - 0.5 : x + 0.5); }

}  // namespace

double VarSecondaryLevel(int v) {
    if (v <= 0) return 0.0;
    const double x = v / 127.0;
    // The floor takes effect for v from 1 to 5: at 5 the square is about 0.00155, below 1/512,
    // while at 6 it is about 0.0022.
    return std::max(x * x, 1.0 / 512.0);
}

void CVarUpCalc::HighDamp(int v, int current, int previous) {
    // At rates other than 44100 the current sample passes whole and the previous one is dropped,
    // so the tap is undamped.
    int cur = 512, prev = 0;
    if (rate_ == 44100) {
        // The two weights add up to one, which leaves low frequencies at full level. v = 10 gives
        // 512 and 0; v = 1 gives 256 and 256, a plain average of two neighbouring samples.
        const double d = (v + 8) / 18.0;
        cur = NearestWord(512.0 * d);
        prev = NearestWord(512.0 * (1.0 - d));
    }
    SetCoef(current, cur & 0x3FF);
    SetCoef(previous, prev & 0x3FF);
}

void CVarUpCalc::DelayLevels() {
    const int w = std::clamp(WetAmount(), 0, 128);
    const int dry = kBalanceTable[128 - w];
    const int wet = kBalanceTable[w];
    auto put = [&](std::initializer_list<int> regs, int word) {
        for (int r : regs) SetCoef(r, word & 0x3FF);
    };
    switch (algorithm_) {
    case 14:
        // In algorithm 14 registers 181 and 185 carry the left and right taps, and 182 and 187 put
        // the centre tap into both outputs.
        put({178, 184}, dry);
        put({181, 185}, wet / 2);
        put({182, 187}, static_cast<int>(VarSecondaryLevel(effective_[5]) * (wet / 2)));
        break;
    case 15:
        put({178, 184}, dry);
        put({181, 187}, wet / 2);
        break;
    case 16:
        put({178, 184}, dry);
        put({180, 185}, wet);
        put({181, 187}, static_cast<int>(wet * VarSecondaryLevel(effective_[7])));
        break;
    case 17: {
        const int sel = effective_[3];
        put({178, 184}, dry);
        // Selects 0 and 1 sum both inputs into one line, so the wet word is halved for them;
        // select 2 keeps the channels apart.
        put({180, 185}, (sel == 0 || sel == 1) ? wet / 2 : wet);
        break;
    }
    default: break;
    }
}

// Input select of the cross delay: which line takes which input, and the
// taps that read the other line. The taps move with the write points.
void CVarUpCalc::CrossDelayTaps() {
    // Feedback crosses between the lines for every select. With 1 each tap reads the line of its
    // own number and registers 172 and 174 cross the feedback; otherwise the taps read the
    // opposite line and 171 and 175 return it. With 0 the first echo is heard on the right after
    // parameter 0, with 1 on the left after parameter 1.
    const int sel = effective_[3];
    const int fromB = sel == 1 ? delay_[59] : delay_[58];
    const int fromA = sel == 1 ? delay_[58] : delay_[59];
    SetDelay(45, fromB + TenthMsToSamples(static_cast<uint32_t>(effective_[0])));
    SetDelay(40, fromA + TenthMsToSamples(static_cast<uint32_t>(effective_[1])));
}

void CVarUpCalc::DelayParameter(unsigned index) {
    const uint16_t a = algorithm_;
    auto tap = [&](int reg, int line, unsigned p) {
        SetDelay(reg, delay_[line] + TenthMsToSamples(static_cast<uint32_t>(effective_[p])));
    };
    // EQ parameters 13..16 are the same for all four.
    if (index == 12 || index == 13) {
        InputEq(effective_[12], effective_[13], 0, 0, 2, true, false);
        return;
    }
    if (index == 14 || index == 15) {
        InputEq(0, 0, effective_[14], effective_[15], 2, false, true);
        return;
    }
    if (index == 255) {
        // Set before the loop, since the taps of the second line are computed from this offset.
        if (a == 16) delay_[59] = kDelayMemoryEnd / 2;
        // The input select goes first because it places the write points and routing that the tap
        // and feedback parameters depend on, and the loop then skips it.
        if (a == 17) DelayParameter(3);
        for (unsigned i = 0; i < 8; ++i)
            if (!(a == 17 && i == 3)) DelayParameter(i);
        DelayParameter(9);
        InputEq(effective_[12], effective_[13], effective_[14], effective_[15], 2, true, true);
        return;
    }
    switch (a) {
    case 14:
        switch (index) {
        case 0: tap(51, 58, 0); break;
        case 1: tap(45, 58, 1); break;
        case 2: tap(56, 58, 2); break;
        case 3: tap(40, 58, 3); break;
        case 4: SetCoef(171, LevelCurveA(effective_[4])); break;
        case 5:
        case 9: DelayLevels(); break;
        case 6: HighDamp(effective_[6], 159, 158); break;
        default: break;
        }
        break;
    case 15:
        switch (index) {
        case 0: tap(51, 58, 0); break;
        case 1: tap(56, 58, 1); break;
        case 2: tap(40, 58, 2); break;
        case 3: tap(45, 58, 3); break;
        case 4: {
            // Bipolar feedback with its zero at 64: 64 gives 250 - 250 = 0, 127 gives 246 and 0
            // gives -250, kept in ten bits. Both taps feed the same line, and even two words of
            // 246 add up to less than 512.
            const int w = ((effective_[4] * 125 >> 5) - 250) & 0x3FF;
            SetCoef(171, w);
            SetCoef(172, w);
            break;
        }
        case 5:
            HighDamp(effective_[5], 159, 158);
            HighDamp(effective_[5], 161, 160);
            break;
        case 9: DelayLevels(); break;
        default: break;
        }
        break;
    case 16:
        switch (index) {
        case 0: tap(40, 58, 0); break;
        case 1: SetCoef(171, LevelCurveA(effective_[1])); break;
        case 2: tap(45, 59, 2); break;
        case 3: SetCoef(175, LevelCurveA(effective_[3])); break;
        case 4:
            HighDamp(effective_[4], 159, 158);
            HighDamp(effective_[4], 161, 160);
            break;
        case 5: tap(51, 58, 5); break;
        case 6: tap(56, 59, 6); break;
        case 7:
        case 9: DelayLevels(); break;
        default: break;
        }
        break;
    case 17:
        switch (index) {
        case 0:
        case 1: CrossDelayTaps(); break;
        case 2: {
            const uint16_t f = LevelCurveA(effective_[2]);
            const bool cross = effective_[3] == 1;
            SetCoef(171, cross ? 0 : f);
            SetCoef(175, cross ? 0 : f);
            SetCoef(172, cross ? f : 0);
            SetCoef(174, cross ? f : 0);
            break;
        }
        case 3: {
            const int sel = effective_[3];
            SetCoef(170, sel == 2 ? 0 : 512);
            SetCoef(173, sel == 2 ? 512 : 0);
            SetDelay(58, sel == 1 ? 0x4000 : 1);
            SetDelay(59, sel == 1 ? 1 : 0x4000);
            // Moving the write points or changing the routing invalidates the taps, the feedback
            // registers and the wet level, so all three are computed again.
            CrossDelayTaps();
            DelayParameter(2);
            DelayLevels();
            break;
        }
        case 4:
            HighDamp(effective_[4], 159, 158);
            HighDamp(effective_[4], 161, 160);
            break;
        case 9: DelayLevels(); break;
        default: break;
        }
        break;
    default: break;
    }
}

void CVar::DelayNetwork(KeffBufferPair out, int o, int m) {
    constexpr int kMask = kMemory - 1;
    float* const mem = mem_;
    const int* const d = dl_;
    const float* const c = cf_;
    int k = k_;
    float a1 = tapA1_, b1 = tapB1_;
    float* const L = out.left + o;
    float* const R = out.right + o;
    auto at = [&](int p) -> float& { return mem[(k + p) & kMask]; };
    for (int i = 0; i < m; ++i) {
        const float xl = L[i], xr = R[i];
        // Both feedback taps are read before either line is written, so this frame's input cannot
        // enter its own feedback.
        const float a = at(d[40]);
        const float b = at(d[45]);
        const float A = c[159] * a + c[158] * a1;
        const float B = c[161] * b + c[160] * b1;
        // The history keeps the raw tap, not the damped one, which makes the damping a two-point
        // average without recursion. The outputs use the raw taps as well, so highs fade only with
        // each trip round the loop.
        a1 = a;
        b1 = b;
        at(d[58]) = xl + c[170] * xr + c[171] * A + c[172] * B;
        at(d[59]) = c[173] * xr + c[175] * B + c[174] * A;
        // These taps are read after the writes, so an output tap placed on its line's write point
        // hears the current frame undelayed.
        const float cc = at(d[51]);
        const float dd = at(d[56]);
        L[i] = c[178] * xl + c[179] * xr + c[180] * a + c[181] * cc + c[182] * dd;
        R[i] = c[184] * xr + c[183] * xl + c[185] * b + c[187] * dd + c[186] * cc;
        k = (k - 1) & kMask;
    }
    tapA1_ = a1;
    tapB1_ = b1;
    k_ = k;
}

}  // namespace keff::vx30
