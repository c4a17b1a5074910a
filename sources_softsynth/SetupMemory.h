// Setup memory: the per-note parameters of drum voices. Four setup blocks live
// in the main object; an editable block (id 0 or 1) keeps its own copy of the
// 24 bytes of each drum note 13-91, a default block (id 255) reads the current
// drum voice's bytes from the voice library on every read. Render thread only.
#pragma once

#include <array>
#include <cstdint>

class PartGroup;
class PART_C;
class VCE_LIB;

inline constexpr int kDrumNoteFirst = 13;
inline constexpr int kDrumNoteLast = 91;
inline constexpr int kDrumNoteCount = 79;
inline constexpr int kDrumPrmCount = 24;
inline constexpr int kDrumRowNone = 25;

struct DrumSetupRow {
    uint8_t address;  // QV address pp
    uint8_t minimum, maximum;
    int8_t notice;    // change kind of the channel driver, -1 none
};
// DRUM_SETUP_PRM_TBL, row n stores byte n.
extern const DrumSetupRow DRUM_SETUP_PRM_TBL[kDrumPrmCount];
// Bytes 0-23 used when the voice library has no drum data for a note.
extern const uint8_t kDrumFallbackPrm[kDrumPrmCount];

// Maps a QV address pp to its row, kDrumRowNone when it names no parameter.
int DrumSetupRowOfAddress(uint8_t address);

struct SetupBlock;

// INT_SETUP (default block) and INT_SETUP_RAM (editable block) in one record;
// `ownCopy` tells them apart.
struct INT_SETUP {
    const uint8_t* data = nullptr;
    uint8_t copied[2] = {0, 0};  // both 64 once parameters were copied in
    uint8_t note = 0;
    SetupBlock* owner = nullptr;
    bool ownCopy = false;
    uint8_t prm[kDrumPrmCount] {};
    uint8_t flags = 0;

    void InitNote(SetupBlock* block, int index);
    // Editable records only; answers true when the value changed.
    bool SetNotePrm(int row, int value);
    // A default record first takes `voiceData` (may be null: reads give 0).
    int GetNotePrm(int row, const uint8_t* voiceData = nullptr);
    void copyIn(const uint8_t* bytes);
};

struct SetupBlock {
    uint8_t setupId = 255;
    uint8_t resetMode = 0;
    PartGroup* owner = nullptr;
    uint8_t currentMsb = 127;
    uint8_t classLsb[4] {};
    uint8_t classProgram[4] {};
    std::array<INT_SETUP, kDrumNoteCount> notes {};
    VCE_LIB* library = nullptr;
};

// Bank MSB 127, 126, 120, 118 → class 0-3; -1 for any other MSB.
int DrumBankClass(int msb);

void InitSetupBlock(SetupBlock* block, PartGroup* group, VCE_LIB* library, int id, int resetKind);
void ChangeSetupVoice(SetupBlock* block, PART_C* part, int msb, int lsb, int program);
uint16_t GetSetupVoice(const SetupBlock* block, int msb);
const uint8_t* GetNoteData(const SetupBlock* block, int note);
INT_SETUP* GetNoteRecord(SetupBlock* block, int note);
// Writes a row of a note record and, when it changed, tells the owning group's
// parts in this setup's part mode (row 17 = id + 2) which note to re-read.
void SetSetupNotePrm(SetupBlock* block, int note, int row, int value);
