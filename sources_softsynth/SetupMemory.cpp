#include "sources_softsynth/SetupMemory.h"

#include "sources_softsynth/parts/PartGroup.h"
#include "sources_softsynth/VoiceLibrary.h"

#include <cstring>

const DrumSetupRow DRUM_SETUP_PRM_TBL[kDrumPrmCount] = {
    {0x00, 0, 127, 7},  {0x01, 0, 127, 7},  {0x02, 0, 127, 0},  {0x03, 0, 127, -1},
    {0x04, 0, 127, 1},  {0x05, 0, 127, 3},  {0x06, 0, 127, 4},  {0x07, 0, 127, 5},
    {0x08, 0, 1, -1},   {0x09, 0, 1, -1},   {0x0A, 0, 1, -1},   {0x0B, 0, 127, 8},
    {0x0C, 0, 127, 9},  {0x0D, 0, 127, 15}, {0x0E, 0, 127, 16}, {0x0F, 0, 127, 16},
    {0x20, 0, 127, 21}, {0x21, 0, 127, 21}, {0x24, 4, 40, 21},  {0x25, 28, 58, 21},
    {0x40, 0, 103, -1}, {0x50, 0, 127, 8},  {0x60, 48, 80, -1}, {0x61, 48, 80, -1},
};

// Alternate group 0 (none: a group for every note would let each hit cut
// all the others) and velocity pitch bytes 22 and 23 at their centre (0
// would pitch every hit by its velocity).
const uint8_t kDrumFallbackPrm[kDrumPrmCount] = {64, 64, 64, 0,  64, 64, 64, 127, 0,  0,  1,  64,
                                                 64, 64, 64, 64, 64, 64, 12, 54, 64, 0,  64, 64};

int DrumSetupRowOfAddress(uint8_t address) {
    for (int r = 0; r < kDrumPrmCount; ++r)
        if (DRUM_SETUP_PRM_TBL[r].address == address) return r;
    return kDrumRowNone;
}

int DrumBankClass(int msb) {
    switch (msb) {
    case 127: return 0;
    case 126: return 1;
    case 120: return 2;
    case 118: return 3;
    default: return -1;
    }
}

void INT_SETUP::InitNote(SetupBlock* block, int index) {
    note = static_cast<uint8_t>(index + kDrumNoteFirst);
    owner = block;
    flags = 0;
    data = ownCopy ? prm : nullptr;
}

void INT_SETUP::copyIn(const uint8_t* bytes) {
    std::memcpy(prm, bytes ? bytes : kDrumFallbackPrm, kDrumPrmCount);
    copied[0] = copied[1] = 64;
}

bool INT_SETUP::SetNotePrm(int row, int value) {
    if (!ownCopy) return false;
    if (row & 0x80) {
        flags |= 0x80;
        row &= 0x7F;
    } else {
        flags &= 0x7F;
    }
    if (row < 0 || row >= kDrumPrmCount) return false;
    const DrumSetupRow& r = DRUM_SETUP_PRM_TBL[row];
    int v = value < r.minimum ? r.minimum : (value > r.maximum ? r.maximum : value);
    if (prm[row] == v) return false;
    prm[row] = static_cast<uint8_t>(v);
    return true;
}

int INT_SETUP::GetNotePrm(int row, const uint8_t* voiceData) {
    if (!ownCopy) data = voiceData;
    row &= 0x7F;
    if (row < 0 || row >= kDrumPrmCount || !data) return 0;
    return data[row];
}

static const uint8_t* drumData(VCE_LIB* lib, int msb, int lsb, int program, int note) {
    return lib ? lib->DrumNoteData(msb, lsb, program, note) : nullptr;
}

void InitSetupBlock(SetupBlock* block, PartGroup* group, VCE_LIB* library, int id, int resetKind) {
    block->setupId = static_cast<uint8_t>(id);
    block->resetMode = static_cast<uint8_t>(resetKind & 0xF);
    block->owner = group;
    block->library = library;
    block->currentMsb = 127;
    std::memset(block->classLsb, 0, sizeof block->classLsb);
    std::memset(block->classProgram, 0, sizeof block->classProgram);
    for (int i = 0; i < kDrumNoteCount; ++i) {
        INT_SETUP& rec = block->notes[i];
        rec.ownCopy = id != 255;
        rec.InitNote(block, i);
        if (rec.ownCopy) rec.copyIn(drumData(library, 127, 0, 0, i + kDrumNoteFirst));
    }
}

void ChangeSetupVoice(SetupBlock* block, PART_C* part, int msb, int lsb, int program) {
    if (block->setupId == 255) return;
    for (int i = 0; i < kDrumNoteCount; ++i)
        block->notes[i].copyIn(drumData(block->library, msb, lsb, program, i + kDrumNoteFirst));
    block->currentMsb = static_cast<uint8_t>(msb);
    int c = DrumBankClass(msb);
    if (c >= 0) {
        block->classLsb[c] = static_cast<uint8_t>(lsb);
        block->classProgram[c] = static_cast<uint8_t>(program);
    }
    if (!block->owner) return;
    for (PART_C* p : block->owner->parts) {
        if (p == part || p->GetPrm(17) != block->setupId + 2) continue;
        p->ProgramChange(msb, lsb, program);
    }
}

uint16_t GetSetupVoice(const SetupBlock* block, int msb) {
    if (block->setupId == 255) return 0xFFFF;
    int c = DrumBankClass(msb);
    if (c < 0) return 0;
    return static_cast<uint16_t>(block->classLsb[c] << 8 | block->classProgram[c]);
}

const uint8_t* GetNoteData(const SetupBlock* block, int note) {
    if (block->setupId == 255 || note < kDrumNoteFirst || note > kDrumNoteLast) return nullptr;
    return block->notes[note - kDrumNoteFirst].prm;
}

INT_SETUP* GetNoteRecord(SetupBlock* block, int note) {
    if (note < kDrumNoteFirst || note > kDrumNoteLast) return nullptr;
    return &block->notes[note - kDrumNoteFirst];
}

void SetSetupNotePrm(SetupBlock* block, int note, int row, int value) {
    INT_SETUP* rec = GetNoteRecord(block, note);
    if (!rec || (row & 0x7F) >= kDrumPrmCount) return;
    if (!rec->SetNotePrm(row, value)) return;
    int kind = DRUM_SETUP_PRM_TBL[row & 0x7F].notice;
    if (kind < 0 || !block->owner) return;
    for (PART_C* p : block->owner->parts)
        if (p->GetPrm(17) == block->setupId + 2) p->NotifyPart(kind, rec->note);
}
