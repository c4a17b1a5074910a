// Where a controller or a selected NRPN lands in a part record: the byte
// offsets shared by the loader's init-setup reading and spreading's
// parameter IDs. Any thread; pure lookups.
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

// The part-record byte a control change sets, or -1 when it sets none.
// Bank select (0, 32) and data entry (6) are read by the callers themselves.
constexpr int partRecordControllerByte(std::uint8_t control) {
    switch (control) {
        case 7: return 0;
        case 1: return 1;
        case 10: return 2;
        case 11: return 3;
        case 91: return 4;
        case 93: return 5;
        case 94: return 6;
        case 71: return 8;
        case 72: return 9;
        case 73: return 10;
        case 74: return 11;
        case 80: return 28;
        case 81: return 29;
        default: return -1;
    }
}

// The part-record byte a data entry sets under NRPN MSB 1 with this LSB, or -1.
constexpr int partRecordNrpnByte(std::uint8_t lsb) {
    switch (lsb) {
        case 0x08: return 18;
        case 0x09: return 19;
        case 0x0A: return 20;
        case 0x20: return 11;
        case 0x21: return 8;
        case 0x63: return 10;
        case 0x64: return 21;
        case 0x66: return 9;
        default: return -1;
    }
}

// The first of the three RPN bytes (pitch-bend range, fine, coarse tune).
constexpr int kPartRecordRpnBytes = 15;

}  // namespace Arrangio::accomp
