// The part parameter table PART_PRM_TBL: one row per part parameter, naming
// the cell of the part's parameter block that holds it, its defaults per reset
// column, its range, how a reset, a write and a read treat it, the receive
// switch that gates it and what a change applies. PRM_MAP turns a message
// family's number (control change, NRPN, RPN, QV part addresses 08 and 0A)
// into a row. Constant data; any thread may read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kPartRows = 189;
inline constexpr int kPartCells = 160;
inline constexpr uint8_t kNoRow = 255;
inline constexpr uint8_t kNoGate = 255;

// Message families of a part's parameter access.
enum PartFamily : int {
    kFamilyVoice = 0,    // channel voice messages
    kFamilyControl = 1,  // control change numbers
    kFamilyNrpn = 2,     // NRPN LSB under MSB 01
    kFamilyRpn = 3,      // RPN LSB under MSB 00
    kFamilyQv08 = 4,     // QV part address 08 pp xx
    kFamilyQv0A = 5,     // QV part address 0A pp xx
    kFamilyNone6 = 6,
    kFamilySpecial = 7,
    kFamilyRow = 8,      // the row number itself
};

enum class PrmReset : uint8_t { None, Default, PowerOn };

enum class PrmWrite : uint8_t {
    Store,          // S: clamp and store
    Changed,        // C: clamp and store; an unchanged value is refused
    Reserve,        // ER: element reserve, group sum below 32
    SameNote,       // SN: 2 refused on a normal part
    PartMode,       // PM: drum modes limited by the group's drum setups
    NoteSwitch,     // RN: 0 releases the current voice key's notes
    Sustain,        // SU: held back while sostenuto holds
    PortaSwitch,    // PS: 1 from 64 up, else 0
    VariationSend,  // VS: only while the variation block is a system effect
    BendRange,      // BR: stored as value + 64, read back as value
};

enum class PrmRead : uint8_t { Cell, BendRange, HalfDamper };

// What a change applies. Notice kinds are kNotice + n.
enum PrmApply : uint8_t {
    kApplyNone,
    kApplyLevel,
    kApplyCutoff,
    kApplyTune,
    kApplySource0,  // + source 0 to 5: rebuild one controller source
    kApplySource5 = kApplySource0 + 5,
    kApplyPan,
    kApplyDry,
    kApplyReverb,
    kApplyChorus,
    kApplyVariation,
    kApplyBankMsb,
    kApplyBankLsb,
    kApplyProgram,
    kApplyPartMode,
    kApplyReceiveChannel,
    kApplyMono,
    kApplyX1,
    kApplyModRange,
    kApplySustain,
    kApplyGlide,
    kNotice = 100,  // + notice number
};

struct PartPrmRow {
    uint8_t cell;
    uint8_t def[4];
    uint8_t min, max;
    PrmReset reset;
    PrmWrite write;
    PrmRead read;
    uint8_t gate;  // a cell that must be non-zero, or kNoGate
    uint8_t apply;
};

extern const std::array<PartPrmRow, kPartRows> PART_PRM_TBL;

// The row a family's number reaches, kNoRow for none. Families 1-5 map only
// numbers below 128; family 8 names rows 0-188 directly.
uint8_t PartPrmRowOf(int family, int number);
