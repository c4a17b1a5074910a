#include "sources_softsynth/parts/PartRpn.h"

#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/parts/Part.h"
#include "sources_softsynth/parts/PartParamTable.h"

namespace {
constexpr int kRpnSwitchRow = 57;
constexpr int kNrpnSwitchRow = 58;
constexpr int kFineTuneLsbRow = 169;
constexpr int kModRangeLsbRow = 172;

// Drum instrument parameter of a drum NRPN MSB, -1 for none.
int DrumParameterOf(int msb) {
    switch (msb) {
    case 0x14: return 11;
    case 0x15: return 12;
    case 0x16: return 13;
    case 0x17: return 14;  // and 15
    case 0x18: return 0;
    case 0x19: return 1;
    case 0x1A: return 2;
    case 0x1C: return 4;
    case 0x1D: return 5;
    case 0x1E: return 6;
    case 0x1F: return 7;
    case 0x24: return 21;
    case 0x30: return 16;
    case 0x31: return 17;
    case 0x34: return 18;
    case 0x35: return 19;
    default: return -1;
    }
}
}  // namespace

void PartRpn::Init(PART_C* part) {
    part_ = part;
    dataMsb_ = dataLsb_ = 0xFF;
    Reset();
}

void PartRpn::Reset() {
    nrpnMsb_ = nrpnLsb_ = rpnMsb_ = rpnLsb_ = 0x7F;
    flags_ = 0;
}

bool PartRpn::RpnOn() const { return part_ && part_->GetPrm(kRpnSwitchRow) != 0; }
bool PartRpn::NrpnOn() const { return part_ && part_->GetPrm(kNrpnSwitchRow) != 0; }

void PartRpn::Control(int number, int value) {
    if (!part_) return;
    switch (number) {
    case 6: DataMsb(value); return;
    case 38: DataLsb(value); return;
    case 96: Step(+1); return;
    case 97: Step(-1); return;
    case 98: Nrpn(false, value); return;
    case 99: Nrpn(true, value); return;
    case 100: Rpn(false, value); return;
    case 101: Rpn(true, value); return;
    case 127: Reset(); return;
    default: return;
    }
}

void PartRpn::Nrpn(bool msb, int v) {
    flags_ &= ~kRpnSelected;
    if (!NrpnOn()) return;
    (msb ? nrpnMsb_ : nrpnLsb_) = static_cast<uint8_t>(v);
    const uint8_t mine = msb ? kNrpnMsbSeen : kNrpnLsbSeen;
    const uint8_t other = msb ? kNrpnLsbSeen : kNrpnMsbSeen;
    if (flags_ & other) {
        flags_ |= kNrpnSelected | mine;
        dataMsb_ = dataLsb_ = 0xFF;
    } else {
        flags_ |= mine;
    }
}

void PartRpn::Rpn(bool msb, int v) {
    flags_ &= ~kNrpnSelected;
    if (!RpnOn()) return;
    const uint8_t mine = msb ? kRpnMsbSeen : kRpnLsbSeen;
    const uint8_t other = msb ? kRpnLsbSeen : kRpnMsbSeen;
    uint8_t& own = msb ? rpnMsb_ : rpnLsb_;
    const uint8_t otherValue = msb ? rpnLsb_ : rpnMsb_;
    if (flags_ & other) {
        if (v == 127 && otherValue == 127) {
            Reset();
            return;
        }
        own = static_cast<uint8_t>(v);
        if (v == 127) {
            flags_ |= mine;
            return;
        }
        flags_ |= kRpnSelected | mine;
        dataMsb_ = dataLsb_ = 0xFF;
    } else {
        flags_ |= mine;
        own = static_cast<uint8_t>(v);
    }
}

void PartRpn::DataMsb(int v) {
    if ((flags_ & kRpnSelected) && RpnOn() && rpnMsb_ == 0) {
        dataLsb_ = 0;
        dataMsb_ = static_cast<uint8_t>(v);
        if (rpnLsb_ == 5) SendLsbPair(kModRangeLsbRow, 5);
        else if (rpnLsb_ == 1) SendLsbPair(kFineTuneLsbRow, 1);
        else part_->SetMapPrm(kFamilyRpn, rpnLsb_, v);
    }
    if ((flags_ & kNrpnSelected) && NrpnOn()) {
        dataLsb_ = 0;
        dataMsb_ = static_cast<uint8_t>(v);
        if (nrpnMsb_ == 1) part_->SetMapPrm(kFamilyNrpn, nrpnLsb_, v);
        else DrumNrpn(v);
    }
}

void PartRpn::DataLsb(int v) {
    if (!(flags_ & kRpnSelected) || !RpnOn() || rpnMsb_ != 0) return;
    if (rpnLsb_ == 5) {
        dataLsb_ = static_cast<uint8_t>(v);
        SendLsbPair(kModRangeLsbRow, 5);
    } else if (rpnLsb_ == 1) {
        dataLsb_ = static_cast<uint8_t>(v);
        SendLsbPair(kFineTuneLsbRow, 1);
    }
}

void PartRpn::SendLsbPair(int lsbRow, int rpn) {
    if (dataMsb_ == 0xFF) return;
    part_->SetMapPrm(kFamilyRow, lsbRow, dataLsb_ == 0xFF ? 0 : dataLsb_);
    part_->SetMapPrm(kFamilyRpn, rpn, dataMsb_);
}

void PartRpn::Step(int delta) {
    if (!(flags_ & kRpnSelected) || !RpnOn()) return;
    int row;
    switch (rpnLsb_) {
    case 0: row = 167; break;
    case 1: row = 168; break;
    case 2: row = 170; break;
    case 5: row = 171; break;
    default: return;
    }
    const int next = part_->GetPrm(row) + delta;
    if (next < 0 || next > 127) return;
    DataMsb(next);
}

void PartRpn::DrumNrpn(int v) {
    const int mode = part_->GetPrm(17);
    if (mode < 2) return;
    const int parameter = DrumParameterOf(nrpnMsb_);
    if (parameter < 0) return;
    SetupBlock* block = part_->DrumSetup();
    if (!block || !GetNoteRecord(block, nrpnLsb_)) return;
    SetSetupNotePrm(block, nrpnLsb_, parameter, v);
    if (parameter == 14) SetSetupNotePrm(block, nrpnLsb_, 15, v);
}
