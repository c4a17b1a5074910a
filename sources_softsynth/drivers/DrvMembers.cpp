// The channel driver's members: wave block, key-on delay, pitch, amplitude
// envelope, filter, LFO, level, mixer connection, pan and sends, each
// computing its record fields from the element's blocks, the note and the
// part's rows and controllers.
#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/parts/Part.h"
#include "sources_softsynth/parts/Resources.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace nwtbl;

namespace {

// Reads the low seven bits as a signed number: 0 to 63 stay as they are, 64 to 127 become -64 to
// -1. 0x7F gives -1.
int Tune(int index) {
    index &= 0x7F;
    return index < 64 ? index : index - 128;
}
// Moves the centre 64 to 0. 127 gives 64 instead of 63, so that divisions by 64 reach a full
// factor of one at the top; 126 still gives 62.
int Centred(int x) { return x >= 127 ? 64 : x - 64; }

// Attenuation by pan position in steps of 0.375 dB along a cosine law: position 1 gives 0, the
// centre 64 gives 8 (3 dB), 126 gives 102 and 127 is 255. Callers read the opposite side at 128 -
// pan, so pan 1 puts 0 on the left and 255 on the right.
struct PanTableData {
    std::array<uint8_t, 129> v {};
    PanTableData() {
        v[0] = 8;
        for (int i = 1; i <= 126; ++i)
            v[static_cast<size_t>(i)] =
                static_cast<uint8_t>(std::lround(-20.0 * std::log10(std::cos((i - 1) * M_PI / 252.0)) / 0.375));
        v[127] = 255;
        v[128] = 0;
    }
};
// Built while the first driver is set up on the main thread (static init).
const PanTableData kPanTable;

struct RateRow {
    uint32_t rate;
    int8_t s, f;
};
// Offsets from 44100 Hz as whole semitones plus 1/128 semitones: 32000 Hz is -6 + 57/128, about
// -5.55.
constexpr RateRow kWaveRates[] = {{44100, 0, 0},    {32000, -6, 57},  {48000, 1, 59},   {24000, -11, 59},
                                  {12000, -23, 59}, {6000, -35, 59},  {22050, -12, 0},  {11025, -24, 0},
                                  {5513, -36, 0},   {5512, -36, -1},  {16000, -18, 57}, {8000, -30, 57},
                                  {4000, -42, 57}};

}  // namespace

int DrvPanTable(int i) { return kPanTable.v[static_cast<size_t>(std::clamp(i, 0, 128))]; }
// 128 is the neutral value. The ends give -50 and, by truncation, +49 cents.
int DrvTuningCents(int i) { return (std::clamp(i, 0, 255) - 128) * 100 / 256; }

// Listed rates take their fixed pair; others are computed. 30000 Hz is -6.67 semitones, which
// becomes -7 and +42/128.
void DrvWaveRate(uint32_t rate, int* semitones, int* fraction) {
    for (const RateRow& r : kWaveRates)
        if (r.rate == rate) {
            *semitones = r.s;
            *fraction = r.f;
            return;
        }
    // Zero has no logarithm, so it counts as no offset.
    if (rate == 0) {
        *semitones = *fraction = 0;
        return;
    }
    const double x = 12.0 * std::log2(rate / 44100.0);
    // The cast truncates towards zero, so the remainder carries the sign of x and both directions
    // need the correction below to stay within half a semitone.
    int s = static_cast<int>(x);
    double f = x - s;
    if (f > 0.5) {
        ++s;
        f -= 1.0;
    } else if (f < -0.5) {
        --s;
        f += 1.0;
    }
    *semitones = s;
    *fraction = static_cast<int>(f * 128.0);
}

// A missing curve contributes 0. The bytes are signed, except that 127 reads as 128 so that a full
// curve scales evenly. The index is clamped, so the callers' velocity - 1 may fall to -1.
int DRV_CH_C::CurveAt(int curve, int index) const {
    if (curve == kNone16 || !k_.pvd) return 0;
    const uint8_t* c = k_.pvd->Curve(curve);
    if (!c) return 0;
    const int v = c[std::clamp(index, 0, 127)];
    return v == 127 ? 128 : v >= 128 ? v - 256 : v;
}

// Without a wave or its data, the record gets a default-constructed wave, so nothing from an
// earlier setting stays in it.
void DRV_CH_C::Wave(const uint8_t* w) {
    ksyn::spcm::svtg::VtgWave v;
    if (w && k_.waveData) {
        const uint32_t start = rd32(w + kWrStart), loop = rd32(w + kWrLoop), end = rd32(w + kWrEnd);
        const int width = FormatWidth(w[kWrFormat]);
        // The table's codes 1-4 are the renderer's 1, 3, 4 and 5.
        static constexpr int kRendererFormat[5] = {0, 1, 3, 4, 5};
        v.format = width >= 1 && width <= 4 ? kRendererFormat[width] : 0;
        // The data pointer is set at the loop point, not the start; loopStart tells how many
        // samples lie before it. The address counts two-byte units and the loop counts samples of
        // the given width; both products are formed in 64 bits so that they cannot wrap.
        v.data = k_.waveData + 2ull * rd32(w + kWrAddress0) + uint64_t(loop) * static_cast<unsigned>(width);
        v.loopStart = static_cast<int32_t>(loop - start);
        v.loopLen = static_cast<int32_t>(end - loop);
        v.loopTune = static_cast<int8_t>(w[kWrLoopTune]);
        v.mode = w[kWrMode];
    }
    rec_->wave = v;
}

// The field has eleven bits and could reach 2047, hence the cap: 2040 becomes 2000.
void DRV_CH_C::Delay() { rec_->delayTime = static_cast<int16_t>(std::min(2000, rd16(keyRange_ + kKrDelay) & 0x7FF)); }

// Sums the parts of the pitch, in cents, that come from the wave, zone, element and key; Pitch
// adds tuning and controllers to basePitch_. Fine values are 1/128 semitone, so 25/32 turns them
// into cents: 32 gives 25.
int DRV_CH_C::BasePitch() const {
    const uint8_t* w = k_.wave;
    if (!w) return 0;
    int s = 0, f = 0;
    DrvWaveRate(rd32(w + kWrRate), &s, &f);
    int wave = (Tune(w[kWrCoarse]) + s) * 100;
    if (const int fine = Tune(w[kWrFine]) + f; fine != 0) wave += fine * 25 / 32;
    // With this flag the wave ignores the key and the element's tuning and plays at its own pitch.
    if (w[kWrFlags] & 1) return wave;
    int p = (k_.pitchNote - (w[kWrRootKey] & 0x7F)) * 100 + k_.cents;
    if (const int fine = Tune(sub_[kSubFine]); fine != 0) p += fine * 25 / 32;
    p += CurveAt(rd16(sub_ + kSubPitchCurve), k_.key);
    p += Tune(blockB_[kPegCoarse]) * 100;
    if (const int fine = Tune(blockB_[kPegFine]); fine != 0) p += fine * 25 / 32;
    p += wave;
    if (!isDrum_) {
        p += Row(68 + k_.note % 12) - 64;
    } else if (k_.drum && k_.drum[22] != 64) {
        // Velocity bends a drum's pitch around the neutral velocity 100: velocity 127 with the row
        // at 127 gives 2700 * 64 / 448 = 385 cents.
        p += (k_.velocity * 100 - 10000) * Centred(k_.drum[22]) / 448;
    }
    return p;
}

// The sum is clamped before tuning and controllers as well as after, in both forms, so these still
// act on a pitch at the limit: 9700 with a controller of -100 ends at 9500.
int DRV_CH_C::Pitch() const {
    int p = basePitch_;
    if (form_ == kFormGs) return std::clamp(GsPitchTuning(std::clamp(GsPitchDrum(p), -9600, 9600)), -9600, 9600);
    if (isDrum_ && k_.drum) p += (k_.drum[0] * 100 - 6400) + (k_.drum[1] - 64);
    p = std::clamp(p, -9600, 9600);
    p += DrvTuningCents(Row(19) * 16 + Row(20));
    if (k_.part) p += k_.part->ctrl.CtrlGet(isDrum_ ? 253 : 2, k_.note);
    return std::clamp(p, -9600, 9600);
}

// The type, cutoff and resonance are stored in members without the controllers' share, and
// DcfCutoffSent and DcfResonanceSent add it. They read those members, so they must be called after
// all three are set.
void DRV_CH_C::Filter() {
    const uint8_t* d = blockD_;
    ksyn::spcm::svtg::VtgFilter f;
    if (!(d[kDcfSwitch] & 1)) {
        // A zone without its own filter plays with the open first variant.
        f.type = 0;
        f.cutoff = 19200;
        f.resonance = 32;
        f.firstVariant = 1;
        dcfType_ = -1;
    } else {
        const uint8_t* e = d + kDcf0;
        dcfType_ = e[kDcfType] & 0x0F;
        // Type 10 plays as type 2; the types above have no renderer filter.
        f.type = static_cast<int16_t>(dcfType_ == 10 ? 2 : dcfType_);
        // A full curve value of 128 at depth 15 moves the cutoff by 9600, half the upper limit of
        // 19200.
        auto term = [&](size_t curveAt, int index, int depth) {
            return CurveAt(rd16(e + curveAt), index) * ((depth & 15) + 1) * 75 / 16;
        };
        int b = term(kDcfCurve1, k_.key, e[kDcfDepth12] >> 4) + term(kDcfCurve2, k_.velocity - 1, e[kDcfDepth12]);
        if (Row(138) >= 64) {
            const int t = term(kDcfCurve3, k_.velocity - 1, e[kDcfDepth3] >> 4);
            // Row 173 scales the extra term: 0 cancels it, 64 leaves it alone and 127 doubles it.
            b += t + Centred(Row(173)) * t / 64;
        }
        int cutoff = b + std::clamp<int>(rd16(e + kDcfCutoff), 9600, 19200);
        if (isDrum_ && k_.drum) {
            if (dcfType_ == 10 || dcfType_ == 2) cutoff += Centred(k_.drum[21]) * 150;
            if (dcfType_ == 0) cutoff += Centred(k_.drum[11]) * 75 + Centred(k_.drum[23]) * (k_.velocity - 100) / 1792;
        }
        dcfCutoff_ = std::clamp(cutoff, 4800, 19200);
        // Type 10 keeps this 32, which DcfResonanceSent turns into 0.
        int r = 32;
        if (dcfType_ != 10) {
            r = std::clamp<int>(e[kDcfResonance], 16, 140) +
                CurveAt(rd16(e + kDcfResCurve), k_.velocity - 1) * ((e[kDcfDepth3] & 15) + 1) * 124 / 2048;
            if (isDrum_ && k_.drum && dcfType_ == 0) r += Centred(k_.drum[12]) * 124 / 128;
            r = std::clamp(r, 16, 140);
        }
        dcfResonance_ = r;
        f.cutoff = static_cast<int16_t>(DcfCutoffSent());
        f.resonance = static_cast<int16_t>(DcfResonanceSent());
    }
    rec_->filter = f;
}

// Returns -1 for types above 10, and for type 10 when the cutoff is below 9601. Type 2 at 9600 is
// still sent as 9600.
int DRV_CH_C::DcfCutoffSent() const {
    if (dcfType_ > 10) return -1;
    int c = dcfCutoff_;
    if (dcfType_ == 10 || dcfType_ == 2) c += Centred(Ctl(121)) * 150;
    else if (dcfType_ == 0 && k_.part) c += k_.part->ctrl.CtrlGet(1, k_.note);
    c = std::min(c, 19200);
    if (dcfType_ == 10) return c < 9601 ? -1 : c;
    return std::max(c, 4800);
}

// A controller below the centre lowers the stored resonance, while one at or above it sets a
// floor: with 60 stored, a value of 96 gives max(60, 62 + 16) = 78. The result runs downwards,
// from 16 to -108.
int DRV_CH_C::DcfResonanceSent() const {
    const int o = dcfType_ == 0 ? Centred(Ctl(35)) * 124 / 64 : 0;
    const int r = o < 0 ? dcfResonance_ + o : std::max(dcfResonance_, o + 16);
    return 32 - std::clamp(r, 16, 140);
}

// Sums the key and velocity curves, negated, into curveOffset_ for LevelSum. velocityLevel_ keeps
// the velocity share alone, and the piano form adds the element's level to it.
void DRV_CH_C::CurveOffset() {
    const uint8_t* c = blockC_;
    auto offset = [&](size_t curveAt, int depth, int index) {
        return static_cast<int16_t>(-(CurveAt(rd16(c + curveAt), index) * ((depth & 15) + 1)) / 8);
    };
    int k = offset(kAegCurveKey, c[kAegKeyDepth] >> 4, k_.key);
    int s = offset(kAegCurveVel, c[kAegVelDepth] >> 4, k_.velocity - 1);
    int total = k + s;
    if (Row(138) >= 64) {
        const int k2 = offset(kAegCurveSoftKey, c[kAegSoftKeyDepth] >> 4, k_.key);
        // The velocity depth byte holds two depths: the high nibble served the first velocity
        // curve, the low one serves this.
        const int s2 = offset(kAegCurveSoftVel, c[kAegVelDepth], k_.velocity - 1);
        const int b = Centred(Row(173));
        // As in the filter, row 173 scales the second pair from nothing to double: a sum of -40
        // with b at 32 gives -40 - 20 = -60.
        total += (k2 + s2) + static_cast<int16_t>((k2 + s2) * b) / 64;
        s += s2 + static_cast<int16_t>(s2 * b) / 64;
    }
    curveOffset_ = static_cast<int16_t>(total);
    velocityLevel_ = s;
    priorityDepth_ = 0;
    if (form_ == kFormPiano) {
        velocityLevel_ += k_.element[kElmLevel];
        priorityDepth_ = PianoPriorityDepth();
    }
}

// Needs curveOffset_ from CurveOffset and connection_ from Mixer, so both must have run for this
// note.
int DRV_CH_C::LevelSum() const {
    int l = static_cast<int16_t>(curveOffset_ + k_.voice[kVceLevel1] + k_.element[kElmLevel] + k_.levelOffset);
    // Doubling 127 would give 254, so the top value is set to 255 directly.
    if (isDrum_ && k_.drum) l += CtrlAtt(k_.drum[2] >= 127 ? 255 : 2 * k_.drum[2]);
    if (connection_ == 2 || connection_ == 3) l += static_cast<int8_t>(k_.voice[kVceLevel2]);
    return std::clamp(l, 0, 255);
}

// The controller acts on a sum already limited to 255: 300 with -20 gives 235, not 255.
int DRV_CH_C::Level(int controllerKind) const {
    const int base = LevelSum();
    const int c = k_.part ? k_.part->ctrl.CtrlGet(controllerKind, k_.note) : 0;
    return std::clamp(base + c, 0, 255);
}

// LevelSum, the pan methods and Sends all branch on connection_, so this has to come before them.
// A voice without a part gets connection 0.
void DRV_CH_C::Mixer() {
    connection_ = 0;
    connectionValue_ = 0;
    if (k_.part && k_.part->main) {
        const QvConnection q = k_.part->main->resources.GetQvPartCnct(k_.part->id);
        connection_ = q.kind;
        connectionValue_ = q.value;
    }
    rec_->connection = connection_;
}

bool DRV_CH_C::RandomPanWanted() const {
    if (isDrum_ && k_.drum && k_.drum[4] == 0) return true;
    return Row(24) == 0;
}

// panBase_ has two meanings: a random pan stores a position, otherwise it is a signed offset
// around 0 that PanCompute adds to the element's pan.
void DRV_CH_C::PanKeyOn() {
    if (randomPan_) {
        if (connection_ == 0 || connection_ == 1) {
            // The state is one byte in shared_, so drivers sharing it continue one sequence: 0,
            // 17, 244, the last giving position 116.
            shared_->random = static_cast<uint8_t>(shared_->random * 179 + 17);
            panBase_ = shared_->random & 0x7F;
        } else {
            panBase_ = 64;
        }
    } else {
        // A stereo pair is placed as a whole, between its two waves' pans (the
        // pair's sides come from the 255 each channel gets on the other side).
        int wavePan = k_.wave ? k_.wave[kWrPan] : 64;
        if (kind_ == kPairFirst && k_.wave && k_.companion) wavePan = (k_.wave[kWrPan] + k_.companion[kWrPan] + 1) / 2;
        int v = static_cast<int16_t>((keyRange_[kKrPan] & 0x7F) + wavePan - 128);
        const int curve = rd16(sub_ + kSubPanCurve);
        const int d = sub_[kSubPanDepth] >> 4;
        v += static_cast<int16_t>(CurveAt(curve, k_.key) * (d + 1)) / 16;
        panBase_ = v;
    }
    PanCompute();
}

// Draws no random number itself, so calling it again keeps the position chosen at key-on.
void DRV_CH_C::PanCompute() {
    auto cap = [](int v) { return std::min(255, v); };
    if (randomPan_) {
        pan_ = std::clamp(panBase_, 1, 127);
        if (connection_ == 0 || connection_ == 1) {
            // The 16 is the fixed 8 plus the 8 that a centred part pan would add in the non-random
            // branch.
            attLeft_ = cap(DrvPanTable(pan_) + 16);
            attRight_ = cap(DrvPanTable(128 - pan_) + 16);
        } else {
            attLeft_ = attRight_ = connection_ <= 3 ? 16 : 24;
        }
        return;
    }
    int p = (k_.element[kElmPan] & 0x7F) + panBase_;
    if (isDrum_ && k_.drum && connection_ <= 3) p += Centred(k_.drum[4]);
    pan_ = std::clamp(p, 1, 127);
    if (connection_ == 2 || connection_ == 3) {
        // The part's pan in row 24 is left out for these connections.
        attLeft_ = cap(DrvPanTable(pan_) + 8);
        attRight_ = cap(DrvPanTable(128 - pan_) + 8);
    } else if (connection_ == 4) {
        attLeft_ = attRight_ = 24;
    } else if (connection_ <= 5) {
        // Row value 0 asks for random pan, so the lowest fixed position is 1.
        const int c = std::clamp(Row(24), 1, 127);
        attLeft_ = cap(DrvPanTable(pan_) + DrvPanTable(c) + 8);
        attRight_ = cap(DrvPanTable(128 - pan_) + DrvPanTable(128 - c) + 8);
    } else {
        attLeft_ = attRight_ = 255;  // no such connection: silent
    }
}

void DRV_CH_C::Sends() {
    int16_t* s = rec_->send;
    if (connection_ < 0 || connection_ > 5) {
        s[0] = s[1] = s[2] = s[3] = 255;
        return;
    }
    if (connection_ == 2) {
        // Connected to the variation: it alone takes the channel.
        s[0] = s[1] = s[2] = 255;
        s[3] = 0;
        return;
    }
    TgResources* r = k_.part && k_.part->main ? &k_.part->main->resources : nullptr;
    const int id = k_.part ? k_.part->id : 0;
    // Without a part the fallbacks stand in for its rows.
    auto row = [&](int n, int fallback) { return r ? r->PartRow(id, n) : fallback; };
    s[0] = static_cast<int16_t>(DrySendCode(row(4, 127)));
    s[1] = static_cast<int16_t>(SendLevelCode(row(5, 40)));
    s[2] = static_cast<int16_t>(SendLevelCode(row(6, 0)));
    s[3] = static_cast<int16_t>(connection_ == 0 ? SendLevelCode(row(7, 0)) : 255);
}
