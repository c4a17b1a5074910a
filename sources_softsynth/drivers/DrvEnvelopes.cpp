// The channel driver's envelope and LFO members: the amplitude envelope's rate
// chains (base, element, controller) and release stage, the pitch envelope
// from its own sub-record, and the LFO's value chains, all read from the
// element's key-on sub-records and the part's controller rows. Render thread
// only; nothing allocates.
#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/parts/Part.h"

#include <algorithm>
#include <cstdlib>

using namespace nwtbl;
using ksyn::spcm::svtg::VtgField;

namespace {

// Maps 0 to -64, 64 to 0 and 127 to 64 instead of 63, so that both ends of a controller reach
// equally far.
int Centred(int x) { return x >= 127 ? 64 : x - 64; }

// Highest attack rate allowed, indexed by controller value - 64: 65 allows 88 and 127 only 3.
// Entry 0 is the centre and sets no limit.
constexpr uint8_t kAttackCtrlLimit[64] = {
    127, 88, 81, 76, 72, 69, 66, 63, 60, 58, 56, 53, 51, 49, 47, 45, 43, 42, 40, 39, 37, 36,
    34,  33, 32, 31, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 20, 19, 18, 17, 16, 16, 15, 14,
    13,  13, 12, 11, 11, 10, 9,  9,  9,  9,  8,  7,  7,  6,  5,  5,  4,  4,  3,  3};
// The same scheme for the release: 65 allows rate 90 and 127 only 26.
constexpr uint8_t kReleaseCtrlLimit[64] = {
    127, 90, 89, 87, 85, 83, 82, 80, 79, 77, 76, 75, 74, 73, 72, 72, 71, 69, 67, 66, 65, 64,
    63,  61, 60, 59, 57, 57, 56, 54, 53, 52, 51, 50, 49, 48, 48, 46, 45, 44, 43, 42, 41, 41,
    40,  39, 38, 37, 36, 36, 35, 34, 33, 33, 32, 32, 31, 30, 29, 28, 27, 27, 26, 26};
// Indexed by a Centred() value, which reaches 64, hence 65 entries where the two tables above have
// 64.
constexpr uint8_t kPegCtrlLimit[65] = {
    127, 49, 43, 41, 38, 36, 35, 33, 33, 32, 31, 30, 29, 28, 28, 27, 27, 26, 26, 25, 25, 25,
    24,  24, 24, 24, 24, 24, 24, 23, 23, 23, 23, 22, 22, 22, 22, 21, 21, 21, 21, 20, 20, 19,
    19,  18, 18, 17, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  6,  5,  4,  2,  1,  0,  0};
// In 0.01 Hz like DrvLfoSpeed, since LfoSpeed compares the two directly: from 0.15 Hz at 0 to 10
// Hz at 127.
constexpr uint16_t kLfoRateCtrl[128] = {
    15,  20,  25,  30,  35,  40,  46,  51,  57,  63,  68,  74,  80,  86,  92,  99,  105, 111, 118,
    124, 130, 137, 144, 150, 157, 164, 171, 177, 184, 191, 198, 205, 212, 219, 226, 234, 241, 248,
    255, 263, 270, 277, 285, 292, 300, 307, 315, 322, 330, 338, 345, 353, 361, 368, 376, 384, 392,
    400, 408, 415, 423, 431, 439, 447, 455, 463, 471, 479, 488, 496, 504, 512, 520, 529, 537, 545,
    553, 562, 570, 578, 587, 595, 603, 612, 620, 629, 637, 646, 654, 663, 671, 680, 689, 697, 706,
    715, 723, 732, 741, 749, 758, 767, 776, 784, 793, 802, 811, 820, 829, 837, 846, 855, 864, 873,
    882, 891, 900, 909, 918, 927, 936, 945, 954, 963, 973, 982, 991, 1000};
// Controller values 55 to 127; below 55 the steps in DrvLfoDelayCtrl.
constexpr uint16_t kLfoDelayCtrlTop[73] = {
    8,   8,   9,   9,   10,  10,  11,  11,  12,  12,  13,  14,  14,  15,  16,  17,  18,  18,  20,
    21,  22,  23,  24,  25,  27,  28,  30,  32,  33,  35,  37,  39,  42,  44,  47,  49,  52,  55,
    59,  62,  66,  69,  74,  78,  83,  88,  93,  98,  104, 111, 117, 124, 132, 140, 149, 158, 168,
    178, 189, 201, 213, 227, 241, 256, 272, 290, 308, 327, 348, 371, 394, 420, 447};

}  // namespace

// Two straight lines that meet at x = 64 with 200 (2 Hz); above it the slope is nine times
// steeper. x = 2 gives 54 / 8 = 6 and x = 93 gives 200 + 6529 / 8 = 1016, the same ends LfoSpeed
// clamps to.
int DrvLfoSpeed(int x) {
    x = std::clamp(x, 0, 93);
    // Halves round up: 3.125 x = 25 x / 8, 28.125 (x - 64) = 225 (x - 64) / 8.
    return x <= 64 ? (25 * x + 4) / 8 : 200 + (225 * (x - 64) + 4) / 8;
}

// Never falls as v rises: 40 gives 4, 55 gives 8 and 127 gives 447.
int DrvLfoDelayCtrl(int v) {
    v = std::clamp(v, 0, 127);
    if (v >= 55) return kLfoDelayCtrlTop[v - 55];
    if (v <= 15) return 1;
    if (v <= 29) return 2;
    if (v <= 37) return 3;
    if (v <= 43) return 4;
    if (v <= 47) return 5;
    if (v <= 51) return 6;
    return 7;
}

int DrvLfoRateCtrl(int v) { return kLfoRateCtrl[std::clamp(v, 0, 127)]; }

// The fallback 64 makes the controller stages below leave their rates alone; a 0 would act as a
// controller turned fully down.
int DRV_CH_C::Ctl(int n) const { return k_.part ? k_.part->GetPrm(n) : 64; }

// Curve offset (depth + 1) x value / 16 with the depth nibble d.
int DRV_CH_C::CurveTerm(const uint8_t* block, size_t curveAt, int depth, int index) const {
    // Depth 15 passes the curve value whole and depth 0 still passes a sixteenth of it; a value of
    // 32 at depth 7 gives 32 x 8 / 16 = 16. Only the low nibble counts, so callers shift a high
    // nibble down first.
    return CurveAt(rd16(block + curveAt), index) * ((depth & 15) + 1) / 16;
}

// ---- amplitude envelope ----

int DRV_CH_C::AegDrum(int n) const { return isDrum_ && k_.drum ? Centred(k_.drum[n]) : 0; }

// Below the centre the controller adds to the rate, above it the table caps it. A rate of 100
// becomes 130 at controller 34 and 72 at 68. The result may exceed 127, which Envelope reads as no
// attack at all.
int DRV_CH_C::AegAttack() const {
    int r = std::clamp(aegBase_[0] + blockC_[kAegRate1] + AegDrum(13), 0, 128);
    if (form_ == kFormGs) return GsAegAttack(r);
    const int c = Ctl(36);
    if (c < 64) r += 64 - c;
    else if (c > 64) r = std::min<int>(r, kAttackCtrlLimit[std::min(c - 64, 63)]);
    return r;  // above 127 the attack is skipped; the record takes 0..126
}

int DRV_CH_C::AegDecay1() const {
    int r = std::clamp(aegBase_[1] + blockC_[kAegRate2] + AegDrum(14), 1, 127);
    // The attack controller also slows the first decay, but only above the centre and not for
    // drums. At 100 the cap is (64 - 36) / 2 + 4 = 18, or 27 / 2 + 4 = 17 in the GS form; at 127
    // both give 4.
    if (!isDrum_ && Ctl(36) > 64)
        r = std::min(r, form_ == kFormGs ? (127 - Ctl(36)) / 2 + 4 : (64 - Centred(Ctl(36))) / 2 + 4);
    return std::clamp(r, 1, 127);
}

// Below the centre the rate rises by up to 32 (controller 0), above it falls by up to 56
// (controller 127). The result is not clamped here; the callers do that.
int DRV_CH_C::DecayCtrl(int r) const {
    if (form_ == kFormGs) return GsDecayCtrl(r);
    const int k = Centred(Ctl(37));
    if (k < 0) r -= k / 2;
    else if (k > 0) r -= k * 112 / 128;
    return r;
}

int DRV_CH_C::AegDecay2() const {
    const int r = std::clamp(aegBase_[2] + blockC_[kAegRate3] + AegDrum(15), 1, 127);
    return std::clamp(DecayCtrl(r), 1, 127);
}

int DRV_CH_C::AegDecay3() const {
    // Rate 0 means the level holds after the second decay. Neither key, velocity nor controller
    // may turn it into a decay, so it returns before they are added; a sum that comes down to 0
    // below holds as well.
    if (blockC_[kAegRate4] == 0) return 0;
    const int r = std::clamp(blockC_[kAegRate4] + rateKeyOffset_ + rateVelOffset_, 0, 127);
    // The GS form leaves the last decay to its element.
    return r == 0 ? 0 : std::clamp(form_ == kFormGs ? r : DecayCtrl(r), 0, 127);
}

// Works out the release from the element's normal rate R, its damper rate D and the part's damper
// row, then applies the release controller. AegKeyOff and the damper notice run it again so that
// it follows the pedal.
int DRV_CH_C::AegRelease() const {
    // Keeps both rates within 1 to 127: 0 becomes 1 and values from 128 up become 127.
    auto n = [](int x) { return x == 0 ? 1 : x >= 128 ? 127 : x; };
    const int R = n(blockC_[kAegRelease]), D = n(blockC_[kAegReleaseDamper]);
    const int g = std::clamp(Row(136), 0, 127);
    const int offsets = rateKeyOffset_ + rateVelOffset_;
    int r;
    if (form_ == kFormPiano) r = PianoReleaseStage(R, D, offsets);
    else if (keyOffType_ == 3) r = (g > 63 ? D : R) + offsets;
    else r = R + offsets + (D - R) * g / 127;
    r = std::clamp(r, 1, 127);
    if (!isDrum_) {
        const int c = Ctl(38);
        if (c > 64)
            r = std::min<int>(r, form_ == kFormGs ? DrvGsReleaseLimit(c) : kReleaseCtrlLimit[std::min(c - 64, 63)]);
        else if (c < 64 && r <= 110) r = std::min(r + (64 - c), 110);
    }
    return std::clamp(r, 1, 127);
}

// Only writes the record. At key-on the whole record goes to the model afterwards, while AegChange
// has to send both fields itself.
void DRV_CH_C::AegKeyOffMode(bool atKeyOn) {
    if (form_ == kFormPiano) {
        PianoAegKeyOffMode(atKeyOn);
        return;
    }
    const bool down = Row(136) > 63;
    switch (keyOffType_) {
    case 1: rec_->aegKeyOffMode = 1; rec_->aegDamper = 0; break;
    case 2: rec_->aegKeyOffMode = down ? 1 : 0; rec_->aegDamper = down ? 1 : 0; break;
    default: rec_->aegKeyOffMode = 0; rec_->aegDamper = 0; break;
    }
}

// The key-off type, the offsets and the three bases must be set before the rate members run,
// because those read them from the object. The bases stay there so that a controller notice can
// rebuild a rate without evaluating the curves again.
void DRV_CH_C::Envelope() {
    const uint8_t* c = blockC_;
    released_ = false;
    aegFrozen_ = 0;
    keyOffType_ = (k_.voice[kVceKeyOff] >> 4) & 3;
    AegKeyOffMode(true);
    rateKeyOffset_ = CurveTerm(c, kAegRateKeyCurve, c[kAegRateDepths] >> 4, k_.key);
    // Velocity runs from 1 to 127, so velocity - 1 gives a curve index that starts at 0; the key
    // is used as it is.
    rateVelOffset_ = CurveTerm(c, kAegRateVelCurve, c[kAegRateDepths], k_.velocity - 1);
    aegBase_[0] = CurveTerm(c, kAegAttackVelCurve, c[kAegVelDepths], k_.velocity - 1);
    aegBase_[1] = rateKeyOffset_ + CurveTerm(c, kAegDecayVelCurve, c[kAegVelDepths] >> 4, k_.velocity - 1);
    aegBase_[2] = rateKeyOffset_ + rateVelOffset_;
    const int attack = AegAttack();
    rec_->aegAttackRate = static_cast<int16_t>(std::clamp(attack, 0, 126));
    rec_->aegDecay1Rate = static_cast<int16_t>(AegDecay1());
    rec_->aegDecay2Rate = static_cast<int16_t>(AegDecay2());
    rec_->aegDecay3Rate = static_cast<int16_t>(AegDecay3());
    // An attack above 127 is skipped by starting at the level the attack would reach; the clamped
    // rate 126 then has no distance to cover.
    rec_->aegInitLevel = attack > 127 ? c[kAegLevel1] : c[kAegLevel0];
    rec_->aegAttackLevel = c[kAegLevel1];
    rec_->aegDecay1Level = c[kAegLevel2];
    rec_->aegDecay2Level = c[kAegLevel3];
    rec_->aegReleaseRate = static_cast<uint16_t>(AegRelease());
    // A key-off element starts already released.
    if (k_.fastRelease) rec_->aegAttackRate = 126;
}

// The release is computed again because pedal and controller may have moved since the key-on.
// Nothing is sent here, as KeyOffCh passes the key-off to the model right after.
void DRV_CH_C::AegKeyOff() {
    released_ = true;
    rec_->aegReleaseRate = static_cast<uint16_t>(AegRelease());
}

// The waiting and off states come from the channel status and the rest from the model's phase,
// shifted up by one. An unbound driver counts as off, so it returns before the model is used.
int DRV_CH_C::AegSegment() const {
    const int status = GetChStatus();
    if (status == 3) return 7;
    if (status == 0) return 0;
    return std::clamp(model_->GetAegPhase(rec_) + 1, 1, 7);
}

// Envelope() runs first so that this note has a complete envelope to fall back on and a release of
// its own. The previous note's rates and levels are then laid over it according to the segment it
// has reached.
void DRV_CH_C::AegKeyOnPrtm(const DRV_CH_C& p) {
    // The new note's own key-off mode, damper and chains first.
    Envelope();
    const int w = p.AegSegment();
    if (w >= 6 || !p.blockC_) return;  // the previous note releases or is off: a plain key-on
    const ksyn::spcm::svtg::VtgChnl& o = *p.rec_;
    // Later controller notices rebuild the rates from these offsets and bases, so they have to
    // match the rates copied below.
    rateKeyOffset_ = p.rateKeyOffset_;
    rateVelOffset_ = p.rateVelOffset_;
    for (int i = 0; i < 3; ++i) aegBase_[i] = p.aegBase_[i];
    const int16_t now = static_cast<int16_t>(std::clamp(p.model_->GetAegLevel(p.rec_), 0, 255));
    auto copyRates = [&] {
        rec_->aegDecay1Rate = o.aegDecay1Rate;
        rec_->aegDecay2Rate = o.aegDecay2Rate;
        rec_->aegDecay3Rate = o.aegDecay3Rate;
    };
    // From the attack on, the new envelope starts from 255 and attacks to a level that fits where
    // the previous note stands. Segments already passed get equal levels at both ends and a fast
    // rate. The bits of aegFrozen_ protect replaced rates from AegChange: 0x80 attack, 0x40 first
    // decay, 0x20 second decay.
    switch (w) {
    case 0:
        aegFrozen_ = 0;
        rec_->aegAttackRate = o.aegAttackRate;
        copyRates();
        rec_->aegInitLevel = o.aegInitLevel;
        rec_->aegAttackLevel = o.aegAttackLevel;
        rec_->aegDecay1Level = o.aegDecay1Level;
        rec_->aegDecay2Level = o.aegDecay2Level;
        break;
    case 1: {
        aegFrozen_ = 0x80;
        int rate = 112;
        // Equal levels leave no attack to finish, so the rate stays at 112.
        if (o.aegInitLevel != o.aegAttackLevel) {
            // The rate that covers what is left of the other's attack in its time.
            const double t = kSvtgTables.A[std::clamp<int>(o.aegAttackRate, 0, 127)];
            // The table gives a rate's time for a full sweep of 256 steps. With 64 steps to go, a
            // quarter of that time is left, and the loop takes the first rate whose time is no
            // longer than this, 112 at most.
            const double left = std::abs(o.aegAttackLevel - now) * t / 256.0;
            rate = 127;
            for (int i = 0; i < 127; ++i)
                if (kSvtgTables.A[i] <= left) {
                    rate = i;
                    break;
                }
            rate = std::clamp(rate, 0, 112);
        }
        rec_->aegAttackRate = static_cast<int16_t>(rate);
        copyRates();
        rec_->aegInitLevel = 255;
        rec_->aegAttackLevel = o.aegAttackLevel;
        rec_->aegDecay1Level = o.aegDecay1Level;
        rec_->aegDecay2Level = o.aegDecay2Level;
        break;
    }
    case 2:
        aegFrozen_ = 0x80;
        rec_->aegAttackRate = 112;
        copyRates();
        rec_->aegInitLevel = 255;
        // The attack ends at the current level, and the first decay goes on from there to its old
        // target. If that decay has no distance, its fixed level is used instead of the measured
        // one.
        rec_->aegAttackLevel = o.aegAttackLevel == o.aegDecay1Level ? o.aegAttackLevel : now;
        rec_->aegDecay1Level = o.aegDecay1Level;
        rec_->aegDecay2Level = o.aegDecay2Level;
        break;
    case 3:
        // The first decay is over, so attack and first decay both end at the current level and
        // only the second decay and later ones still move.
        aegFrozen_ = 0xC0;
        rec_->aegAttackRate = 112;
        rec_->aegDecay1Rate = 127;
        rec_->aegDecay2Rate = o.aegDecay2Rate;
        rec_->aegDecay3Rate = o.aegDecay3Rate;
        rec_->aegInitLevel = 255;
        rec_->aegAttackLevel = rec_->aegDecay1Level = o.aegDecay1Level == o.aegDecay2Level ? o.aegDecay1Level : now;
        rec_->aegDecay2Level = o.aegDecay2Level;
        break;
    default: {  // 4 or 5: in the third decay or the sustain
        aegFrozen_ = 0xE0;
        rec_->aegAttackRate = 112;
        rec_->aegDecay1Rate = 127;
        rec_->aegDecay2Rate = 127;
        rec_->aegDecay3Rate = o.aegDecay3Rate;
        rec_->aegInitLevel = 255;
        // With a third decay running, the current level is the point to go on from. At rate 0 the
        // note is holding, so the exact second decay level is used.
        const int16_t level = o.aegDecay3Rate ? now : o.aegDecay2Level;
        rec_->aegAttackLevel = rec_->aegDecay1Level = rec_->aegDecay2Level = level;
        break;
    }
    }
}

// Recomputes and sends the rates one controller affects, leaving out those a glided note took
// over.
void DRV_CH_C::AegChange(int which) {
    switch (which) {
    case 0:
        if (aegFrozen_ & 0x80) break;
        rec_->aegAttackRate = static_cast<int16_t>(std::clamp(AegAttack(), 0, 126));
        Send(VtgField::AegAttackRate);
        break;
    case 1:
        if (!(aegFrozen_ & 0x40)) rec_->aegDecay1Rate = static_cast<int16_t>(AegDecay1());
        if (!(aegFrozen_ & 0x20)) rec_->aegDecay2Rate = static_cast<int16_t>(AegDecay2());
        // No freeze test here, because every takeover leaves the third decay still to come or in
        // progress.
        rec_->aegDecay3Rate = static_cast<int16_t>(AegDecay3());
        Send(VtgField::AegDecay1Rate);
        Send(VtgField::AegDecay2Rate);
        Send(VtgField::AegDecay3Rate);
        break;
    case 2:
        // Before key-off there is nothing to change, as AegKeyOff computes the release from the
        // controllers at that moment.
        if (!released_) break;
        rec_->aegReleaseRate = static_cast<uint16_t>(AegRelease());
        Send(VtgField::AegReleaseRate);
        break;
    case 3:  // damper
        // The pedal changes the key-off mode as well as the release blend, so the release is
        // refreshed too, if the note is already released.
        AegKeyOffMode();
        Send(VtgField::AegKeyOffMode);
        Send(VtgField::AegDamper);
        AegChange(2);
        break;
    default: break;
    }
}

// ---- pitch envelope ----

int DRV_CH_C::PegStage(int r, int own, int time) const {
    // The envelope's own controller adds up to 64 to the rate below the centre and caps it by the
    // table above. Rate 50 becomes 70 at controller 44 and 31 at 74. Drums skip this step but
    // still follow the general time controller below, which shifts the rate by up to 32 either
    // way.
    if (!isDrum_ && Ctl(own) != 64) {
        const int c = Centred(Ctl(own));
        r = c < 0 ? r - c : std::min<int>(r, kPegCtrlLimit[std::min(c, 64)]);
    }
    if (Ctl(time) != 64) r -= Centred(Ctl(time)) / 2;
    return std::clamp(r, 0, 127);
}

int DRV_CH_C::PegAttackRate() const {
    return PegStage(std::clamp(pegKeyOffset_ + blockB_[kPegRate1] + pegVelOffset_, 0, 127), 109, 36);
}

int DRV_CH_C::PegReleaseRate() const {
    // The mask drops the top bit of the release byte; only the low seven bits are the rate.
    return PegStage(std::clamp((blockB_[kPegRelease] & 0x7F) + pegKeyOffset_ + pegVelOffset_, 0, 127), 111, 38);
}

void DRV_CH_C::PitchEnvelope() {
    const uint8_t* b = blockB_;
    ksyn::spcm::svtg::VtgModEg peg;
    auto level = [&](size_t at) { return static_cast<int16_t>(rd16(b + at)); };
    // A start-level controller off its centre gives a melody voice a pitch envelope even when the
    // element's own levels are all 0.
    const bool ctrl = !isDrum_ && Ctl(108) != 64;
    pegFrozen_ = 0;
    pegActive_ = level(kPegLevel0) || level(kPegLevel1) || level(kPegLevel2) || level(kPegLevel3) || ctrl;
    if (!pegActive_) {
        // Writing the default envelope clears what an earlier note left in the record; pegActive_
        // then makes PegChange ignore its notices.
        rec_->peg = peg;
        return;
    }
    // Reads six bits as a signed number: 31 stays 31 and 40 becomes -24.
    auto scale6 = [](int i) { i &= 63; return i < 32 ? i : i - 64; };
    int depthFactor = 128;
    pegKeyOffset_ = pegVelOffset_ = 0;
    if (const int k = b[kPegKeyScale] & 63)
        pegKeyOffset_ = (k_.key - static_cast<int8_t>(b[kPegCentre])) * scale6(k) * 128 / 2032;
    if (const int k = b[kPegVelScale] & 63) {
        const int s = scale6(k);
        // A negative scale favours soft notes but still adds to the rate: at velocity 100, scale 8
        // gives 50 and scale -8 gives 29 x 8 / 16 = 14.
        pegVelOffset_ = s > 0 ? k_.velocity * s / 16 : (129 - k_.velocity) * -s / 16;
    }
    // Without a curve the factor stays 128, which leaves the levels at full size.
    if (rd16(b + kPegVelCurve) != kNone16) {
        const int v = CurveAt(rd16(b + kPegVelCurve), k_.velocity - 1);
        depthFactor = v == 0 ? 0 : (v >= 0 ? v : v + 129) * ((b[kPegVelDepth] & 15) + 1) / 16;
    }
    const int d = b[kPegDepth];
    // Depth 64 with factor 128 returns the level unchanged, and depth 32 halves it: 128 x 1200 x
    // 32 / 8192 = 600.
    auto scaled = [&](int l) {
        if (l == 0 || d == 0 || depthFactor == 0) return 0;
        const int v = d == 64 ? depthFactor * l * 2 / 256 : depthFactor * l * d / 8192;
        return std::clamp(v, -2400, 2400);
    };
    auto rate = [](int r) { return std::clamp(r, 0, 127); };
    peg.on = 1;
    int init = scaled(level(kPegLevel0));
    // The controller moves the start level by up to 600 either way, since 64 x 75 / 8 = 600. It is
    // added after the scaling, so it works even at depth 0.
    if (ctrl) init = std::clamp(init + Centred(Ctl(108)) * 75 / 8, -2400, 2400);
    peg.start = static_cast<int16_t>(init);
    peg.level[0] = static_cast<int16_t>(scaled(level(kPegLevel1)));
    peg.level[1] = static_cast<int16_t>(scaled(level(kPegLevel2)));
    peg.level[2] = static_cast<int16_t>(scaled(level(kPegLevel3)));
    peg.delay = static_cast<int16_t>(std::min(1000, rd16(b + kPegDelay) & 0x7FF));
    peg.rate[0] = static_cast<int16_t>(PegAttackRate());
    peg.rate[1] = static_cast<int16_t>(rate(pegKeyOffset_ + b[kPegRate2] + pegVelOffset_));
    int sustain = rate(pegKeyOffset_ + b[kPegRate3] + pegVelOffset_);
    if (Ctl(37) != 64) sustain = rate(sustain - Centred(Ctl(37)) / 2);
    peg.rate[2] = static_cast<int16_t>(sustain);
    int rl = scaled(level(kPegReleaseLevel));
    if (!isDrum_ && Ctl(110) != 64) rl += Centred(Ctl(110)) * 75 / 8;
    peg.releaseLevel = static_cast<int16_t>(std::clamp(rl, -2400, 2400));
    peg.releaseRate = static_cast<int16_t>(PegReleaseRate());
    rec_->peg = peg;
}

// PitchEnvelope() supplies this note's own release and the result for a plain key-on. Otherwise
// the previous record's envelope replaces the rest.
void DRV_CH_C::PegKeyOnPrtm(const DRV_CH_C& p) {
    PitchEnvelope();
    const int status = p.GetChStatus();
    const int s = status == 3 ? 7 : status == 0 ? 0 : std::min(p.model_->GetPegStage(p.rec_) + 1, 7);
    if (s >= 6 || !p.pegActive_) return;  // released, off or without an envelope: a plain key-on
    ksyn::spcm::svtg::VtgModEg& e = rec_->peg;
    const ksyn::spcm::svtg::VtgModEg& o = p.rec_->peg;
    // The release values are saved because the assignment below overwrites the whole envelope.
    const int16_t releaseLevel = e.releaseLevel, releaseRate = e.releaseRate;
    e = o;
    e.on = 1;
    e.releaseLevel = releaseLevel;
    e.releaseRate = releaseRate;
    pegActive_ = true;
    // PegChange computes rates from these offsets, so they follow the envelope that was taken
    // over.
    pegKeyOffset_ = p.pegKeyOffset_;
    pegVelOffset_ = p.pegVelOffset_;
    const int16_t now = static_cast<int16_t>(p.model_->GetPegLevel(p.rec_));
    pegFrozen_ = s <= 2 ? 0 : s == 5 ? 0xA0 : 0x80;
    // Only the rest of the delay is waited for: 120 into a delay of 300 leaves 180.
    if (s == 1) e.delay = static_cast<int16_t>(std::clamp(o.delay - p.model_->GetPegTime(p.rec_), 0, 2000));
    DrvTakeOverEg(&e, s, now);
}

void DRV_CH_C::PegChange(int notice) {
    if (!pegActive_) return;
    if (notice == 19 && !(pegFrozen_ & 0x80)) {
        rec_->peg.rate[0] = static_cast<int16_t>(PegAttackRate());
        Send(VtgField::PegRate1);
    } else if (notice == 20 && released_) {
        rec_->peg.releaseRate = static_cast<int16_t>(PegReleaseRate());
        Send(VtgField::PegReleaseRate);
    }
}

// ---- LFO ----

void DRV_CH_C::Lfo() {
    const uint8_t* a = blockA_;
    ksyn::spcm::svtg::VtgLfo l;
    const int wave = a[kLfoControl] & 0x0F;
    // Wave codes above 8 fall back to wave 0.
    l.wave = wave <= 8 ? wave : 0;
    l.keySync = (a[kLfoControl] >> 6) & 1;
    l.startPhase = a[kLfoPhase];
    // The flags are read from the top bit down: i = 0 takes bit 7 of the polarity byte and bit 15
    // of the switches.
    for (int i = 0; i < 3; ++i) {
        l.invert[i] = (a[kLfoPolarity] >> (7 - i)) & 1;
        l.scaled[i] = (rd16(a + kLfoSwitches) >> (15 - i)) & 1;
    }
    l.voicePitch = static_cast<int16_t>(LfoVoicePitch());
    l.voiceAmp = static_cast<int16_t>(LfoVoiceAmp());
    l.voiceFilter = static_cast<int16_t>(LfoVoiceFilter());
    l.speed = LfoSpeed();
    LfoCtrlDepths(&l);
    l.smoothing = 80;
    l.maxPitch = 400;
    l.maxAmp = 128;
    l.maxFilter = 4800;
    rec_->lfo = l;
    rec_->lfoDelay = static_cast<int16_t>(LfoDelay());
    rec_->lfoFade = static_cast<int16_t>(std::clamp(rd16(a + kLfoFade) & 0x7FF, 0, 500));
}

// The key-on clears the extra depths, so the voice depths are the element's.
int DRV_CH_C::LfoVoiceAmp() const { return std::clamp<int>(blockA_[kLfoAmp], 0, 128); }

int DRV_CH_C::LfoVoiceFilter() const { return std::clamp<int>(rd16(blockA_ + kLfoFilter), 0, 4800); }

int DRV_CH_C::LfoDelay() const {
    int d = std::clamp(rd16(blockA_ + kLfoDelay) & 0x7FF, 0, 500);
    if (form_ == kFormGs) return std::clamp(GsLfoDelay(d), 0, 500);
    const int v = Ctl(33);
    // Above the centre the controller sets a minimum delay, below it a maximum. An element delay
    // of 10 becomes 88 at controller 100 and 2 at controller 20, and 64 leaves it alone.
    if (v > 63 && v != 64) d = std::max(d, DrvLfoDelayCtrl(v));
    else if (v < 64) d = std::min(d, DrvLfoDelayCtrl(v));
    return std::clamp(d, 0, 500);
}

int DRV_CH_C::LfoSpeed() const {
    int s = DrvLfoSpeed(std::clamp<int>(blockA_[kLfoSpeed], 2, 93));
    if (form_ == kFormGs) return std::clamp(GsLfoSpeed(s), 6, 1016);
    const int v = Ctl(31);
    // Works like the delay: a speed of 200 is raised to 1000 at controller 127 and lowered to 15
    // at 0.
    if (v > 64) s = std::max(s, DrvLfoRateCtrl(v));
    else if (v < 64) s = std::min(s, DrvLfoRateCtrl(v));
    return std::clamp(s, 6, 1016);
}

int DRV_CH_C::LfoVoicePitch() const {
    // The word is read as signed, so a negative depth becomes 0 instead of a very large one.
    int p = std::clamp<int>(static_cast<int16_t>(rd16(blockA_ + kLfoPitch)), 0, 400);
    if (form_ == kFormGs) p = GsLfoDepth(p);
    else if (Ctl(32) != 64) p += Centred(Ctl(32)) * 25 / 4;
    return std::clamp(p, 0, 400);
}

void DRV_CH_C::LfoCtrlDepths(ksyn::spcm::svtg::VtgLfo* l) const {
    if (form_ == kFormGs) {
        GsLfoCtrlDepths(l);
        return;
    }
    // The depths are looked up for the played note in k_, which ChgChNote replaces, so after a
    // legato change they follow the new note.
    auto target = [&](int kind) { return k_.part ? k_.part->ctrl.CtrlGet(kind, k_.note) : 0; };
    l->ctrlPitch = static_cast<int16_t>(std::clamp(target(3), 0, 1280));
    l->ctrlAmp = static_cast<int16_t>(std::clamp(target(5), 0, 64));
    l->ctrlFilter = static_cast<int16_t>(std::clamp(target(4), 0, 4800));
}

void DRV_CH_C::LfoChange(int notice) {
    ksyn::spcm::svtg::VtgLfo& l = rec_->lfo;
    switch (notice) {
    case 10: case 11: case 12: {
        // All three depths are refreshed in the record, but only the one the notice names is sent:
        // 10 pitch, 11 amplitude, 12 filter.
        LfoCtrlDepths(&l);
        static constexpr VtgField kFields[3] = {VtgField::LfoCtrlPitch, VtgField::LfoCtrlAmp, VtgField::LfoCtrlFilter};
        Send(kFields[notice - 10]);
        break;
    }
    case 13:
        l.speed = LfoSpeed();
        Send(VtgField::LfoSpeed);
        break;
    case 25:
        l.voicePitch = static_cast<int16_t>(LfoVoicePitch());
        Send(VtgField::LfoVoicePitch);
        break;
    case 26:
        l.voiceAmp = static_cast<int16_t>(LfoVoiceAmp());
        Send(VtgField::LfoVoiceAmp);
        break;
    case 27:
        l.voiceFilter = static_cast<int16_t>(LfoVoiceFilter());
        Send(VtgField::LfoVoiceFilter);
        break;
    default: break;  // 14: the delay takes effect at key-on only
    }
}
