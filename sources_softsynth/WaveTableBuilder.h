// Builds a wave-table image in our format from plain descriptions of waves,
// elements, voices and drum kits. The converter and the synthetic test table
// both use it, so the layout lives in one writer. Build-time / test code:
// it allocates freely and never runs on the render thread.
#pragma once

#include "sources_softsynth/WaveTableFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nwtbl {

struct WaveSpec {
    int width = 2;                 // bytes per sample: 1, 2, 3 or 4
    std::vector<int32_t> samples;  // in the width's signed range
    int data = -1;                 // or: 16-bit sample data added with addSampleData
    bool looped = false;
    uint32_t loopStart = 0;        // first sample of the loop
    uint32_t loopEnd = 0;          // one past its last sample
    uint8_t rootKey = 60;
    int8_t coarse = 0;             // semitones, -64..63
    int8_t fine = 0;               // steps of 25/32 cent, -64..63
    int8_t loopTune = 0;
    uint32_t rate = 44100;
    uint8_t pan = 64;
    bool fixedPitch = false;
    uint8_t velLow = 0, velHigh = 127, noteLow = 0, noteHigh = 127;
    int companion = -1;            // index of the partner wave (right channel), or -1
};

using BlockA = std::array<uint8_t, kBlockASize>;
using BlockB = std::array<uint8_t, kBlockBSize>;
using BlockC = std::array<uint8_t, kBlockCSize>;
using BlockD = std::array<uint8_t, kBlockDSize>;
using Zone = std::array<uint8_t, kZoneSize>;

// The four key-on sub-records (A LFO, B pitch envelope, C amplitude envelope,
// D filter) and the zone record (key-range record at kZoneKeyRange, element
// sub-record at kZoneSub) a wave entry names.
struct ElementBlocks {
    BlockA a {};
    BlockB b {};
    BlockC c {};
    BlockD d {};
    Zone zone {};
    uint8_t* keyRange() { return zone.data() + kZoneKeyRange; }
    uint8_t* sub() { return zone.data() + kZoneSub; }
};
// Blocks with every curve word set to none and a centred pan.
ElementBlocks DefaultBlocks();

struct WaveEntrySpec {
    int list = 0;  // wave directory list
    uint8_t velLow = 0, velHigh = 127, noteLow = 0, noteHigh = 127;
    uint8_t cond = 0, condHigh = 0, condValue = 0;
    ElementBlocks own = DefaultBlocks();  // used for the blocks whose bit is set
    bool ownZone = false;  // the zone record of `own` rather than the element's common one
};

struct ElementSpec {
    uint8_t level = 0;         // attenuation added to the channel's level (0 full level)
    uint8_t pan = 64;          // pan offset; with the key-range and wave pans at 64 the centre
    bool neverSounds = false;  // bit 15 of the condition word
    int8_t shift = 0;          // note shift, -64..63
    uint8_t blockBits = 0;
    uint8_t flags = 0;
    uint8_t keyOffRelease = 0;
    uint8_t channels = 1;
    ElementBlocks common = DefaultBlocks();
    std::vector<WaveEntrySpec> waves;
};

struct SlotSpec {
    int element = 0;
    uint8_t velOffset = 0;
    uint8_t velLow = 0, velHigh = 127, noteLow = 0, noteHigh = 127;
};

struct VoiceSpec {
    std::string name;  // up to 20 bytes are kept
    uint8_t type = 0;
    bool drum = false;
    uint8_t hold = 0;
    uint8_t level1 = 0, level2 = 0;  // attenuation; signed offset on insertion connections
    int8_t levelOffset = 0;
    uint8_t keyOff = 0;
    uint8_t velCurve = 255;
    uint16_t drumTable = kNone16;
    uint16_t subRecord = kNone16;
    std::vector<SlotSpec> slots;
};

using DrumTable = std::array<uint8_t, kDrumTableSize>;

class WaveTableBuilder {
public:
    int addWave(WaveSpec w);
    void setCompanion(int wave, int partner) { waves_.at(wave).companion = partner; }
    // 16-bit sample data several waves share; each distinct loop of it is
    // laid out once.
    int addSampleData(std::vector<int16_t> samples);
    // A wave directory list: the nodes are searched in this order.
    int addList(std::vector<int> waves);
    int addElement(ElementSpec e);
    int addVoice(VoiceSpec v);
    int addCurve(const std::array<uint8_t, kCurveSize>& c);
    int addVelocityCurve(const std::array<uint8_t, kCurveSize>& c);
    int addSubRecord(const std::array<uint8_t, kSubRecordSize>& s);
    int addDrumTable(const DrumTable& t);
    // (msb, lsb, program) selects voice v.
    void map(int msb, int lsb, int program, int voice);
    // Bank `msb` answers exactly as bank `from` (same voice numbers).
    void alias(int msb, int from);

    // A plain image (checksum set, not scrambled); empty with a reason on failure.
    std::vector<uint8_t> buildPlain(std::string* error) const;
    // The same, sealed: checksummed and scrambled, as the file is stored.
    std::vector<uint8_t> build(std::string* error) const;

    size_t voiceCount() const { return voices_.size(); }

private:
    std::vector<WaveSpec> waves_;
    std::vector<std::vector<int16_t>> data_;
    std::vector<std::vector<int>> lists_;
    std::vector<ElementSpec> elements_;
    std::vector<VoiceSpec> voices_;
    std::vector<std::array<uint8_t, kCurveSize>> curves_, velCurves_;
    std::vector<std::array<uint8_t, kSubRecordSize>> subRecords_;
    std::vector<DrumTable> drums_;
    struct Mapping {
        int msb, lsb, program, voice;
    };
    std::vector<Mapping> mappings_;
    std::vector<std::pair<int, int>> aliases_;
};

}  // namespace nwtbl
