#include "sources_softsynth/PartStandIn.h"

#include "sources_softsynth/TgMain.h"

void PART_C::InitPart(UTG_C* m, PartGroup* g, int partId) {
    main = m;
    group = g;
    id = partId;
    rows_.fill(64);
    // Modulation-depth rows (PMD, FMD, AMD of every source) are neutral at 0.
    for (int r : {42, 43, 44, 48, 49, 50, 83, 84, 85, 89, 90, 91, 96, 97, 98, 103, 104, 105}) rows_[r] = 0;
    rows_[11] = rows_[12] = rows_[13] = 0;  // bank MSB, LSB, program
    rows_[17] = 0;                          // part mode
    rows_[21] = 100;                        // volume
    rows_[131] = 127;                       // expression
    rows_[169] = 0;
    rows_[176] = 0;
    rows_[178] = rows_[179] = 0;
    multi_.fill(0);
    multi_[4] = static_cast<uint8_t>(partId & 0x3F);  // receive channel
    ctrl.InitCtrl(this, 0x80);
}

int PART_C::PartMsg(int family, int number, int value, int value2) {
    calls.add({family, number, value, value2});
    if (family == 8) SetPrm(number, value);
    if (family == 4 && number >= 0 && number < 256) {
        multi_[number] = static_cast<uint8_t>(value);
        if (number == 4 && group) group->receiveFlags |= 1;
    }
    return 0;
}

int PART_C::PartRead(int family, int number) const {
    if (number < 0 || number > 255) return 255;
    if (family == 8) return rows_[number];
    if (family == 4) return multi_[number];
    return 255;
}

TgTimerList* PART_C::timerList() const { return main ? main->timerList() : nullptr; }

void PART_C::FwdLevel() {
    if (main) main->resources.FwdLevel(id);
}

int PART_C::GroupGet(int kind, int number) const { return group ? group->GrpGet(kind, number) : 0; }

const uint8_t* PART_C::DrumNoteData(int note) const {
    if (!group) return nullptr;
    SetupBlock* block = group->SetupForMode(GetPrm(17));
    return block ? GetNoteData(block, note) : nullptr;
}

void PART_C::UpdateVariationControl() {
    if (main && main->effectHost()) main->effectHost()->UpdateVariationControl(id);
}

int ADP_C::Value(int family, int number) const {
    if (number < 0 || number > 255) return 255;
    return family == 2 ? family2_[number] : family == 3 ? family3_[number] : 255;
}

void ADP_C::Set(int family, int number, int value) {
    if (number < 0 || number > 255) return;
    if (family == 2) family2_[number] = static_cast<uint8_t>(value);
    if (family == 3) family3_[number] = static_cast<uint8_t>(value);
}

int PartGroup::GrpGet(int kind, int number) const {
    if (kind == 3 && number >= 0 && number < 32) return derived_[number];
    return 0;
}

void PartGroup::GrpSet(int kind, int number, int value) {
    if (kind == 3 && number >= 0 && number < 32) derived_[number] = static_cast<int16_t>(value);
}

SetupBlock* PartGroup::SetupForMode(int mode) const {
    if (mode < 2) return nullptr;
    int s = mode == 130 ? setupCount : mode - 2;
    if (s >= 0 && s < setupCount) return setups[s];
    return defaultBlock;
}

void PartGroup::HandleSystemWord(uint32_t word) {
    systemWords.add({static_cast<int>(word), 0, 0, 0});
    uint8_t b0 = word & 0xFF, b1 = (word >> 8) & 0xFF, b2 = (word >> 16) & 0xFF;
    if (b0 == 0x78 && b1 <= 3) masterTune[b1] = b2;
    else if (b0 == 0x00 && b1 < 128) system_[b1] = b2;
}

void PartGroup::HandleGmWord(uint32_t word) {
    gmWords.add({static_cast<int>(word), 0, 0, 0});
    gm_[(word >> 8) & 0xFF] = static_cast<uint8_t>(word >> 16);
}
