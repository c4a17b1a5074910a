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

