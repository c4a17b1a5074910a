#include "sources_softsynth/PartStandIn.h"

#include "sources_softsynth/TgMain.h"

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
