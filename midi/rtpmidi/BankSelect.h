// The bank a program change takes: a bank select (controller 0, then 32)
// stays pending until the channel's next program change copies it in; reset
// all controllers marks a pending one. Kept alike by both journal sides; a
// pending one travels in chapter C until its program change.
#pragma once

#include <cstdint>

namespace nw::rtpmidi {

struct BankSelect {
    std::uint8_t b = 0, msb = 0, x = 0, lsb = 0;
};

struct ProgramBank {
    BankSelect bank, pending;
    bool hasPending = false;
};

inline void bankSelectMsb(ProgramBank& p, std::uint8_t value) {
    p.hasPending = true;
    p.pending = BankSelect{1, value, 0, 0};
}
inline void bankSelectLsb(ProgramBank& p, std::uint8_t value) {
    if (p.hasPending) p.pending.lsb = value;
}
inline void bankResetControllers(ProgramBank& p) {
    if (p.hasPending) p.pending.x = p.pending.b = 1;
}
// Whether the pending bank select holds `value` in controller 0 (MSB) or 32 (LSB).
inline bool pendingBankHas(const ProgramBank& p, std::uint8_t controller, std::uint8_t value) {
    return p.hasPending && (controller == 0 ? p.pending.msb : p.pending.lsb) == value;
}
inline void bankTakeProgram(ProgramBank& p) {
    p.bank = p.hasPending ? p.pending : BankSelect{};
    p.hasPending = false;
}

}  // namespace nw::rtpmidi
