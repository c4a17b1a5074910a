/*
 * Scales every performance value by depth rows read from the part and keeps the results per
 * source, so a destination's offset is a plain sum over the sources. CtrlSrc stores a value, fills
 * its source's block and raises destination flags; CtrlTick, run by the timer, consumes the flags,
 * rebuilds the sums and notifies the part. CtrlGet combines those sums with level, cutoff, tuning
 * and glide, and adds polyphonic pressure per note because that source has no block. Attenuation
 * counts 0.1875 dB steps from 0 (full level) to 257. InitCtrl has to run first, as it sets the
 * part and starts the timer.
 */
#include "sources_softsynth/CtrlState.h"

#include "sources_softsynth/parts/PartGroup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Depth rows by source (bend, poly, channel pressure, modulation, AC1, AC2) and
// destination (amplitude, filter, pitch, PMD, FMD, AMD, level).
constexpr int kDepthRow[6][7] = {
    {47, 46, 45, 48, 49, 50, 123}, {88, 87, 86, 89, 90, 91, 125}, {82, 81, 80, 83, 84, 85, 124},
    {41, 40, 39, 42, 43, 44, 122}, {95, 94, 93, 96, 97, 98, 126}, {102, 101, 100, 103, 104, 105, 127},
};
// Indexed by CTRL_C::Dest like the columns of kDepthRow, so both must follow the order of that
// enum.
constexpr uint16_t kDestFlag[7] = {kCtrlAmp, kCtrlFilter, kCtrlPitch, kCtrlPmd, kCtrlFmd, kCtrlAmd, kCtrlLevel};
// Block index of sources 0, 2, 3, 4, 5 (poly has no block).
constexpr int kBlockOf[6] = {0, -1, 1, 2, 3, 4};

// A depth row at its neutral value contributes nothing: 0 for the three modulation depths, which
// only add, and 64 for the others, which swing both ways.
bool neutral(int dest, int value) {
    bool zeroNeutral = dest == CTRL_C::Pmd || dest == CTRL_C::Fmd || dest == CTRL_C::Amd;
    return value == (zeroNeutral ? 0 : 64);
}

// Entry 255 is 0, entry 127 is 32 (6.02 dB) and entry 0 is 257, the attenuation ceiling used in
// the rest of the code.
struct AttTable {
    std::array<int16_t, 256> v {};
    AttTable() {
        for (int i = 0; i < 256; ++i)
            v[i] = static_cast<int16_t>(std::lround(20.0 * std::log10(256.0 / (i + 1)) / 0.1875));
    }
};
const AttTable& att() {
    static const AttTable t;
    return t;
}

// Full-scale column (v = 127) of rows 0-63, and the anchor rows 32 and 48.
constexpr int16_t kFullScale[64] = {257, 257, 257, 257, 257, 225, 225, 225, 225, 225, 225, 206, 206, 206, 206, 193,
                                    193, 193, 182, 182, 174, 174, 167, 167, 161, 155, 150, 150, 146, 142, 135, 131,
                                    128, 123, 120, 116, 112, 108, 104, 99,  96,  92,  88,  84,  80,  76,  72,  68,
                                    64,  60,  56,  52,  48,  44,  40,  36,  32,  28,  24,  20,  16,  12,  8,   4};
constexpr int kAnchorV[12] = {0, 16, 32, 48, 64, 80, 96, 112, 120, 124, 126, 127};
constexpr int16_t kAnchorRow32[12] = {0, 6, 12, 20, 29, 41, 57, 80, 99, 112, 121, 128};
constexpr int16_t kAnchorRow48[12] = {0, 5, 10, 15, 22, 29, 39, 50, 57, 61, 63, 64};

// Finds the first anchor at or above v and interpolates from the one before, truncating. For row
// 32 and v = 40 the span is 32 to 48, so the result is 12 + 8 * 8 / 16 = 16.
int16_t interpolateAnchors(const int16_t* anchor, int v) {
    for (int k = 1; k < 12; ++k) {
        if (v > kAnchorV[k]) continue;
        int v0 = kAnchorV[k - 1], v1 = kAnchorV[k];
        return static_cast<int16_t>(anchor[k - 1] + (anchor[k] - anchor[k - 1]) * (v - v0) / (v1 - v0));
    }
    return anchor[11];
}

// Rows 0 and 1 are the linear fader (gain 1 - Dep(v)/128 in Att steps); other
// rows below 64 blend linearly in gain towards their full-scale attenuation;
// rows 32 and 48 follow their anchors; rows above 64 mirror with a sign change.
struct AmpTable {
    std::array<std::array<int16_t, 128>, 128> v {};
    AmpTable() {
        for (int r = 0; r < 64; ++r) {
            double floorGain = std::pow(10.0, -kFullScale[r] * 0.1875 / 20.0);
            int16_t prev = 0;
            for (int x = 0; x < 128; ++x) {
                int16_t a;
                if (r <= 1) {
                    // x = 64 gives index 127 and attenuation 32; at x = 127 Dep is 128 and the
                    // index becomes -1, hence the clamp to 0, which yields 257.
                    int i = 2 * (128 - CtrlDep(x)) - 1;
                    a = x == 0 ? 0 : static_cast<int16_t>(CtrlAtt(i < 0 ? 0 : i));
                } else if (r == 32) {
                    a = interpolateAnchors(kAnchorRow32, x);
                } else if (r == 48) {
                    a = interpolateAnchors(kAnchorRow48, x);
                } else {
                    // Gain runs from 1 at x = 0 to floorGain at x = 127, where Dep reaches 128 and
                    // the fraction becomes exactly 1.
                    double g = 1.0 - (1.0 - floorGain) * CtrlDep(x) / 128.0;
                    a = static_cast<int16_t>(std::lround(-20.0 * std::log10(g) / 0.1875));
                }
                // Rounding may not pass the full-scale value or miss it at 127, and the curve must
                // not fall as x grows. prev never exceeds kFullScale[r], so the last check leaves
                // the end point alone.
                if (a > kFullScale[r]) a = kFullScale[r];
                if (x == 127) a = kFullScale[r];
                if (a < prev) a = prev;
                v[r][x] = prev = a;
            }
        }
        // Row 127 negates row 1 and row 65 negates row 63. Row 64 is never filled and keeps its
        // zeros, which matches the neutral depth.
        for (int r = 65; r < 128; ++r)
            for (int x = 0; x < 128; ++x) v[r][x] = static_cast<int16_t>(-v[128 - r][x]);
    }
};
// The constructor goes through CtrlAtt, so the first use of this table also builds the Att table.
const AmpTable& amp() {
    static const AmpTable t;
    return t;
}

}  // namespace

void CtrlPrepareTables() {
    (void)att();
    (void)amp();
}

namespace {

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void ctrlTickCallback(void* user) { static_cast<CTRL_C*>(user)->CtrlTick(); }

}  // namespace

int CtrlAtt(int i) { return att().v[clampInt(i, 0, 255)]; }

int16_t CtrlAmp(int row, int v) { return amp().v[clampInt(row, 0, 127)][clampInt(v, 0, 127)]; }

// Depths above 64 attenuate at v = 0 and open as v rises; depths below 64 start open and close.
// Depth 96 gives d = 32: v = 0 reads index 128 (attenuation 32), v = 127 reaches 256, limited to
// 255 (attenuation 0). Depth 64 yields index 256 for any v, so it never attenuates.
int LevelCurve(int v, int depth) {
    int d = depth >= 127 ? 64 : depth - 64;
    int m = (CtrlDep(clampInt(v, 0, 127)) * d) >> 6;
    int i = d < 0 ? 2 * (128 + m) : 2 * (128 - 2 * d + m);
    if (i > 255) i = 255;
    return CtrlAtt(i);
}

// With no part attached each row reads as 64.
int CTRL_C::row(int n) const { return part_ ? part_->GetPrm(n) : 64; }

// part_ is set before anything is derived, because the reeval methods read rows through it and
// notify the part at once. The timer keeps `this` as its user pointer, so the object must stay at
// its address while the timer runs.
void CTRL_C::InitCtrl(PART_C* part, int kind) {
    part_ = part;
    glideOffset_ = glideTarget_ = glideStep_ = 0;
    flags_ = 0;
    bend_ = 0;
    for (auto& p : poly_) p = 0;
    chPressure_ = modulation_ = ac1_ = ac2_ = 0;
    for (auto& b : blocks_)
        for (auto& e : b) e = 0;
    ampSum_ = pitchSum_ = filterSum_ = levelSum_ = 0;
    pmd_ = fmd_ = amd_ = 0;
    reevalLevel();
    reevalCutoff();
    reevalTuning();
    if ((kind & 0x80) && part) TimerInit(&timer_, part->timerList());
    TimerStart(&timer_, &ctrlTickCallback, this, 1);
}

// The value 0x7FFF stores nothing and recomputes from the value already held, for use after depth
// rows have changed. For polyphonic pressure the note selects the action: 1 clears all notes, 0
// forces every destination flag, 36 to 97 addresses one key.
void CTRL_C::CtrlSrc(int source, int value, int note) {
    if (source < 0 || source > 5) return;
    bool refresh = value == 0x7FFF;
    const int* rows = kDepthRow[source];
    if (source == 1) {
        bool r = false;
        if (note == 1) {
            for (auto& p : poly_) p = 0;
        } else {
            // This flag is not consumed by CtrlTick; it stays up until InitCtrl and makes the
            // per-note paths in CtrlGet active.
            flags_ |= kCtrlPoly;
            if (note == 0) r = true;
            else if (note >= 36 && note <= 97) {
                if (refresh) r = true;
                else poly_[note - 36] = static_cast<uint8_t>(clampInt(value, 0, 127));
            } else {
                if (part_) part_->UpdateVariationControl();
                return;
            }
        }
        for (int d = 0; d < DestCount; ++d)
            if (!neutral(d, row(rows[d])) || r) flags_ |= kDestFlag[d];
        if (part_) part_->UpdateVariationControl();
        return;
    }
    // Polyphonic pressure has returned by now, so the -1 in kBlockOf is never used as an index.
    int16_t* block = blocks_[kBlockOf[source]];
    if (source == 0) {
        if (!refresh) bend_ = static_cast<int16_t>(clampInt(value, -8192, 8191));
        int a = bend_;
        int e = a == 8191 ? 8192 : a;
        // The top value 8191 is treated as 8192, so a full upward bend is exact: row 66 gives 2 *
        // 204800 >> 11 = 200, or 100 per depth step. Pitch is written even at neutral depth,
        // unlike the destinations below.
        block[Pitch] = static_cast<int16_t>(((row(rows[Pitch]) - 64) * (a == 8191 ? 204800 : 25 * a)) >> 11);
        flags_ |= kCtrlPitch;
        // A neutral depth leaves the old block entry in place. Only a refresh overwrites it, with
        // the zero that a neutral depth produces.
        auto update = [&](int d, int v) {
            if (!neutral(d, row(rows[d])) || refresh) {
                block[d] = static_cast<int16_t>(v);
                flags_ |= kDestFlag[d];
            }
        };
        update(Filter, ((CtrlDep(row(rows[Filter])) - 64) * e) >> 6);
        int i = a == 8191 ? 127 : (127 * a) / 8192;
        // Division truncates towards zero, so negative remainders need one more step down: a =
        // -4096 gives -63.5, cut to -63 and corrected to -64. The table is then read at 64 and
        // negated.
        if (127 * a < 0 && (127 * a) % 8192 != 0) --i;  // floor
        update(Amp, i >= 0 ? CtrlAmp(row(rows[Amp]), i) : -CtrlAmp(row(rows[Amp]), -i));
        // Level and modulation use the size of the bend, not its direction. 8192 >> 6 is 128, so
        // the lower end needs the limit to 127.
        update(Level, LevelCurve(std::min(std::abs(a) >> 6, 127), row(rows[Level])));
        for (int d : {Pmd, Fmd, Amd}) update(d, std::abs(CtrlDep(row(rows[d])) * e) >> 6);
    } else {
        uint8_t* stored = source == 2 ? &chPressure_ : source == 3 ? &modulation_ : source == 4 ? &ac1_ : &ac2_;
        // Controller tables are defined for 0-127 only.
        if (!refresh) *stored = static_cast<uint8_t>(clampInt(value, 0, 127));
        int v = *stored;
        auto update = [&](int d, int val) {
            if (!neutral(d, row(rows[d])) || refresh) {
                block[d] = static_cast<int16_t>(val);
                flags_ |= kDestFlag[d];
            }
        };
        update(Pitch, ((row(rows[Pitch]) - 64) * 100 * CtrlDep(v)) >> 7);
        update(Filter, (CtrlDep(row(rows[Filter])) - 64) * CtrlDep(v));
        update(Amp, CtrlAmp(row(rows[Amp]), v));
        update(Level, LevelCurve(v, row(rows[Level])));
        // Both factors reach 128, so one source at full value and depth gives 16384, the input at
        // which evalMod reaches its upper limits.
        for (int d : {Pmd, Fmd, Amd}) update(d, CtrlDep(v) * CtrlDep(row(rows[d])));
    }
    if (part_) part_->UpdateVariationControl();
}

int CTRL_C::sumOf(int dest) const {
    int s = 0;
    for (const auto& b : blocks_) s += b[dest];
    return s;
}

// The note range also guards the index note - 36 into the 62 entries of poly_, so callers test
// this before reading.
bool CTRL_C::polyApplies(int note) const {
    return row(17) == 0 && (flags_ & kCtrlPoly) && note >= 36 && note <= 97;
}

// One full source (16384) lands exactly on the limits: 1280, 4800 and 64. Further sources are
// added before the clamp and cannot push past it. CtrlTick passes note 0, which polyApplies
// rejects, so the cached values hold no per-note part.
int16_t CTRL_C::evalMod(int dest, int note) {
    int s = sumOf(dest);
    if (polyApplies(note))
        s += static_cast<int16_t>(CtrlDep(row(kDepthRow[1][dest])) * CtrlDep(poly_[note - 36]));
    if (s == 0) return 0;
    if (dest == Pmd) return static_cast<int16_t>(clampInt((s * 10) >> 7, 0, 1280));
    if (dest == Fmd) return static_cast<int16_t>(clampInt((s * 75) >> 8, 0, 4800));
    return static_cast<int16_t>(clampInt(s >> 8, 0, 64));
}

void CTRL_C::CtrlTick() {
    constexpr uint16_t kAny = kCtrlAmp | kCtrlFilter | kCtrlPitch | kCtrlPmd | kCtrlFmd | kCtrlAmd | kCtrlLevel |
                              kCtrlGlide;
    // Without a part the flags stay raised and nothing is summed.
    if (!(flags_ & kAny) || !part_) return;
    if (flags_ & kCtrlAmp) {
        // Each flag drops before the part is notified, so one raised again during the notice
        // survives for the next tick.
        flags_ &= ~kCtrlAmp;
        ampSum_ = sumOf(Amp);
        part_->FwdLevel();
    }
    if (flags_ & kCtrlLevel) {
        flags_ &= ~kCtrlLevel;
        levelSum_ = sumOf(Level);
        part_->NotifyPart(0, 255);
    }
    if (flags_ & kCtrlFilter) {
        flags_ &= ~kCtrlFilter;
        filterSum_ = sumOf(Filter);
        part_->NotifyPart(8, 255);
    }
    if (flags_ & kCtrlPitch) {
        flags_ &= ~kCtrlPitch;
        pitchSum_ = sumOf(Pitch);
        part_->NotifyPart(7, 255);
    }
    if (flags_ & kCtrlPmd) {
        flags_ &= ~kCtrlPmd;
        pmd_ = evalMod(Pmd, 0);
        part_->NotifyPart(10, 255);
    }
    if (flags_ & kCtrlFmd) {
        flags_ &= ~kCtrlFmd;
        fmd_ = evalMod(Fmd, 0);
        part_->NotifyPart(12, 255);
    }
    if (flags_ & kCtrlAmd) {
        flags_ &= ~kCtrlAmd;
        amd_ = evalMod(Amd, 0);
        part_->NotifyPart(11, 255);
    }
    if (flags_ & kCtrlGlide) {
        glideOffset_ += glideStep_;
        // The step is truncated, so the glide can end slightly short and needs one more tick to
        // snap to the target. Target 10000 with step 1666 stands at 9996 after six ticks and
        // finishes on the seventh.
        if ((glideStep_ > 0 && glideOffset_ >= glideTarget_) || (glideStep_ < 0 && glideOffset_ <= glideTarget_) ||
            glideStep_ == 0) {
            glideOffset_ = glideTarget_;
            flags_ &= ~kCtrlGlide;
        }
        part_->NotifyPart(7, 255);
    }
}

void CTRL_C::reevalLevel() {
    // Three linear gains are multiplied, with 256 as unity. Rows 100 and 127 with a group value of
    // 127 give p = 200, q = 51200 and index 200, an attenuation of 11. All at 127 gives 65536,
    // which must be caught before it becomes index 256.
    int p = (CtrlLin(row(21)) * CtrlLin(row(131))) >> 8;
    int q = p * CtrlLin(part_ ? part_->GroupGet(3, 4) : 127);
    int i = q >= 65536 ? 255 : q >> 8;
    levelAtt_ = (part_ ? part_->GroupAttOffset() : 0) + CtrlAtt(i);
    if (part_) part_->FwdLevel();
}

void CTRL_C::reevalCutoff() {
    // Row 64 is no offset, 0 is -8192 and 127 is +8192.
    cutoff_ = CtrlDep(row(34)) * 128 - 8192;
    if (part_) part_->NotifyPart(8, 255);
}

void CTRL_C::reevalTuning() {
    // Rows 168 and 169 form a 14-bit value centred on 8192. After the shift f spans -128 to 127,
    // where 64 gives 50 and the top value is lifted to a full 100. Row 170 adds 100 per step
    // around 64.
    int f = (((row(168) << 7) | row(169)) - 8192) >> 6;
    int fine = f > 126 ? 100 : (f * 100) >> 7;
    tuning_ = fine + (row(170) - 64) * 100;
    if (part_) part_->NotifyPart(7, 255);
}

void CTRL_C::CtrlReeval(int target) {
    if (target == 0) reevalLevel();
    else if (target == 1) reevalCutoff();
    else if (target == 2) reevalTuning();
}

int16_t CTRL_C::CtrlSrcValue(int source, int note) const {
    switch (source) {
    case 0: return bend_;
    case 1: return note >= 36 && note <= 97 ? poly_[note - 36] : 0;
    case 2: return chPressure_;
    case 3: return modulation_;
    case 4: return ac1_;
    case 5: return ac2_;
    default: return 0;
    }
}

int16_t CTRL_C::CtrlGet(int kind, int note) {
    bool poly = polyApplies(note);
    int p = poly ? poly_[note - 36] : 0;
    auto partAtt = [&]() {
        int a = levelAtt_;
        // At 255 and above the controller offsets are skipped, so a negative amplitude sum cannot
        // reopen a part whose level index is 0.
        if (a <= 254) {
            a += ampSum_;
            if (poly) a += CtrlAmp(row(88), p);
        }
        return clampInt(a, 0, 257);
    };
    switch (kind) {
    case 254: return static_cast<int16_t>(partAtt());
    case 252:
    case 0:
    case 255: {
        int b = partAtt();
        // With variation insertion the part attenuation is left out, except for drum notes whose
        // byte 7 is 0. Kind 252 bypasses this test.
        if (kind != 252 && part_ && part_->VariationInsertion()) {
            const uint8_t* drum = part_->DrumNoteData(note);
            if (row(17) == 0 || !drum || drum[7] != 0) b = 0;
        }
        int v = levelSum_ + b + (poly ? LevelCurve(p, row(125)) : 0);
        // Neither term can be negative, so only the upper end is limited.
        return static_cast<int16_t>(std::min(257, v));
    }
    case 1: {
        // A read between ticks would otherwise see an old sum. The flag stays up so that the part
        // still gets its notice; pitch below works the same way.
        if (flags_ & kCtrlFilter) filterSum_ = sumOf(Filter);
        int s = cutoff_ + filterSum_;
        if (poly) s += static_cast<int16_t>((CtrlDep(row(87)) - 64) * CtrlDep(p));
        if (s == 0) return 0;
        return static_cast<int16_t>(clampInt((s * 4800) >> 13, -4800, 4800));
    }
    case 2:
    case 253: {
        if (flags_ & kCtrlPitch) pitchSum_ = sumOf(Pitch);
        int t = kind == 253 ? (row(18) - 64) * 100 : (part_ ? part_->GroupGet(3, 14) : 0);
        // glideOffset_ is held in hundredths of the pitch unit to keep slow steps accurate.
        int s = tuning_ + glideOffset_ / 100 + t + pitchSum_;
        if (poly) s += static_cast<int16_t>(((row(86) - 64) * 100 * CtrlDep(p)) >> 7);
        return static_cast<int16_t>(clampInt(s, -9600, 9600));
    }
    case 3: return (flags_ & kCtrlPoly) ? evalMod(Pmd, note) : pmd_;
    case 4: return (flags_ & kCtrlPoly) ? evalMod(Fmd, note) : fmd_;
    case 5: return (flags_ & kCtrlPoly) ? evalMod(Amd, note) : amd_;
    default: return 0;
    }
}

// Each time unit lasts two ticks. Offset row 76 gives a target of 120000, or 1200 after the
// division in CtrlGet; time 10 makes the step 6000, reached in 20 ticks. The way back takes its
// speed from the full span, so a return started halfway ends sooner.
void CTRL_C::CtrlGlide() {
    int dir = row(176), off = row(177), outTime = row(178), backTime = row(179);
    if (dir != 0) {
        glideTarget_ = (off - 64) * 10000;
        glideStep_ = outTime == 0 ? glideTarget_ : glideTarget_ / (2 * outTime);
    } else {
        glideTarget_ = 0;
        int span = (64 - off) * 10000;
        glideStep_ = backTime == 0 ? span : span / (2 * backTime);
    }
    flags_ |= kCtrlGlide;
}
