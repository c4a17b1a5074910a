// The channel driver's filter-envelope member: levels, time and rates from
// the filter data (block D) with its curve terms and the part's envelope-time
// controllers, the release at key-off, controller changes on a sounding note,
// and the takeover of the previous note's envelope for a glided note. Render
// thread only; nothing allocates.
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/renderer/SvtgModel.h"

#include <algorithm>

using namespace nwtbl;
using ksyn::spcm::svtg::VtgField;

namespace {

// Rate limits by an envelope-time controller value (64: none).
constexpr int16_t kEgRateOffset[128] = {
    119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119, 119,
    119, 119, 119, 96,  90,  86,  83,  81,  79,  77,  75,  74,  73,  72,  72,  70,  69,  67,  66,  65,  64,  62,
    61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  49,  48,  47,  46,  46,  45,  44,  127, 110,
    103, 98,  93,  90,  87,  84,  82,  80,  78,  76,  75,  73,  73,  72,  70,  68,  67,  65,  64,  63,  61,  60,
    59,  58,  57,  56,  55,  54,  52,  51,  51,  51,  51,  51,  51,  50,  50,  49,  49,  48,  48,  47,  46,  45,
    44,  43,  43,  42,  41,  40,  40,  39,  37,  36,  34,  32,  30,  27,  24,  20,  15,  9};

int Clamp127(int v) { return std::clamp(v, 0, 127); }

}  // namespace

int DrvEgRateOffset(int i) { return kEgRateOffset[std::clamp(i, 0, 127)]; }

// Stages count as CegStage returns them. Below 2 nothing changes, so the delay and start level
// stay. At stage 4 the loop fills level[0] and level[1] with the present level at rate 127, and
// level[2] remains the next real target.
void DrvTakeOverEg(ksyn::spcm::svtg::VtgModEg* e, int stage, int16_t now) {
    if (stage < 2) return;
    // From the stage on, each level the previous note has passed is where it stands now.
    e->delay = 0;
    e->start = now;
    for (int i = 0; i < std::min(stage - 2, 3); ++i) {
        e->level[i] = now;
        e->rate[i] = 127;
    }
}

// Needs bit 0 of the switch byte and one nonzero word among the start and three target levels. The
// release levels don't count, which is why CegKeyOff handles the inactive case itself.
bool DRV_CH_C::CegActive() const {
    const uint8_t* d = blockD_;
    return (d[kDcfSwitch] & 1) && (rd16(d + kFegLevel1) || rd16(d + kFegLevel1 + 2) || rd16(d + kFegLevel1 + 4) ||
                                   rd16(d + kFegLevel1 + 6));
}

// Must run before CegLevel and the raw rates, which read these members. cegVelTerm_ is looked up
// by key and cegKeyTerm_ by velocity - 1. A depth nibble n scales by (n + 1) / 16, so 15 passes
// the curve value whole.
void DRV_CH_C::CegTerms() {
    const uint8_t* d = blockD_;
    const int key = k_.key, vel = k_.velocity;  // the first and second curve positions
    cegVelTerm_ = CurveAt(rd16(d + kFegCurves), key) * ((d[kFegDepthNibbles] & 15) + 1) / 16;
    cegKeyTerm_ = CurveAt(rd16(d + kFegCurves + 8), vel - 1) * ((d[kFegDepthNibbles + 2] & 15) + 1) / 16;
    if (rd16(d + kFegCurves + 2) == kNone16) {
        cegDepthScale_ = 128;
    } else {
        const int v = CurveAt(rd16(d + kFegCurves + 2), vel - 1);
        cegDepthScale_ = v == 0 ? 0 : v * (d[kFegDepthNibbles + 1] / 16 + 1) / 16;
    }
}

int DRV_CH_C::CegLevel(size_t at) const {
    const int word = static_cast<int16_t>(rd16(blockD_ + at));
    const int depth = static_cast<int8_t>(blockD_[kFegDepth]);
    if (word == 0 || depth == 0) return 0;
    // With no depth curve the scale is 128, so a depth of 64 leaves the word unchanged (128 * 64 =
    // 8192). A word of 1200 at depth 32 gives 600, and a negative depth inverts it.
    return std::clamp(word * cegDepthScale_ * depth / 8192, -9600, 9600);
}

int DRV_CH_C::CegAdjust(int which, int rate) const {
    // which: 1 attack (row 36), 3 decay (row 37), 4 release (row 38).
    if (form_ == kFormGs) return GsCegAdjust(which, rate);
    const int i = Ctl(which == 1 ? 36 : which == 3 ? 37 : 38);
    if (i == 64) return rate;
    if (which == 4 && Row(136) > 63) return rate;
    // Above 64 the table is a ceiling: 127 holds the rate to 9 at most. Below 64 it is a floor: 0
    // lifts the rate to at least 119.
    if (i > 64) return std::min(rate, DrvEgRateOffset(i));
    if (which == 1 && cegL2BelowL1_) return rate;
    return std::max(rate, DrvEgRateOffset(i));
}

void DRV_CH_C::CegKeyOn() {
    const uint8_t* d = blockD_;
    ksyn::spcm::svtg::VtgModEg& f = rec_->feg;
    f = {};
    cegState_ = 0;
    cegReleased_ = false;
    cegActive_ = CegActive();
    if (!cegActive_) return;
    CegTerms();
    f.on = 1;
    f.start = static_cast<int16_t>(CegLevel(kFegLevel1));
    for (int i = 0; i < 3; ++i) f.level[i] = static_cast<int16_t>(CegLevel(kFegLevel1 + 2 + 2 * static_cast<size_t>(i)));
    // Compares the scaled levels, so a negative depth turns a rise into a fall. CegAdjust reads
    // the flag for the attack, so it has to be set before rate[0] is worked out.
    cegL2BelowL1_ = f.level[0] < f.start;
    const int keyTime =
        CurveAt(rd16(d + kFegCurves + 4), k_.velocity - 1) * ((d[kFegDepthNibbles + 1] & 15) + 1) * 125 / 256;
    // The key time shortens the delay but never takes it below 0: a curve value of 100 with nibble
    // 15 gives 781, leaving 119 of a delay of 900.
    f.delay = static_cast<int16_t>(std::clamp(std::min(rd16(d + kFegTime) & 0x7FF, 1000) - keyTime, 0, 1000));
    // The raw rates are kept without the controller's effect, so CegChange can apply a new value
    // afresh instead of on top of the last one.
    cegRaw_[0] = Clamp127(cegVelTerm_ + CurveAt(rd16(d + kFegCurves + 6), k_.velocity - 1) *
                                            (d[kFegDepthNibbles + 2] / 16 + 1) / 16 + d[kFegRate1]);
    cegRaw_[1] = Clamp127(cegVelTerm_ + d[kFegRate2] + cegKeyTerm_);
    cegRaw_[2] = Clamp127(cegVelTerm_ + d[kFegRate3] + cegKeyTerm_);
    f.rate[0] = static_cast<int16_t>(Clamp127(CegAdjust(1, cegRaw_[0])));
    // The middle rate takes no controller adjustment.
    f.rate[1] = static_cast<int16_t>(cegRaw_[1]);
    f.rate[2] = static_cast<int16_t>(Clamp127(CegAdjust(3, cegRaw_[2])));
    CegRelease();
}

void DRV_CH_C::CegRelease() {
    const uint8_t* d = blockD_;
    // Read anew on each call: key-off repeats the choice made at key-on, so the value at key-off
    // decides which level and rate apply.
    const bool held = Row(136) >= 64;
    rec_->feg.releaseLevel = static_cast<int16_t>(CegLevel(held ? kFegReleaseLevelHold : kFegReleaseLevel));
    cegRaw_[3] = Clamp127(((held ? d[kFegReleaseHold] : d[kFegRelease]) & 0x7F) + cegVelTerm_ + cegKeyTerm_);
    rec_->feg.releaseRate = static_cast<int16_t>(Clamp127(CegAdjust(4, cegRaw_[3])));
}

void DRV_CH_C::CegKeyOff() {
    cegReleased_ = true;
    if (!cegActive_) {
        if (!(blockD_[kDcfSwitch] & 1)) return;
        // CegKeyOn returned before computing the terms for this note, and the release level and
        // rate need them.
        CegTerms();
    }
    CegRelease();
}

void DRV_CH_C::CegChange(int which) {
    if (!blockD_ || !(blockD_[kDcfSwitch] & 1)) return;
    switch (which) {
    case 0:  // attack time
        // Negative as a signed byte means 128 or 160, a note taken over beyond its attack, where
        // rate[0] no longer matters.
        if (static_cast<int8_t>(cegState_) < 0 || !cegActive_) break;
        rec_->feg.rate[0] = static_cast<int16_t>(Clamp127(CegAdjust(1, cegRaw_[0])));
        Send(VtgField::FegRate1);
        break;
    case 1:  // decay time
        if ((cegState_ & 0x20) || !cegActive_) break;
        rec_->feg.rate[2] = static_cast<int16_t>(Clamp127(CegAdjust(3, cegRaw_[2])));
        Send(VtgField::FegRate3);
        break;
    case 2:  // release time
        // Before key-off nothing is sent, since CegKeyOff works out the release with the
        // controller's value at that time.
        if (!cegReleased_) break;
        rec_->feg.releaseRate = static_cast<int16_t>(Clamp127(CegAdjust(4, cegRaw_[3])));
        Send(VtgField::FegReleaseRate);
        break;
    default: break;
    }
}

int DRV_CH_C::CegStage() const {
    const int status = GetChStatus();
    if (status == 3) return 7;  // off
    if (status == 0) return 0;  // waiting
    const int s = model_->GetFegStage(rec_);
    // Shifts the model's stages 0 to 5 up to 1 to 6, leaving 0 for a waiting channel; anything
    // later counts as off.
    return s >= 6 ? 7 : s + 1;
}

void DRV_CH_C::CegKeyOnPrtm(const DRV_CH_C& p) {
    const int v = p.CegStage();
    // In its release, already off, or without an envelope: a plain key-on.
    if (v >= 6 || !p.cegActive_ || !CegActive()) {
        CegKeyOn();
        return;
    }
    ksyn::spcm::svtg::VtgModEg& f = rec_->feg;
    const ksyn::spcm::svtg::VtgModEg& o = p.rec_->feg;
    f = o;
    f.on = 1;
    cegActive_ = true;
    cegReleased_ = false;
    // The previous note's terms come along with its envelope, so later controller changes and the
    // release continue from the same values, not from the new key and velocity.
    cegVelTerm_ = p.cegVelTerm_;
    cegKeyTerm_ = p.cegKeyTerm_;
    cegDepthScale_ = p.cegDepthScale_;
    cegL2BelowL1_ = p.cegL2BelowL1_;
    for (int i = 0; i < 4; ++i) cegRaw_[i] = p.cegRaw_[i];
    const int16_t now = static_cast<int16_t>(p.model_->GetFegLevel(p.rec_));
    // 160 is 128 plus the 0x20 bit that makes CegChange ignore decay changes: at stage 5 all three
    // levels have been passed.
    cegState_ = v <= 1 ? 0 : v == 5 ? 160 : 128;
    // Only the rest of the delay is left to run: 500 with 200 elapsed becomes 300.
    if (v == 1) f.delay = static_cast<int16_t>(std::clamp(o.delay - p.model_->GetFegTime(p.rec_), 0, 2000));
    DrvTakeOverEg(&f, v, now);
}
