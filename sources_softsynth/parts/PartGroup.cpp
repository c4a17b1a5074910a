/*
 * Ties each of the two part groups to its share of the main object's parts and drum setups, and
 * keeps the group-wide tuning, volume and key shift. Words enter at GrpMsg or GrpSysMsg, NumberOf
 * turns them into a row of kGroupParamTable, Write clamps and stores the value, and ApplyParam has
 * the parts re-evaluate what it affects. The system nibbles, the fine tuning pair and the saved
 * tune all feed one tune value, and the last one written wins. InitGroup must run first: it sets
 * the pointer without which ResetGroup does nothing.
 */
#include "sources_softsynth/parts/PartGroup.h"
#include "sources_softsynth/parts/TestTap.h"

#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/TgMain.h"

#include <algorithm>

namespace {

enum GroupApply : uint8_t { kGNone, kGTune, kGVolume, kGKeyShift, kGFine, kGSavedTune };

struct GroupLayout {
    int parts, drumSetups, defaultPartMode;
};
// The first-number functions add up the rows before a group, so group 1 starts at part 16 and drum
// setup 2. The drum setup counts must add up to kTotalDrumSetups, because the default blocks sit
// right behind the drum setups.
constexpr GroupLayout kGroupLayout[UTG_MAX_GROUP] = {{16, 2, 3}, {1, 0, 0}};

constexpr int kTotalDrumSetups = 2;
constexpr uint8_t kSavedTuneDefaults[4] = {0, 4, 0, 0};
constexpr int kNoNumber = 17;

bool ValidGroup(int n) { return n >= 0 && n < UTG_MAX_GROUP; }

}  // namespace

// Indexed by parameter number, not by byte. Number 5 has no storage, so from 6 to 13 the byte is
// one below the number: the fine pair 8 and 9 lives in bytes 7 and 8, the saved tune 10 to 13 in
// bytes 9 to 12. ApplyParam reads bytes_ directly, so the two numberings must move together.
const std::array<GroupPrm, kGroupParams> kGroupParamTable = {{
    {0, 0, 0, 0, false, false, kGTune},
    {1, 4, 0, 7, false, false, kGTune},
    {2, 0, 0, 15, false, false, kGTune},
    {3, 0, 0, 15, false, false, kGTune},
    {4, 127, 0, 127, true, false, kGVolume},
    {kGroupNoByte, 0, 0, 0, false, false, kGNone},
    {5, 64, 40, 88, true, false, kGNone},
    {6, 64, 0, 127, true, false, kGKeyShift},
    {7, 0, 0, 127, false, false, kGFine},
    {8, 0, 0, 127, false, false, kGFine},
    {9, 0, 0, 0, false, true, kGSavedTune},
    {10, 4, 0, 7, false, true, kGSavedTune},
    {11, 0, 0, 15, false, true, kGSavedTune},
    {12, 0, 0, 15, false, true, kGSavedTune},
    {kGroupNoByte, 0, 0, 0, false, false, kGNone},  // 14: the total tune, read only
    {kGroupNoByte, 0, 0, 2, false, false, kGNone},  // 15: the reset column, read only
}};

int GetGrpFirstPtNum(int groupNumber) {
    if (!ValidGroup(groupNumber)) return -1;
    int first = 0;
    for (int g = 0; g < groupNumber; ++g) first += kGroupLayout[g].parts;
    return first;
}

int GetGrpFirstDrNum(int groupNumber) {
    if (!ValidGroup(groupNumber)) return -1;
    int first = 0;
    for (int g = 0; g < groupNumber; ++g) first += kGroupLayout[g].drumSetups;
    return first;
}

PartGroup::~PartGroup() { NW_TG_TAP_FORGET(this); }

void PartGroup::HandleSystemWord(uint32_t word) {
    NW_TG_TAP(this, kSystemWord, static_cast<int>(word), 0, 0, 0);
    GrpMsg(word);
}

void PartGroup::HandleGmWord(uint32_t word) {
    NW_TG_TAP(this, kGmWord, static_cast<int>(word), 0, 0, 0);
    GrpSysMsg((word >> 8) & 0xFF, (word >> 16) & 0xFF);
}

void PartGroup::InitGroup(UTG_C* m, int groupNumber, int kind) {
    if (!m || !ValidGroup(groupNumber)) return;
    const GroupLayout& layout = kGroupLayout[groupNumber];
    main = m;
    number = groupNumber;
    receiveFlags = (kind & 0x80) ? 0 : static_cast<uint8_t>(receiveFlags & 2);
    setupCount = layout.drumSetups;
    defaultPartMode = layout.defaultPartMode;
    const int firstDrum = GetGrpFirstDrNum(groupNumber);
    // Group 0 gets entry 2 and group 1 entry 3. Slots past setupCount point here as well, so none
    // of the eight stays null.
    defaultBlock = &m->setups[static_cast<size_t>(kTotalDrumSetups + groupNumber)];
    for (int i = 0; i < 8; ++i)
        setups[i] = i < setupCount ? &m->setups[static_cast<size_t>(firstDrum + i)] : defaultBlock;
    const int firstPart = GetGrpFirstPtNum(groupNumber);
    parts.count = static_cast<size_t>(layout.parts);
    for (int i = 0; i < layout.parts; ++i) parts.items[static_cast<size_t>(i)] = &m->parts[static_cast<size_t>(firstPart + i)];
    for (int i = 0; i < setupCount; ++i) InitSetupBlock(setups[i], this, &m->voices, i, kind);
    InitSetupBlock(defaultBlock, this, &m->voices, 255, kind);
    // Needs the part list filled above: without bits 6 and 7 a reset recalculates the tune and
    // walks the parts.
    Reset(kind);
    for (int i = 0; i < layout.parts; ++i) parts[static_cast<size_t>(i)]->InitPart(m, this, groupNumber * 64 + i, kind);
    lastReset = static_cast<uint8_t>(kind & 0x0F);
}

void PartGroup::ResetGroup(int kind) {
    if (!main) return;
    InitGroup(main, number, kind);
    // Without bit 6 the saved tune survives the reset and group 0's copy is used; with it the tune
    // returns to 0 cents. The result goes to every group, so resetting one group also sets the
    // other's tune.
    uint8_t tune[4];
    for (int i = 0; i < 4; ++i)
        tune[i] = (kind & 0x40) ? kSavedTuneDefaults[i] : main->groups[0].bytes_[static_cast<size_t>(9 + i)];
    for (PartGroup& g : main->groups)
        for (int i = 0; i < 4; ++i) g.Write(kGroupRowSavedTune, i, tune[i]);
    main->resources.Rebuild();
}

void PartGroup::Reset(int kind) {
    column_ = static_cast<uint8_t>(kind & 0x0F);
    if (column_ <= 3)
        for (const GroupPrm& p : kGroupParamTable) {
            if (p.byte == kGroupNoByte || (p.savedTuneReset && kind < 64)) continue;
            bytes_[p.byte] = p.def;
        }
    keyShift_ = 0;
    // Bits 6 and 7 also reset the saved tune, whose defaults amount to 0 cents. Otherwise it is
    // applied again.
    if (kind & 0xC0) tune_ = 0;
    else ApplyParam(10);
    notes_.fill(0);
}

int PartGroup::NumberOf(int row, int low) const {
    switch (row) {
    case kGroupRowSystem: return low >= 0 && low <= 6 ? low : kNoNumber;
    case kGroupRowUniversal: return low == 0 ? 8 : low == 1 ? 9 : low == 6 ? 7 : kNoNumber;
    case kGroupRowSavedTune: return low >= 0 && low <= 3 ? 10 + low : kNoNumber;
    case kGroupRowNumber: return low >= 0 && low < kGroupParams ? low : kNoNumber;
    default: return kNoNumber;
    }
}

int PartGroup::Read(int n) const {
    if (n == 14) return tune_ + keyShift_;
    if (n == 15) return column_;
    if (n < 0 || n >= kGroupParams) return 255;
    const GroupPrm& p = kGroupParamTable[static_cast<size_t>(n)];
    return p.byte == kGroupNoByte ? 255 : bytes_[p.byte];
}

int PartGroup::GrpGet(int kind, int n) const {
    const int num = NumberOf(kind, n);
    return num == kNoNumber ? 255 : Read(num);
}

int PartGroup::Write(int row, int low, int value) {
    const int n = NumberOf(row, low);
    if (n == kNoNumber) return -1;
    const GroupPrm& p = kGroupParamTable[static_cast<size_t>(n)];
    if (p.byte == kGroupNoByte) return -1;
    const uint8_t v = static_cast<uint8_t>(std::clamp(value, static_cast<int>(p.min), static_cast<int>(p.max)));
    // The tuning rows don't set changedOnly: another source may have moved the tune since, so an
    // equal byte must still be applied.
    if (p.changedOnly && v == bytes_[p.byte]) return -1;
    bytes_[p.byte] = v;
    ApplyParam(n);
    return 0;
}

// Tenths of a cent around 1024: nibbles 4, 4, 0 give 1088 - 1024 = 64, cut to 6 cents. The result
// stays within -102 to 102.
void PartGroup::SetTuneFrom(int b1, int b2, int b3) { tune_ = (256 * b1 + 16 * b2 + b3 - 1024) / 10; }

void PartGroup::EachPart(int target) {
    for (PART_C* p : parts) p->ctrl.CtrlReeval(target);
}

void PartGroup::ApplyParam(int n) {
    const GroupPrm& p = kGroupParamTable[static_cast<size_t>(n)];
    switch (p.apply) {
    case kGTune:
        SetTuneFrom(bytes_[1], bytes_[2], bytes_[3]);
        EachPart(2);
        return;
    case kGVolume: EachPart(0); return;
    case kGKeyShift: {
        // A shift beyond an octave has one octave taken off: byte 77 gives 13, then 1, so 100
        // cents, while 76 keeps the full 1200.
        int s = bytes_[6] - 64;
        if (s > 12) s -= 12;
        if (s < -12) s += 12;
        keyShift_ = s * 100;
        EachPart(2);
        return;
    }
    case kGFine: {
        const int m = bytes_[7], l = bytes_[8];
        // A 14-bit value centred on 8192: bytes 96 and 0 give 12288, so 50 cents. The nibbles
        // below take its top 11 bits (6, 0, 0) for later reads; they are coarser, and SetTuneFrom
        // would make 51 of them.
        const int e = 128 * m + l;
        tune_ = (e - 8192) * 100 / 8192;
        EachPart(2);
        bytes_[0] = 0;
        bytes_[1] = static_cast<uint8_t>((e >> 11) & 7);
        bytes_[2] = static_cast<uint8_t>((e >> 7) & 15);
        bytes_[3] = static_cast<uint8_t>((l >> 3) & 15);
        return;
    }
    case kGSavedTune:
        SetTuneFrom(bytes_[10], bytes_[11], bytes_[12]);
        EachPart(2);
        for (int i = 0; i < 4; ++i) {
            const GroupPrm& t = kGroupParamTable[static_cast<size_t>(i)];
            bytes_[static_cast<size_t>(i)] = std::clamp(bytes_[static_cast<size_t>(9 + i)], t.min, t.max);
        }
        return;
    default: return;
    }
}

void PartGroup::GrpMsg(uint32_t word) {
    const int kind = word & 0xFF, sub = (word >> 8) & 0xFF, value = (word >> 16) & 0xFF;
    switch (kind) {
    case 0x78: Write(kGroupRowSavedTune, sub, value); return;
    case 0x00:
        // Sub 125 re-initialises one drum setup with the kind of the last reset. Of the two
        // resets, 126 keeps the saved tune and 127 doesn't.
        if (sub <= 6) Write(kGroupRowSystem, sub, value);
        else if (sub == 125 && value < setupCount && main)
            InitSetupBlock(setups[value], this, &main->voices, value, lastReset);
        else if (sub == 126 && value == 0) ResetGroup(0);
        else if (sub == 127 && value == 0) ResetGroup(64);
        return;
    default: return;  // 0x50: the drum setup parameter, kept by the setup memory
    }
}

void PartGroup::GrpSysMsg(int sub, int value) {
    switch (sub) {
    case 0:
    case 1:
    case 6: Write(kGroupRowUniversal, sub, value); return;
    case 4: Write(kGroupRowNumber, 4, value); return;
    case 145: ResetGroup(1); return;
    case 146: ResetGroup(0); return;
    case 147: ResetGroup(2); return;
    default: return;
    }
}

void PartGroup::SetNoteByte(int note, int value) {
    if (note >= 0 && note < 128) notes_[static_cast<size_t>(note)] = static_cast<uint8_t>(std::clamp(value, 0, 127));
}

SetupBlock* PartGroup::SetupForMode(int mode) const {
    if (mode < 2) return nullptr;
    if (mode == 130) return defaultBlock;
    // Group 0 has two setups, so mode 4 already falls to the default block; group 1 has none, so
    // mode 2 does.
    const int s = mode - 2;
    return s < setupCount ? setups[s] : defaultBlock;
}
