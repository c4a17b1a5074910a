// Voice data access over a prepared wave-table image: PVD_C reads the voice
// library (which voice a bank and program select, which elements and waves a
// note and velocity sound, where each block of an element lies), WD_C the wave
// directory, and VCE_LIB is the main object's set of libraries (one here).
// The image was validated by PrepareWaveTable; these objects still check every
// index a caller hands them. Render thread only; nothing allocates.
#pragma once

#include "sources_softsynth/KsynIF.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The condition a caller selects elements under: a 16-bit mask and a value.
struct TgCondition {
    uint16_t mask = 0;
    uint8_t value = 0;
    // Every element passes: the element group is chosen by the mask alone
    // (the note keys' selector), and no element sets a further condition.
    int Decide(int /*flags*/, int /*note*/, int /*velocity*/) const { return 0; }
};

struct SelectedElement {
    int slot;
    const uint8_t* element;
    const uint8_t* wave;  // the wave entry
    int velocity;         // after the slot's velocity offset
};

// Velocity offset table: i for 0-63, i - 128 for 64-127.
inline int VelocityOffset(int i) {
    i &= 0x7F;
    return i < 64 ? i : i - 128;
}

class PVD_C {
public:
    void BindImage(const uint8_t* library, size_t length);
    bool bound() const { return base_ != nullptr; }

    int Contains(const uint8_t* record) const;
    bool IsMapped(int bank, int program, int secondKey) const;
    const uint8_t* LookupMapped(int bank, int program, int secondKey) const;
    const uint8_t* Lookup(int voiceNumber, int secondKey) const;
    int VoiceFlags(const uint8_t* voice) const;
    const uint8_t* Element(int index) const;
    int SelectElements(const uint8_t* voice, int note, int velocity, const TgCondition& condition,
                       SelectedElement* result, int capacity) const;
    const uint8_t* Row1(int i) const;
    const uint8_t* Row2(int i) const;
    const uint8_t* Entry1(int i) const;
    const uint8_t* Entry2(int i) const;
    const uint8_t* BlockA(const uint8_t* element, const uint8_t* wave) const;
    const uint8_t* BlockB(const uint8_t* element, const uint8_t* wave) const;
    const uint8_t* BlockC(const uint8_t* element, const uint8_t* wave) const;
    const uint8_t* BlockD(const uint8_t* element, const uint8_t* wave) const;
    // The zone record a wave entry names: its key-range record and its
    // element sub-record (16 bytes each); none without a wave entry.
    const uint8_t* KeyRange(const uint8_t* wave) const;
    const uint8_t* ElementSub(const uint8_t* wave) const;
    const uint8_t* Wave(const uint8_t* element, int j) const;
    int Condition(int flags, int a, int b, int c) const;

    // The names the program change and setup memory use.
    const uint8_t* FindVce(int msb, int lsb, int program) const { return LookupMapped(msb, program, lsb); }
    bool VceExists(int msb, int lsb, int program) const;
    uint16_t VceKind(const uint8_t* voice) const;
    // 24 bytes of a drum voice's note 13-91, null otherwise.
    const uint8_t* DrumNoteData(int msb, int lsb, int program, int note) const;
    const uint8_t* DrumKeyRecord(const uint8_t* voice, int note) const;
    // Curve n (128 bytes), none for 0xFFFF or a library without curves.
    const uint8_t* Curve(int n) const { return Row1(n); }
    const uint8_t* VelocityCurve(const uint8_t* voice) const;
    const uint8_t* SubRecord(const uint8_t* voice) const;
    TgVoiceInfo VceInfo(int msb, int lsb, int program) const;

    // Entry index of (bank, program, second key), -1 when none; its name
    // (up to 16 characters, empty when the library keeps none).
    int EntryOf(int bank, int program, int secondKey) const;
    std::string Name(int entry) const;

    const uint8_t* base() const { return base_; }

private:
    uint32_t field(size_t at) const;
    uint16_t count(size_t at) const;
    const uint8_t* base_ = nullptr;
    size_t length_ = 0;
    TgCondition condition_;
};

struct FoundWave {
    const uint8_t* wave = nullptr;       // the wave record (node + 8)
    const uint8_t* companion = nullptr;  // the companion's wave record, or none
};

class WD_C {
public:
    void Init(int index, const uint8_t* library, size_t length);
    // 0 with the wave and its companion, -1 when no node matches.
    int FindWave(int list, int note, int velocity, FoundWave* result) const;
    const uint8_t* Node(int n) const;
    int lists() const;
    int nodes() const;

private:
    int index_ = 0;
    const uint8_t* base_ = nullptr;
    size_t length_ = 0;
};

// The ordered list of voice libraries: every question goes to each library
// in turn and takes the first answer; the library that holds a voice record is
// cached for the last record asked about. This system binds one library, the
// tone generator's wave-table image.
class VCE_LIB {
public:
    static constexpr int kMaxLibraries = 4;

    VCE_LIB() = default;
    VCE_LIB(const VCE_LIB&) = delete;
    VCE_LIB& operator=(const VCE_LIB&) = delete;

    // Binds the one library of this system (and its wave directory).
    void InitVceLib(const uint8_t* library, size_t length);
    int libraryCount() const { return count_; }

    const uint8_t* FindVce(int msb, int lsb, int program) const;
    // program 255 asks whether the bank exists.
    bool VceExists(int msb, int lsb, int program) const;
    const PVD_C* OwnerOfVce(const uint8_t* voice) const;
    uint16_t VceKind(const uint8_t* voice) const;
    const uint8_t* DrumNoteData(int msb, int lsb, int program, int note) const;
    TgVoiceInfo VceInfo(int msb, int lsb, int program) const;

    // The first library and its wave directory.
    PVD_C& pvd = libraries_[0];
    WD_C& wd = waves_[0];

private:
    PVD_C libraries_[kMaxLibraries];
    WD_C waves_[kMaxLibraries];
    int count_ = 0;
    mutable const uint8_t* cachedVoice_ = nullptr;
    mutable const PVD_C* cachedOwner_ = nullptr;
};
