// PPRG_C, a part's program-change state: it turns bank selects, program
// changes and part-mode changes into a voice, with per-bank rules (drum banks,
// fallbacks, remembered choices), writes the part's bank and program rows and
// hands the voice to the part's normal, drum or piano key. Render thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class PART_C;
struct SetupBlock;

// BANK_TYPE_TBL: the rule a bank MSB follows, 255 for none.
int BankType(int msb);

class PPRG_C {
public:
    void InitPprg(PART_C* part, int resetColumn);
    // what: 0 pending MSB, 1 pending LSB, 2 program (performs the change),
    // 3 part mode.
    void ChgPrm(int what, int value);
    void ChgMode(int mode);
    void ChgVce(int msb, int lsb, int program, int fromMode);
    // The voice record for a selection, with the bank fallbacks; sets the
    // found bank.
    const uint8_t* SearchVce(int msb, int lsb, int program);

    int lsbMemory(int msb) const { return lsbMem_[static_cast<size_t>(msb & 0x7F)]; }
    int programMemory(int msb) const { return prgMem_[static_cast<size_t>(msb & 0x7F)]; }
    int foundMsb() const { return foundMsb_; }
    int foundLsb() const { return foundLsb_; }
    int drumMode() const { return drumMode_; }

private:
    struct Memo {
        uint8_t msb, lsb, program;
    };
    void ModeMemo(int mode, int msb, int lsb, int program);
    void General(int msb, int lsb, int program, int chosenLsb);
    SetupBlock* SetupOfMode(int mode) const;
    bool Exists(int msb, int lsb, int program) const;

    PART_C* part_ = nullptr;
    std::array<uint8_t, 128> lsbMem_ {};
    std::array<uint8_t, 128> prgMem_ {};
    uint8_t pendingMsb_ = 255, pendingLsb_ = 255, pendingProgram_ = 255;
    uint8_t currentMsb_ = 0, currentLsb_ = 0, foundMsb_ = 0, foundLsb_ = 0;
    uint8_t drumMode_ = 0;
    Memo normal_ {0, 0, 0}, drum_ {127, 0, 0};
    std::array<uint8_t, 4> classMem_ {0, 32, 64, 96};
};
