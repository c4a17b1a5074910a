// A part's parameter rows: reset, read, check, write and apply by the kinds
// PART_PRM_TBL names for each row.
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/parts/Part.h"
#include "sources_softsynth/parts/TestTap.h"

#include <algorithm>

namespace {
constexpr int kElementReserveLimit = 32;
constexpr int kBankMsbRow = 11;
constexpr int kPartModeRow = 17;
constexpr int kMonoRow = 15;
constexpr int kModDepthRow = 42;
constexpr uint8_t kHalfDamperBank = 108;

int Clamp(const PartPrmRow& r, int v) { return std::clamp(v, static_cast<int>(r.min), static_cast<int>(r.max)); }

bool ValidRow(int row) { return row >= 0 && row < kPartRows; }
}  // namespace

int PART_C::InitPrm(int row, int kind) {
    if (!ValidRow(row)) return -1;
    const PartPrmRow& r = PART_PRM_TBL[static_cast<size_t>(row)];
    const int column = kind & 0x0F;
    // Comes before the column check, so a row without a reset reports success for any kind.
    if (r.reset == PrmReset::None) return 0;
    if (r.reset == PrmReset::PowerOn && !(kind & 0x80)) return 0;
    if (column > 3) return -1;
    cell(row) = r.def[column];
    return 0;
}

int PART_C::GetPrm(int row) const {
    if (!ValidRow(row)) return 0;
    const PartPrmRow& r = PART_PRM_TBL[static_cast<size_t>(row)];
    const int v = cell(row);
    switch (r.read) {
    case PrmRead::BendRange: return v >= 64 ? v - 64 : 0;
    case PrmRead::HalfDamper:
        if (cell(kBankMsbRow) != kHalfDamperBank) return v;
        if (v < 56) return 0;
        // Half pedalling: this line runs from 5 at 56 through 47 at 64 to 68 at 68, and the next
        // from 73 at 69 to 123 at 80.
        if (v <= 68) return (68 * v - 3740) / 13;
        if (v <= 80) return 127 - ((81 - v) * 59) / 13;
        return 127;
    case PrmRead::Cell: break;
    }
    return v;
}

// Stores only: neither the gate nor Apply is involved, unlike SetMapPrm.
int PART_C::SetPrm(int row, int value) { return ValidRow(row) ? Write(row, value) : -1; }

int PART_C::Check(int row, int value) const {
    (void)value;
    const uint8_t gate = PART_PRM_TBL[static_cast<size_t>(row)].gate;
    return gate != kNoGate && cells_[gate] == 0 ? -1 : 0;
}

int PART_C::Write(int row, int value) {
    const PartPrmRow& r = PART_PRM_TBL[static_cast<size_t>(row)];
    uint8_t& c = cell(row);
    const int v = Clamp(r, value);
    switch (r.write) {
    case PrmWrite::Store: c = static_cast<uint8_t>(v); return 0;
    case PrmWrite::Changed:
        if (v == c) return -1;
        c = static_cast<uint8_t>(v);
        return 0;
    case PrmWrite::Reserve: {
        // The new value is stored before the sum is taken, since the loop counts this part too,
        // and put back on refusal. With 20 held by the other parts, 11 is accepted and 12 refused.
        const uint8_t old = c;
        c = static_cast<uint8_t>(v);
        int sum = 0;
        if (group)
            for (const PART_C* p : group->parts) sum += p->cell(row);
        else
            sum = v;
        if (sum >= kElementReserveLimit) {
            c = old;
            return -1;
        }
        return 0;
    }
    case PrmWrite::SameNote:
        if (v == 2 && cell(kPartModeRow) == 0) return -1;
        c = static_cast<uint8_t>(v);
        return 0;
    case PrmWrite::PartMode: {
        const int setups = group ? group->setupCount : 0;
        // With two drum setups, modes 2 and 3 are kept and 5 becomes 3; with none, a drum mode
        // becomes 1.
        c = static_cast<uint8_t>(v < 2 || v - 2 < setups ? v : setups + 1);
        return 0;
    }
    case PrmWrite::NoteSwitch:
        c = static_cast<uint8_t>(v);
        if (c == 0) current_->AllSoundOff();
        return 0;
    case PrmWrite::Sustain:
        if (memo_ & 0x80) {
            // Sostenuto holds the pedal down: remember what to restore.
            memo_ = static_cast<uint8_t>(0x80 | (v & 0x7F));
            // The refusal keeps SetMapPrm from applying a pedal value that is only remembered.
            return -1;
        }
        if (v == c) return -1;
        c = static_cast<uint8_t>(v);
        return 0;
    case PrmWrite::PortaSwitch: c = value >= 64 ? 1 : 0; return 0;
    case PrmWrite::VariationSend:
        // Nothing is stored, but 0 still lets SetMapPrm go on to Apply.
        if (!main || !main->resources.variationSystem()) return 0;  // ignored, counts as accepted
        if (v == c) return -1;
        c = static_cast<uint8_t>(v);
        return 0;
    case PrmWrite::BendRange: c = static_cast<uint8_t>(Clamp(r, value + 64)); return 0;
    }
    return -1;
}

void PART_C::Apply(int row) {
    const uint8_t a = PART_PRM_TBL[static_cast<size_t>(row)].apply;
    if (a >= kNotice) {
        chgCh.Notify(a - kNotice);
        return;
    }
    if (a >= kApplySource0 && a <= kApplySource5) {
        const int source = a - kApplySource0;
        ctrl.CtrlSrc(source, 0x7FFF, source == 1 ? 0 : 255);
        return;
    }
    switch (a) {
    case kApplyLevel: ctrl.CtrlReeval(0); return;
    case kApplyCutoff: ctrl.CtrlReeval(1); return;
    case kApplyTune: ctrl.CtrlReeval(2); return;
    case kApplyPan:
    case kApplyDry:
    case kApplyReverb:
    case kApplyChorus:
    case kApplyVariation:
        if (main) main->resources.Forward(a, id);
        return;
    case kApplyBankMsb: pprg.ChgPrm(0, cell(row)); return;
    case kApplyBankLsb: pprg.ChgPrm(1, cell(row)); return;
    case kApplyProgram: pprg.ChgPrm(2, cell(row)); return;
    // Passes the stored cell rather than the incoming value, since Write may have replaced the
    // mode.
    case kApplyPartMode: pprg.ChgPrm(3, cell(row)); return;
    case kApplyReceiveChannel:
        current_->AllSoundOff();
        if (group) group->receiveFlags |= 1;
        return;
    case kApplyMono: current_->AllSoundOff(); return;
    case kApplyX1:
        if (cell(kMonoRow) == 0) current_->AllSoundOff();
        return;
    case kApplyModRange: {
        const int semitones = cells_[127], cents = cells_[128];
        // A semitone counts 20 and a cent step 100 / 640. The defaults 0 and 64 give 10, row 42's
        // own default; 2 and 0 give 40, and 7 semitones would give 140, so 127 is used.
        const int depth = std::min(127, (semitones * 12800 + cents * 100) / 640);
        cell(kModDepthRow) = static_cast<uint8_t>(depth);
        // The depth was written straight to its cell, so the source rebuild that row 42 would
        // trigger has to be done here.
        ctrl.CtrlSrc(3, 0x7FFF, 255);
        return;
    }
    case kApplySustain:
        // The piano key is always told, even without notes; the others only while they have some.
        pianoKey_.Sustain(cell(row));
        for (VKEY_C* k : keys_)
            if (k != &pianoKey_ && k->HasNotes()) k->Sustain(cell(row));
        chgCh.Notify(18);
        return;
    case kApplyGlide: ctrl.CtrlGlide(); return;
    default: return;
    }
}

// The order matters: a closed gate must stop the value before it is stored, and Apply reads the
// stored cell, so it comes last. Each -1 means nothing was applied.
int PART_C::SetMapPrm(int family, int number, int value) {
    const int row = PartPrmRowOf(family, number);
    if (row == kNoRow) return -1;
    if (Check(row, value) != 0) return -1;
    if (Write(row, value) != 0) return -1;
    Apply(row);
    return 0;
}

int PART_C::GetMapPrm(int family, int number) const {
    const int row = PartPrmRowOf(family, number);
    return row == kNoRow ? 0 : GetPrm(row);
}

int PART_C::GetPrmByRow(int family, int number) const {
    // These families have no map, and 255 tells them apart from the 0 that GetMapPrm returns for
    // an unmapped number.
    if (family == kFamilyVoice || family == kFamilyNone6 || family == kFamilySpecial) return 255;
    return GetMapPrm(family, number);
}

// Both ends are included and cut to the table. Only cells change; nothing is applied, so the
// caller has to bring the sound up to date.
void PART_C::ResetRows(int first, int last, int kind) {
    NW_TG_TAP(this, kResetRows, first, last, kind, 0);
    for (int r = std::max(first, 0); r <= std::min(last, kPartRows - 1); ++r) InitPrm(r, kind);
}
