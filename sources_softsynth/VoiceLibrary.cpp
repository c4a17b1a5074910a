/*
 * Reads voices, elements, waves and curves straight out of a voice library image, without
 * unpacking it. A bank and program lead through the bank map to a voice number, and that with a
 * second key leads to a voice record. The record's slots name elements, whose wave entries are
 * matched against note, velocity and condition. WD_C follows the separate chains of wave nodes,
 * and VCE_LIB asks its bound libraries in order. Returned pointers point into the image, which has
 * to stay in memory while they are in use.
 */
#include "sources_softsynth/VoiceLibrary.h"

#include "sources_softsynth/WaveTableFormat.h"

using namespace nwtbl;

// An image shorter than its header leaves the base null. Header fields and counts then read as 0
// and lookups find nothing.
void PVD_C::BindImage(const uint8_t* library, size_t length) {
    base_ = length >= kLibHeaderSize ? library : nullptr;
    length_ = base_ ? length : 0;
}

uint32_t PVD_C::field(size_t at) const { return base_ ? rd32(base_ + at) : 0; }
uint16_t PVD_C::count(size_t at) const { return base_ ? rd16(base_ + at) : 0; }

// Returns 0 for a record inside the image and -1 otherwise, so callers compare with 0 instead of
// testing for true.
int PVD_C::Contains(const uint8_t* record) const {
    if (!base_ || !record) return -1;
    return record >= base_ && record < base_ + length_ ? 0 : -1;
}

// The index holds 128 two-byte entry numbers per voice: voice 2 with key 5 is item 261, at byte
// 522. The entry number then picks a four-byte offset from the image start.
const uint8_t* PVD_C::Lookup(int voiceNumber, int secondKey) const {
    if (!base_ || voiceNumber < 0 || voiceNumber >= count(kLibVoiceNumbers) || secondKey < 0 || secondKey > 127)
        return nullptr;
    uint16_t e = rd16(base_ + field(kLibEntryIndex) + (voiceNumber * 128 + secondKey) * 2);
    if (e == kNone16 || e >= count(kLibEntries)) return nullptr;
    return base_ + rd32(base_ + field(kLibEntryOffsets) + 4u * e);
}

// A second key of 255 asks only whether the program has a voice number, without looking for a
// record.
bool PVD_C::IsMapped(int bank, int program, int secondKey) const {
    if (!base_ || bank < 0 || bank >= kBanks || program < 0 || program >= kPrograms) return false;
    uint8_t v = base_[field(kLibBankMap) + bank * kPrograms + program];
    if (v == kNoVoice) return false;
    return secondKey == 255 || Lookup(v, secondKey) != nullptr;
}

const uint8_t* PVD_C::LookupMapped(int bank, int program, int secondKey) const {
    if (!IsMapped(bank, program, 255)) return nullptr;
    return Lookup(base_[field(kLibBankMap) + bank * kPrograms + program], secondKey);
}

// Program 255 asks whether the bank holds a voice under at least one program.
bool PVD_C::VceExists(int msb, int lsb, int program) const {
    if (program != 255) return FindVce(msb, lsb, program) != nullptr;
    for (int p = 0; p < kPrograms; ++p)
        if (FindVce(msb, lsb, p)) return true;
    return false;
}

const uint8_t* PVD_C::Element(int index) const {
    if (!base_ || index < 0 || index >= count(kLibElements)) return nullptr;
    return base_ + rd32(base_ + field(kLibElementTable) + 4u * index);
}

// The top four bits of the block byte tell which blocks sit in the wave entries instead of being
// shared in the element. kSD indexed by those bits is the size of the shared blocks before the
// first entry; indexed by their complement it is what each entry carries, which sets the stride.
const uint8_t* PVD_C::Wave(const uint8_t* element, int j) const {
    if (!element || j < 0 || j >= element[kElmWaveCount]) return nullptr;
    uint8_t b = element[kElmBlockBits];
    return element + kElementHeader + kSD[b >> 4] + (kSD[(b >> 4) ^ 15] + kWaveEntrySize) * j;
}

// Bit 0 comes from the voice and the type fills the high byte. Bit 1 is added as soon as one wave
// of one element has bit 0 of its condition set.
int PVD_C::VoiceFlags(const uint8_t* voice) const {
    if (!voice) return 0;
    int flags = (voice[kVceFlags] & 1) | voice[kVceType] << 8;
    for (int s = 0; s < voice[kVceElementCount]; ++s) {
        const uint8_t* e = Element(rd16(voice + kVoiceHeader + s * kSlotSize + kSlotElement));
        if (!e) continue;
        for (int j = 0; j < e[kElmWaveCount]; ++j)
            if (Wave(e, j)[kWeCond] & 1) return flags | 2;
    }
    return flags;
}

// Zero means the element may sound, as SelectElements uses it. Bit 15 rules it out before the
// shared condition object is asked.
int PVD_C::Condition(int flags, int a, int b, int) const {
    if (flags & 0x8000) return -1;
    return condition_.Decide(flags, a, b);
}

// Adds at most one wave per slot and stops when the result array is full. Note and velocity limits
// are inclusive, and the return value is the number of results filled.
int PVD_C::SelectElements(const uint8_t* voice, int note, int velocity, const TgCondition& c,
                          SelectedElement* result, int capacity) const {
    if (!voice || !result) return 0;
    int n = 0;
    for (int s = 0; s < voice[kVceElementCount] && n < capacity; ++s) {
        const uint8_t* slot = voice + kVoiceHeader + s * kSlotSize;
        if (note > slot[kSlotNoteHigh] || note < slot[kSlotNoteLow]) continue;
        // The slot's offset is applied before its limits are tested, and the shifted velocity also
        // selects the wave and goes into the result. Clamping keeps it in the MIDI range: 120 with
        // an offset of 20 becomes 127.
        int v = velocity + VelocityOffset(slot[kSlotVelOffset]);
        v = v < 0 ? 0 : (v > 127 ? 127 : v);
        if (v > slot[kSlotVelHigh] || v < slot[kSlotVelLow]) continue;
        const uint8_t* e = Element(rd16(slot + kSlotElement));
        if (!e) continue;
        for (int j = 0; j < e[kElmWaveCount]; ++j) {
            const uint8_t* w = Wave(e, j);
            if (note > w[kWeNoteHigh] || note < w[kWeNoteLow] || v > w[kWeVelHigh] || v < w[kWeVelLow]) continue;
            uint16_t g = static_cast<uint16_t>(w[kWeCond] | w[kWeCondHigh] << 8);
            // A wave passes if neither side has a condition, or if the masks share a bit and the
            // wave's value is 0 or equal to the request's. With mask 1 and value 3, a wave with
            // mask 1 passes on value 0 or 3; a wave with mask 0 does not.
            bool pass = (c.mask == 0 && g == 0) ||
                        ((c.mask & g) != 0 && (w[kWeCondValue] == 0 || w[kWeCondValue] == c.value));
            if (!pass || Condition(rd16(e + kElmCondition), note, v, 0) != 0) continue;
            result[n++] = {s, e, w, v};
            // The first match wins, so the order of the waves in the element is their priority.
            break;
        }
    }
    return n;
}

// Curves have a fixed size and are found by multiplication, while Entry1 and Entry2 go through a
// table of offsets. A zero table offset in the header means the table is absent.
const uint8_t* PVD_C::Row1(int i) const {
    if (!base_ || i < 0 || i >= count(kLibCurves) || !field(kLibRows1)) return nullptr;
    return base_ + field(kLibRows1) + kCurveSize * i;
}

const uint8_t* PVD_C::Row2(int i) const {
    if (!base_ || i < 0 || i >= count(kLibVelCurves) || !field(kLibRows2)) return nullptr;
    return base_ + field(kLibRows2) + kCurveSize * i;
}

const uint8_t* PVD_C::Entry1(int i) const {
    if (!base_ || i < 0 || i >= count(kLibSubRecords) || !field(kLibEntries1)) return nullptr;
    return base_ + rd32(base_ + field(kLibEntries1) + 4u * i);
}

const uint8_t* PVD_C::Entry2(int i) const {
    if (!base_ || i == kNone16 || i < 0 || i >= count(kLibDrumTables) || !field(kLibEntries2)) return nullptr;
    return base_ + rd32(base_ + field(kLibEntries2) + 4u * i);
}

// Blocks A to D lie in that order, either behind the element header or behind the wave entry,
// depending on their bit. A block kept in the wave entry needs w, and gives null without it.
const uint8_t* PVD_C::BlockA(const uint8_t* e, const uint8_t* w) const {
    if (!e) return nullptr;
    uint8_t b = e[kElmBlockBits];
    if (b & kBitA) return w ? w + kWaveEntrySize : nullptr;
    return e + kElementHeader;
}

// Block A comes first only where it is stored in the same place, so the offset is its size there
// or nothing. The complemented bit gives the size on the wave side.
const uint8_t* PVD_C::BlockB(const uint8_t* e, const uint8_t* w) const {
    if (!e) return nullptr;
    uint8_t b = e[kElmBlockBits];
    if (b & kBitB) return w ? w + kWaveEntrySize + kSA[(b >> 7) ^ 1] : nullptr;
    return e + kElementHeader + kSA[b >> 7];
}

const uint8_t* PVD_C::BlockC(const uint8_t* e, const uint8_t* w) const {
    if (!e) return nullptr;
    uint8_t b = e[kElmBlockBits];
    if (b & kBitC) return w ? w + kWaveEntrySize + kSB[(b >> 6) ^ 3] : nullptr;
    return e + kElementHeader + kSB[b >> 6];
}

// The offset sums up whichever of A, B and C share this block's place, so a change to the block
// order affects the size tables, these four methods and Wave together.
const uint8_t* PVD_C::BlockD(const uint8_t* e, const uint8_t* w) const {
    if (!e) return nullptr;
    uint8_t b = e[kElmBlockBits];
    if (b & kBitD) return w ? w + kWaveEntrySize + kSC[(b >> 5) ^ 7] : nullptr;
    return e + kElementHeader + kSC[b >> 5];
}

const uint8_t* PVD_C::KeyRange(const uint8_t* w) const {
    if (!w || !base_) return nullptr;
    const uint16_t z = rd16(w + kWeZone);
    if (z >= count(kLibZones) || !field(kLibZoneTable)) return nullptr;
    return base_ + field(kLibZoneTable) + size_t(z) * kZoneSize + kZoneKeyRange;
}

// Steps back from the key range to the start of the zone, which reuses the checks made by
// KeyRange.
const uint8_t* PVD_C::ElementSub(const uint8_t* w) const {
    const uint8_t* z = KeyRange(w);
    return z ? z - kZoneKeyRange + kZoneSub : nullptr;
}

// Gives the same bits as VoiceFlags except the wave condition bit, and 0 for a voice that lies
// outside this image.
uint16_t PVD_C::VceKind(const uint8_t* voice) const {
    if (!voice || Contains(voice) != 0) return 0;
    return static_cast<uint16_t>((voice[kVceFlags] & 1) | voice[kVceType] << 8);
}

// Only voices with flag bit 0 have a drum table. It covers notes 13 to 91 with 24 bytes each, so
// note 36 starts at byte 552.
const uint8_t* PVD_C::DrumKeyRecord(const uint8_t* voice, int note) const {
    if (!voice || !(voice[kVceFlags] & 1) || note < 13 || note > 91) return nullptr;
    const uint8_t* table = Entry2(rd16(voice + kVceDrumTable));
    return table ? table + (note - 13) * 24 : nullptr;
}

const uint8_t* PVD_C::DrumNoteData(int msb, int lsb, int program, int note) const {
    return DrumKeyRecord(FindVce(msb, lsb, program), note);
}

// Curve number 255 means the voice has no velocity curve.
const uint8_t* PVD_C::VelocityCurve(const uint8_t* voice) const {
    return voice && voice[kVceVelCurve] != 255 ? Row2(voice[kVceVelCurve]) : nullptr;
}

const uint8_t* PVD_C::SubRecord(const uint8_t* voice) const {
    if (!voice) return nullptr;
    uint16_t s = rd16(voice + kVceSubRecord);
    return s == kNone16 ? nullptr : Entry1(s);
}

// Turns the voice type into a kind number, with 0 for a voice that is not found. Only type 5 fills
// the second value, and without a sub-record it also gives 0.
TgVoiceInfo PVD_C::VceInfo(int msb, int lsb, int program) const {
    const uint8_t* v = FindVce(msb, lsb, program);
    if (!v) return {0, 0};
    bool flag = v[kVceFlags] & 1;
    switch (v[kVceType]) {
    case 1: return {3, 0};
    case 2: return {4, 0};
    case 4: return {flag ? 6u : 5u, 0};
    case 5: {
        const uint8_t* s = SubRecord(v);
        if (!s) return {0, 0};
        // The low four bits of the first byte go to the top of the word and the flags below them.
        // With first byte 2, byte 20 set, byte 26 = 9 and the others zero, the result is 0x2800 +
        // 0x105 = 0x2905.
        uint16_t info = static_cast<uint16_t>((s[0] & 0xF) << 12);
        if (s[20]) info |= 0x800;
        if (s[22]) info |= 0x400;
        if (s[24]) info |= 0x200;
        uint8_t b26 = s[26];
        if (b26 == 1) info = static_cast<uint16_t>(info + 0x101);
        else if (b26 >= 7 && b26 <= 11) info = static_cast<uint16_t>(info + 0x103 + (b26 - 7));
        else if (b26 != 0) info = static_cast<uint16_t>(info + 0x102);
        if (s[30]) info = static_cast<uint16_t>(info + 0x108);
        return {7, info};
    }
    case 6: return {8, 0};
    case 7:
    case 8: return {9, 0};  // our format carries no kit record, so no kit bits
    default: return {flag ? 2u : 1u, 0};
    }
}

void WD_C::Init(int index, const uint8_t* library, size_t length) {
    index_ = index;
    base_ = length >= kLibHeaderSize ? library : nullptr;
    length_ = base_ ? length : 0;
}

int WD_C::lists() const { return base_ ? rd16(base_ + kLibWaveLists) : 0; }
int WD_C::nodes() const { return base_ ? rd16(base_ + kLibWaveNodes) : 0; }

const uint8_t* WD_C::Node(int n) const {
    if (!base_ || n < 0 || n >= nodes()) return nullptr;
    // The directory starts with two offsets, first the list heads and then the table of node
    // offsets.
    uint32_t dir = rd32(base_ + kLibWaveDirectory);
    return base_ + rd32(base_ + rd32(base_ + dir + 4) + 4u * n);
}

// Returns 0 with the first wave in the chain whose note and velocity ranges fit, or -1 with the
// result untouched.
int WD_C::FindWave(int list, int note, int velocity, FoundWave* result) const {
    if (!base_ || list < 0 || list >= lists() || !result) return -1;
    uint32_t dir = rd32(base_ + kLibWaveDirectory);
    uint16_t n = rd16(base_ + rd32(base_ + dir) + 4u * list);
    // A validated chain ends within the node count; the bound keeps it so.
    for (int steps = 0; n != kNone16 && steps <= nodes(); ++steps) {
        const uint8_t* node = Node(n);
        if (!node) return -1;
        const uint8_t* w = node + kNodeHeader;
        if (note <= w[kWrNoteHigh] && note >= w[kWrNoteLow] && velocity <= w[kWrVelHigh] &&
            velocity >= w[kWrVelLow]) {
            result->wave = w;
            // A node begins with the number of the next node, then that of its companion. A
            // companion number out of range gives null.
            const uint8_t* c = Node(rd16(node + 2));
            result->companion = c ? c + kNodeHeader : nullptr;
            return 0;
        }
        n = rd16(node);
    }
    return -1;
}

void VCE_LIB::InitVceLib(const uint8_t* library, size_t length) {
    libraries_[0].BindImage(library, length);
    waves_[0].Init(0, library, length);
    count_ = 1;
    // The cache must go when a library is bound, as an address in the new image could equal the
    // one remembered from the old.
    cachedVoice_ = nullptr;
    cachedOwner_ = nullptr;
}

const uint8_t* VCE_LIB::FindVce(int msb, int lsb, int program) const {
    for (int i = 0; i < count_; ++i)
        if (const uint8_t* v = libraries_[i].FindVce(msb, lsb, program)) return v;
    return nullptr;
}

bool VCE_LIB::VceExists(int msb, int lsb, int program) const {
    for (int i = 0; i < count_; ++i)
        if (libraries_[i].VceExists(msb, lsb, program)) return true;
    return false;
}

// Remembers the last voice asked for together with its owner, including a null owner, so repeated
// questions about one voice skip the search.
const PVD_C* VCE_LIB::OwnerOfVce(const uint8_t* voice) const {
    if (!voice) return nullptr;
    if (voice == cachedVoice_) return cachedOwner_;
    const PVD_C* owner = nullptr;
    for (int i = 0; i < count_ && !owner; ++i)
        if (libraries_[i].Contains(voice) == 0) owner = &libraries_[i];
    cachedVoice_ = voice;
    cachedOwner_ = owner;
    return owner;
}

uint16_t VCE_LIB::VceKind(const uint8_t* voice) const {
    const PVD_C* owner = OwnerOfVce(voice);
    return owner ? owner->VceKind(voice) : 0;
}

// Goes on to the next library when one has the voice but no data for the note, whereas VceInfo
// stops at the first library that has the voice.
const uint8_t* VCE_LIB::DrumNoteData(int msb, int lsb, int program, int note) const {
    for (int i = 0; i < count_; ++i)
        if (const uint8_t* d = libraries_[i].DrumNoteData(msb, lsb, program, note)) return d;
    return nullptr;
}

TgVoiceInfo VCE_LIB::VceInfo(int msb, int lsb, int program) const {
    for (int i = 0; i < count_; ++i)
        if (libraries_[i].FindVce(msb, lsb, program)) return libraries_[i].VceInfo(msb, lsb, program);
    return TgVoiceInfo {0, 0};
}

// Takes the same path as LookupMapped but returns the entry number, which Name accepts, or -1 if
// there is none.
int PVD_C::EntryOf(int bank, int program, int secondKey) const {
    if (!IsMapped(bank, program, 255) || secondKey < 0 || secondKey > 127) return -1;
    int v = base_[field(kLibBankMap) + bank * kPrograms + program];
    uint16_t e = rd16(base_ + field(kLibEntryIndex) + (v * 128 + secondKey) * 2);
    return e == kNone16 || e >= count(kLibEntries) ? -1 : e;
}

// A name may fill its whole field without a closing zero, so the length is bounded by the field
// size.
std::string PVD_C::Name(int entry) const {
    if (!base_ || entry < 0 || entry >= count(kLibEntries) || !field(kLibNames)) return {};
    const char* p = reinterpret_cast<const char*>(base_ + field(kLibNames) + kNameSize * entry);
    size_t n = 0;
    while (n < kNameSize && p[n]) ++n;
    return std::string(p, n);
}
