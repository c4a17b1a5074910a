// PartGroup, one of the two part groups: its parts and drum setups, its
// receive-routing flags and its system parameters (master tuning nibbles,
// fine and coarse tuning, key shift, master volume) in kGroupParamTable.
// Parameter words reach it through GrpMsg (QV system and saved-tune words)
// and GrpSysMsg (the universal messages); the parts read GrpGet.
// Render thread only, apart from InitGroup at power-on.
#pragma once

#include "sources_softsynth/parts/Part.h"

#include <array>
#include <cstddef>
#include <cstdint>

class UTG_C;
struct SetupBlock;

inline constexpr int UTG_MAX_GROUP = 2;

// Index rows of a group parameter read or write.
enum GroupRow : int { kGroupRowSystem = 0, kGroupRowUniversal = 1, kGroupRowSavedTune = 2, kGroupRowNumber = 3 };

struct GroupPrm {
    uint8_t byte;  // kNoByte: no storage
    uint8_t def;
    uint8_t min, max;
    bool changedOnly;
    bool savedTuneReset;  // reset only on an all-parameter or power-on reset
    uint8_t apply;
};
inline constexpr uint8_t kGroupNoByte = 255;
inline constexpr int kGroupParams = 16;
extern const std::array<GroupPrm, kGroupParams> kGroupParamTable;

// The parts of a group, in a fixed table.
struct PartList {
    std::array<PART_C*, 64> items {};
    size_t count = 0;
    PART_C* const* begin() const { return items.data(); }
    PART_C* const* end() const { return items.data() + count; }
    size_t size() const { return count; }
    PART_C* operator[](size_t i) const { return items[i]; }
};

class PartGroup {
public:
    PartGroup() = default;
    ~PartGroup();  // out of line: the tests' build forgets the group's tap records there
    PartGroup(const PartGroup&) = delete;
    PartGroup& operator=(const PartGroup&) = delete;
    // kind: reset kind; bit 7 the power-on initialisation.
    void InitGroup(UTG_C* main, int groupNumber, int kind);
    void ResetGroup(int kind);
    void SetGrpFlag(int bits) { receiveFlags = static_cast<uint8_t>(receiveFlags | bits); }
    // word bytes 0-2: kind (0x00, 0x50, 0x78), sub, value.
    void GrpMsg(uint32_t word);
    void GrpSysMsg(int sub, int value);
    // kind: a GroupRow; 255 for no parameter.
    int GrpGet(int kind, int number) const;
    int Write(int row, int low, int value);
    // Tune (cents) from the nibbles or fine tuning, and the key shift.
    int tuneCents() const { return tune_; }
    int keyShiftCents() const { return keyShift_; }
    void SetNoteByte(int note, int value);
    int NoteByte(int note) const { return note >= 0 && note < 128 ? notes_[static_cast<size_t>(note)] : 0; }

    // The drum setup a part mode selects: mode 2 and 3 the editable setups,
    // 130 or a setup beyond the group's count the default block.
    SetupBlock* SetupForMode(int mode) const;

    // The main object's system and GM words (the tests' build taps both).
    void HandleSystemWord(uint32_t word);
    void HandleGmWord(uint32_t word);

    int number = 0;
    PartList parts;
    SetupBlock* setups[8] = {};
    int setupCount = 0;
    int defaultPartMode = 0;
    SetupBlock* defaultBlock = nullptr;
    uint8_t receiveFlags = 0;  // bit 0 a part's receive channel was written, bit 1 the A/D part's
    uint8_t lastReset = 0;
    UTG_C* main = nullptr;

private:
    int NumberOf(int row, int low) const;
    int Read(int number) const;
    void Reset(int kind);
    void ApplyParam(int number);
    void SetTuneFrom(int b1, int b2, int b3);
    void EachPart(int target);

    std::array<uint8_t, 16> bytes_ {};
    uint8_t column_ = 0;
    std::array<uint8_t, 128> notes_ {};
    int tune_ = 0;
    int keyShift_ = 0;
};

// The first global part number and drum setup of a group: -1 for a group
// number the build does not have.
int GetGrpFirstPtNum(int groupNumber);
int GetGrpFirstDrNum(int groupNumber);
