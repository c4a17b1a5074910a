// The variation block's program-2 shapers: distortion (28), overdrive (29),
// amp simulator (30) and the three-band equaliser (31). A mono sum through
// two first-order filters, a five-stage clipper (28-30), then an output
// stage of three filters split to both channels with the dry copy.
#include <initializer_list>

#include "sources_softsynth/effects/Var.h"

#include <algorithm>
#include <cmath>

namespace keff::vx30 {

namespace {

// Each list follows the order of the designer's words: b0, b1, a1 for a first-order filter and b0,
// b1, b2, a1, a2 for the biquad. MonoInput and DistortionOutputStage read the same registers in
// the same order, so a change here must be made there too.
constexpr int kIn1[3] = {112, 111, 113};
constexpr int kIn2[3] = {115, 114, 116};
constexpr int kOut1[3] = {163, 162, 164};
constexpr int kBiquad[5] = {169, 168, 167, 166, 165};
constexpr int kOut3[3] = {171, 170, 172};

// Gain stands before index here, while DesignFilter takes the index first; AmpType therefore
// passes the fields by name. Only the fourth filter's q is read, the first-order ones being given
// 0.
struct AmpFilter {
    int kind, gain, index, q;
};
// Input filter 1, input filter 2, output filter 3, output biquad.
constexpr AmpFilter kAmpTypes[4][4] = {
    {{11, 70, 0, 0}, {11, 70, 0, 0}, {11, 64, 0, 0}, {11, 64, 0, 0}},
    {{1, 70, 25, 0}, {0, 70, 48, 0}, {2, 76, 25, 0}, {3, 76, 41, 0}},
    {{1, 70, 23, 0}, {0, 70, 51, 0}, {2, 69, 26, 0}, {10, 58, 34, 19}},
    {{1, 70, 26, 0}, {0, 70, 41, 0}, {2, 76, 15, 0}, {10, 76, 43, 20}},
};

// The upper limit is 32767/32768, the largest 16-bit sample. std::fmax returns its other argument
// for a NaN, which so comes out as -1.
inline float Clip(float v) { return std::fmin(std::fmax(v, -1.0f), 0.9999695f); }

}  // namespace

// DistortionNetwork multiplies registers 118 and 122, so the input gain grows with the square of
// g, which runs from 13 at drive 0 to 512 at drive 127.
void CVarUpCalc::DriveAndLevel(int drive, int level) {
    const int g = drive * 499 / 127 + 13;
    SetCoef(118, g);
    SetCoef(122, g);
    // Up to drive 10 the output falls as the input gain rises. 169 is 13 squared, so drive 0 gives
    // a factor of 1 and drive 10, with g = 52, gives 169 / 2704 = 0.0625, which joins the constant
    // without a step.
    const double factor = drive > 10 ? 0.0625 : 169.0 / (static_cast<double>(g) * g);
    int out = static_cast<int>(VarSecondaryLevel(level) * 512.0 * factor);
    // A low level that truncates to 0 is raised to 1, so that it does not mute the wet path.
    if ((out & 0xFFFF) == 0 && level != 0) out = 1;
    SetCoef(161, out);
}

// A higher edge lowers the gain of stages two to five.
void CVarUpCalc::ClipShape(int edge) {
    SetCoef(131, 512);
    const int e = 255 - edge;
    for (int r : {135, 138, 141, 144}) SetCoef(r, e);
    SetCoef(145, 0);
    for (int r : {146, 147, 148, 149, 150}) SetCoef(r, 102);
    // With y as the gain of each later stage, a small signal leaves the five stages in the ratio
    // 1, y, y², y³, y⁴. Register 125 divides by their mean, which holds the quiet level steady as
    // the edge moves: edge 127 gives y = 1 and the word 512, edge 0 gives y = 255/128 and 83.
    const double y = e / 128.0;
    SetCoef(125, static_cast<int>(512.0 / ((1 + y + y * y + y * y * y + y * y * y * y) / 5.0)));
    SetCoef(128, 512);
}

void CVarUpCalc::ShaperWet() {
    // The clamp keeps both table indices, w and 128 - w, within 0 to 128.
    const int w = std::clamp(WetAmount(), 0, 127);
    SetCoef(173, kVarCrossfade[128 - w]);
    SetCoef(177, kVarCrossfade[128 - w]);
    const int wet = AlgorithmScale(kVarCrossfade[w] / 2) & 0x3FF;
    SetCoef(176, wet);
    SetCoef(179, wet);
}

void CVarUpCalc::AmpType(int type) {
    const AmpFilter* row = kAmpTypes[std::clamp(type, 0, 3)];
    DesignFilter(1, row[0].kind, row[0].index, row[0].gain, 0, kIn1);
    DesignFilter(1, row[1].kind, row[1].index, row[1].gain, 0, kIn2);
    DesignFilter(1, row[2].kind, row[2].index, row[2].gain, 0, kOut3);
    DesignFilter(2, row[3].kind, row[3].index, row[3].gain, row[3].q, kBiquad);
    // The gain of output filter 1 depends on the type (62, 69 or 70), so a new type has to design
    // that filter again even though parameter 2 is unchanged.
    ShaperParameter(2);
}

// Indices count from 0, and 255 recomputes everything. The output level is index 3 for the amp
// simulator but 4 for the other two.
void CVarUpCalc::ShaperParameter(unsigned index) {
    const bool amp = algorithm_ == 30;
    if (amp) {
        switch (index) {
        case 0:
        case 3: DriveAndLevel(effective_[0], effective_[3]); break;
        case 1: AmpType(effective_[1]); break;
        case 2: {
            const int type = effective_[1];
            DesignFilter(1, 0, effective_[2], type == 1 ? 62 : type == 3 ? 69 : 70, 0, kOut1);
            break;
        }
        case 9: ShaperWet(); break;
        case 10: ClipShape(effective_[10]); break;
        case 255:
            DriveAndLevel(effective_[0], effective_[3]);
            AmpType(effective_[1]);
            ShaperWet();
            ClipShape(effective_[10]);
            break;
        default: break;
        }
        return;
    }
    switch (index) {
    case 0:
    case 4: DriveAndLevel(effective_[0], effective_[4]); break;
    case 1:
    case 2: DesignFilter(1, 2, effective_[1], effective_[2], 0, kOut3); break;
    case 3: DesignFilter(1, 0, effective_[3], 67, 0, kOut1); break;
    case 6:
    case 7:
    case 8: DesignFilter(2, 10, effective_[6], effective_[7], effective_[8], kBiquad); break;
    case 9: ShaperWet(); break;
    case 10: ClipShape(effective_[10]); break;
    case 255: {
        const bool overdrive = algorithm_ == 29;
        // For algorithms 28 and 29 the input filters depend on no parameter and are designed only
        // here.
        DesignFilter(1, 1, overdrive ? 8 : 0, 70, 0, kIn1);
        DesignFilter(1, 0, overdrive ? 44 : 54, 70, 0, kIn2);
        // One index stands for each group of cases: 0 also covers 4, 1 covers 2, and 6 covers 7
        // and 8.
        for (unsigned i : {0u, 1u, 3u, 6u, 9u, 10u}) ShaperParameter(i);
        break;
    }
    default: break;
    }
}

void CVarUpCalc::ThreeBandParameter(unsigned index) {
    switch (index) {
    case 0:
    case 5: {
        // Two shelves in series share the gain, and the second takes the remainder of the
        // truncated half. For 71, h is 3 and the gains are 67 and 68, offsets 3 + 4 = 7; for 61, h
        // is -1 and they are 63 and 62.
        const int p1 = effective_[0], h = (p1 - 64) / 2;
        DesignFilter(1, 2, effective_[5], 64 + h, 0, kIn1);
        DesignFilter(1, 2, effective_[5], p1 - h, 0, kIn2);
        break;
    }
    case 1:
    case 2:
    case 3: DesignFilter(2, 10, effective_[1], effective_[2], effective_[3], kBiquad); break;
    case 4:
    case 6: {
        const int p5 = effective_[4], h = (p5 - 64) / 2;
        DesignFilter(1, 3, effective_[6], 64 + h, 0, kOut1);
        DesignFilter(1, 3, effective_[6], p5 - h, 0, kOut3);
        break;
    }
    case 255:
        ThreeBandParameter(0);
        ThreeBandParameter(1);
        ThreeBandParameter(4);
        SetCoef(109, 256);
        SetCoef(110, 256);
        break;
    default: break;
    }
}

void CVar::Program2InputStage(KeffBufferPair in, KeffBufferPair out, int o, int m) {
    MonoInput(in, out, o, m, 173, 177);
}

// The dry copy in the work buffer; the left output gets the mono sum through
// the two input filters, the right output silence.
void CVar::MonoInput(KeffBufferPair in, KeffBufferPair out, int o, int m, int dryLeft, int dryRight) {
    // The dry copy comes first because in and out may be the same buffers, which the mix and the
    // fill below overwrite. The right copy starts at kChunk, so m must not exceed kChunk.
    KlibScale(in.left + o, work_.data, m, cf_[dryLeft]);
    KlibScale(in.right + o, work_.data + kChunk, m, cf_[dryRight]);
    KlibMix2(in.left + o, in.right + o, out.left + o, m, cf_[109], cf_[110]);
    KlibFill(out.right + o, m, 0.0f);
    shapeIn1_.Set(cf_[112], cf_[111], cf_[113]);
    shapeIn2_.Set(cf_[115], cf_[114], cf_[116]);
    shapeIn1_.Process(out.left + o, out.left + o, m);
    shapeIn2_.Process(out.left + o, out.left + o, m);
}

void CVar::WetPlusDry(KeffBufferPair out, int o, int m, int wetLeft, int wetRight) {
    // The dry signal is whatever MonoInput left in the work buffer, so both calls must belong to
    // the same chunk.
    const float* dryL = work_.data;
    const float* dryR = work_.data + kChunk;
    for (int i = 0; i < m; ++i) {
        out.left[o + i] = cf_[wetLeft] * out.left[o + i] + dryL[i];
        out.right[o + i] = cf_[wetRight] * out.right[o + i] + dryR[i];
    }
}

void CVar::DistortionNetwork(KeffBufferPair out, int o, int m) {
    const float* c = cf_;
    const float pre = c[118] * c[122] * c[125] * c[128];
    const float g[5] = {c[131], c[135], c[138], c[141], c[144]};
    const float w[5] = {c[146], c[147], c[148], c[149], c[150]};
    float* x = out.left + o;
    for (int i = 0; i < m; ++i) {
        float b = Clip(x[i] * pre);
        // Register 145 weights the signal ahead of the stages; ClipShape sets it to 0, leaving the
        // five stage outputs.
        float acc = c[145] * b;
        for (int k = 0; k < 5; ++k) {
            b = Clip(g[k] * b);
            acc += w[k] * b;
        }
        x[i] = c[161] * acc;
    }
}

void CVar::DistortionOutputStage(KeffBufferPair out, int o, int m) {
    shapeOut1_.Set(cf_[163], cf_[162], cf_[164]);
    shapeOut3_.Set(cf_[171], cf_[170], cf_[172]);
    shapeBiquad_.b0 = cf_[169];
    shapeBiquad_.b1 = cf_[168];
    shapeBiquad_.b2 = cf_[167];
    shapeBiquad_.a1 = cf_[166];
    shapeBiquad_.a2 = cf_[165];
    float* x = out.left + o;
    shapeOut1_.Process(x, x, m);
    shapeBiquad_.Process(x, x, m);
    shapeOut3_.Process(x, x, m);
    const float* dryL = work_.data;
    const float* dryR = work_.data + kChunk;
    for (int i = 0; i < m; ++i) {
        // x is the left output itself, so the mono sample is held in v before the left write
        // replaces it; the right channel needs it too.
        const float v = x[i];
        out.left[o + i] = cf_[176] * v + dryL[i];
        out.right[o + i] = cf_[179] * v + dryR[i];
    }
}

}  // namespace keff::vx30
