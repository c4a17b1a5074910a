#include "sources_softsynth/parts/ProgramChange.h"

#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/parts/Part.h"

namespace {
constexpr int kRowMsb = 11, kRowLsb = 12, kRowProgram = 13, kRowPartMode = 17;
constexpr int kDefaultBlockMode = 130;
constexpr int kVoiceTypeNormal = 0, kVoiceTypePiano = 2, kVoiceTypeAlt = 6;

bool IsDrumBankType(int t) { return t == 20 || t == 22 || t == 25; }
}  // namespace

int BankType(int msb) {
    switch (msb) {
    case 0: return 0;
    case 8: return 1;
    case 63: return 2;
    case 64: return 3;
    case 118: return 20;
    case 119: return 21;
    case 120: return 22;
    case 121: return 23;
    case 126: return 24;
    case 127: return 25;
    default:
        if (msb >= 96 && msb <= 103) return 4 + (msb - 96);
        if (msb >= 104 && msb <= 111) return 12 + (msb - 104);
        return 255;
    }
}

void PPRG_C::InitPprg(PART_C* part, int resetColumn) {
    part_ = part;
    lsbMem_.fill(0);
    prgMem_.fill(0);
    classMem_ = {0, 32, 64, 96};
    if (!part_) return;
    const int msb = part_->GetPrm(kRowMsb), lsb = part_->GetPrm(kRowLsb), program = part_->GetPrm(kRowProgram);
    const int mode = part_->GetPrm(kRowPartMode);
    drumMode_ = static_cast<uint8_t>(mode != 0 ? mode : (part_->group ? part_->group->defaultPartMode : 0));
    if (resetColumn == 2) {
        normal_ = {121, 0, 0};
        drum_ = {120, 0, 0};
    } else {
        normal_ = {0, 0, 0};
        drum_ = {127, 0, 0};
    }
    ChgVce(msb, lsb, program, 0);
}

bool PPRG_C::Exists(int msb, int lsb, int program) const {
    const UTG_C* main = part_ ? part_->main : nullptr;
    return main && main->voices.VceExists(msb, lsb, program);
}

SetupBlock* PPRG_C::SetupOfMode(int mode) const {
    if (!part_ || !part_->group || mode < 2) return nullptr;
    PartGroup* g = part_->group;
    if (mode == kDefaultBlockMode) return g->setups[g->setupCount < 8 ? g->setupCount : 7];
    const int s = mode - 2;
    return s < 8 ? g->setups[s] : nullptr;
}

void PPRG_C::ChgPrm(int what, int value) {
    switch (what) {
    case 0: pendingMsb_ = static_cast<uint8_t>(value & 0x7F); return;
    case 1: pendingLsb_ = static_cast<uint8_t>(value & 0x7F); return;
    case 3: ChgMode(value); return;
    case 2: break;
    default: return;
    }
    pendingProgram_ = static_cast<uint8_t>(value & 0x7F);
    if (pendingMsb_ == 255) pendingMsb_ = currentMsb_;
    const int msb = pendingMsb_;
    const int type = BankType(msb);
    int lsb = pendingLsb_;
    int program = pendingProgram_;
    if (!IsDrumBankType(type) && lsb == 255) lsb = lsbMem_[static_cast<size_t>(msb)];
    const size_t m = static_cast<size_t>(msb);
    switch (type) {
    case 20:
    case 22:
    case 25:
        lsb = 0;
        if (drumMode_ < 2) {
            if (Exists(msb, lsb, program)) prgMem_[m] = static_cast<uint8_t>(program);
            else program = prgMem_[m];
            lsbMem_[m] = static_cast<uint8_t>(lsb);
        } else if (!Exists(msb, lsb, program)) {
            SetupBlock* setup = SetupOfMode(drumMode_);
            const uint16_t kit = setup ? GetSetupVoice(setup, msb) : 0xFFFF;
            if (kit != 0xFFFF) {
                lsb = kit >> 8;
                program = kit & 0xFF;
            }
        }
        ModeMemo(drumMode_, msb, lsb, program);
        return;
    case 2:
    case 24:
        lsbMem_[m] = static_cast<uint8_t>(lsb);
        prgMem_[m] = static_cast<uint8_t>(program);
        ModeMemo(drumMode_, msb, lsb, program);
        return;
    case 1: {
        const size_t c = static_cast<size_t>(lsb >> 5);
        if (Exists(msb, lsb, 255)) classMem_[c] = static_cast<uint8_t>(lsb);
        else lsb = classMem_[c];
        General(msb, lsb, program, lsb);
        return;
    }
    case 3: General(msb, lsb, program, 0); return;
    case 23: General(msb, lsb, program, Exists(msb, lsb, program) ? lsb : 0); return;
    case 0:
    case 21:
        if (Exists(msb, lsb, 255)) lsbMem_[m] = static_cast<uint8_t>(lsb);
        else lsb = lsbMem_[m];
        General(msb, lsb, program, lsb);
        return;
    default:
        if (type >= 4 && type <= 11) {
            if (Exists(msb, lsb, 255)) lsbMem_[m] = static_cast<uint8_t>(lsb);
            else lsb = lsbMem_[m];
        }
        General(msb, lsb, program, lsb);
        return;
    }
}

void PPRG_C::General(int msb, int lsb, int program, int chosenLsb) {
    const size_t m = static_cast<size_t>(msb);
    lsbMem_[m] = static_cast<uint8_t>(lsb);
    prgMem_[m] = static_cast<uint8_t>(program);
    part_->SetPrm(kRowPartMode, 0);
    normal_ = {static_cast<uint8_t>(msb), static_cast<uint8_t>(lsb), static_cast<uint8_t>(program)};
    ChgVce(msb, chosenLsb, program, 0);
}

void PPRG_C::ModeMemo(int mode, int msb, int lsb, int program) {
    part_->SetPrm(kRowPartMode, mode);
    const Memo memo {static_cast<uint8_t>(msb), static_cast<uint8_t>(lsb), static_cast<uint8_t>(program)};
    if (mode == 1) drum_ = memo;
    else if (mode == 0) normal_ = memo;
    ChgVce(msb, lsb, program, 0);
}

void PPRG_C::ChgMode(int mode) {
    if (mode == 1) {
        drumMode_ = 1;
        ChgVce(drum_.msb, drum_.lsb, drum_.program, 1);
    } else if (mode == 0) {
        ChgVce(normal_.msb, normal_.lsb, normal_.program, 1);
    } else if (mode >= 2) {
        SetupBlock* setup = SetupOfMode(mode);
        const int msb = setup ? setup->currentMsb : 127;
        const uint16_t kit = setup ? GetSetupVoice(setup, msb) : 0;
        drumMode_ = static_cast<uint8_t>(mode);
        const int lsb = kit == 0xFFFF ? 0 : kit >> 8, program = kit == 0xFFFF ? 0 : kit & 0xFF;
        ChgVce(msb, lsb, program, 1);
    }
}

const uint8_t* PPRG_C::SearchVce(int msb, int lsb, int program) {
    foundMsb_ = static_cast<uint8_t>(msb);
    foundLsb_ = static_cast<uint8_t>(lsb);
    const UTG_C* main = part_ ? part_->main : nullptr;
    if (!main) return nullptr;
    const VCE_LIB& lib = main->voices;
    const uint8_t* voice = lib.FindVce(msb, lsb, program);
    if (voice) return voice;
    const int type = BankType(msb);
    if (type == 0 || type == 3 || type == 21 || type == 23) {
        foundLsb_ = 0;
        return lib.FindVce(msb, 0, program);
    }
    if (type == 1) {
        const int c = lsb & 0x60;
        foundLsb_ = static_cast<uint8_t>(c);
        return lib.FindVce(msb, c, program);
    }
    if (type >= 4 && type <= 11) {
        foundMsb_ = 0;
        voice = lib.FindVce(0, lsb, program);
        if (voice) return voice;
    }
    if (type >= 4 && type <= 19) {
        foundMsb_ = 0;
        foundLsb_ = 0;
        return lib.FindVce(0, 0, program);
    }
    return nullptr;
}

void PPRG_C::ChgVce(int msb, int lsb, int program, int fromMode) {
    if (!part_) return;
    pendingMsb_ = pendingLsb_ = pendingProgram_ = 255;
    currentMsb_ = foundMsb_ = static_cast<uint8_t>(msb);
    currentLsb_ = foundLsb_ = static_cast<uint8_t>(lsb);
    part_->SetPrm(kRowMsb, msb);
    part_->SetPrm(kRowLsb, lsb);
    part_->SetPrm(kRowProgram, program);
    const uint8_t* voice = SearchVce(msb, lsb, program);
    const uint16_t kind = voice && part_->main ? part_->main->voices.VceKind(voice) : 0;
    part_->InstallVoice(voice, kind, fromMode, msb, lsb, program);
}
