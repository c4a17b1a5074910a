// Our wave-table image format ("NWTB"), the layout PrepareWaveTable checks and
// the voice data objects read. WAVETABLE.md in this folder describes it in full;
// the constants here are the single source of every offset. All numbers are
// little-endian; offsets inside the voice library count from its first byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nwtbl {

// Container header, 32 bytes at the start of the file.
inline constexpr char kMagic[4] = {'N', 'W', 'T', 'B'};
inline constexpr uint16_t kVersion = 2;
inline constexpr size_t kHeaderSize = 32;
// HeaderField
inline constexpr size_t kHdrMagic = 0;  // "NWTB"
inline constexpr size_t kHdrVersion = 4;  // u16
inline constexpr size_t kHdrHeaderSize = 6;  // u16, 32
inline constexpr size_t kHdrLibOffset = 8;  // u32, 32
inline constexpr size_t kHdrLibLength = 12;  // u32
inline constexpr size_t kHdrWaveOffset = 16;  // u32, library end rounded up to 16
inline constexpr size_t kHdrWaveLength = 20;  // u32, runs to the end of the file
inline constexpr size_t kHdrChecksum = 24;  // u32, CRC-32 of the unscrambled bytes 32..end
inline constexpr size_t kHdrFlags = 28;  // u32, bit 0: bytes 32..end are scrambled
inline constexpr uint32_t kFlagScrambled = 1;

// Voice library header, 80 bytes.
inline constexpr char kLibMagic[4] = {'N', 'W', 'V', 'L'};
inline constexpr size_t kLibHeaderSize = 80;
// LibField
inline constexpr size_t kLibMagicAt = 0;
inline constexpr size_t kLibLength = 4;  // u32
inline constexpr size_t kLibVoiceNumbers = 8;  // u16: rows of the voice-entry index table
inline constexpr size_t kLibEntries = 10;  // u16: voice-entry offset table length
inline constexpr size_t kLibElements = 12;  // u16: element offset table length
inline constexpr size_t kLibWaveLists = 14;  // u16: wave directory list heads
inline constexpr size_t kLibWaveNodes = 16;  // u16: wave directory nodes
inline constexpr size_t kLibCurves = 18;  // u16: rows of optional table 1
inline constexpr size_t kLibVelCurves = 20;  // u16: rows of optional table 2
inline constexpr size_t kLibSubRecords = 22;  // u16: entries of optional offset table 1
inline constexpr size_t kLibDrumTables = 24;  // u16: entries of optional offset table 2
inline constexpr size_t kLibZones = 26;  // u16: zone records
inline constexpr size_t kLibElementTable = 28;  // u32: element offset table (u32 each)
inline constexpr size_t kLibWaveDirectory = 32;  // u32: wave directory header
inline constexpr size_t kLibBankMap = 40;  // u32: 128 banks x 128 programs, voice number or 255
inline constexpr size_t kLibEntryIndex = 44;  // u32: voice numbers x 128 second keys, u16 entry or 0xFFFF
inline constexpr size_t kLibEntryOffsets = 48;  // u32: u32 offset of each voice record
inline constexpr size_t kLibRows1 = 52;  // u32: optional table 1, curve rows of 128 bytes (0 absent)
inline constexpr size_t kLibRows2 = 56;  // u32: optional table 2, velocity curve rows of 128 bytes (0 absent)
inline constexpr size_t kLibEntries1 = 60;  // u32: optional offset table 1, sub-records (0 absent)
inline constexpr size_t kLibEntries2 = 64;  // u32: optional offset table 2, drum tables (0 absent)
inline constexpr size_t kLibNames = 68;  // u32: 20-byte voice names, one per voice entry (0 absent)
inline constexpr size_t kLibZoneTable = 72;  // u32: zone records, kZoneSize bytes each
inline constexpr size_t kNameSize = 20;

inline constexpr int kBanks = 128;
inline constexpr int kPrograms = 128;
inline constexpr uint8_t kNoVoice = 255;
inline constexpr uint16_t kNone16 = 0xFFFF;

// Voice record: 16 bytes, then 12-byte element slots.
inline constexpr size_t kVoiceHeader = 16;
inline constexpr size_t kSlotSize = 12;
// VoiceField
inline constexpr size_t kVceType = 0;
inline constexpr size_t kVceFlags = 1;
inline constexpr size_t kVceHold = 2;
inline constexpr size_t kVceLevel1 = 3;
inline constexpr size_t kVceLevel2 = 4;
inline constexpr size_t kVceLevelOffset = 5;
inline constexpr size_t kVceKeyOff = 6;
inline constexpr size_t kVceVelCurve = 7;
inline constexpr size_t kVceDrumTable = 8; //u16
inline constexpr size_t kVceSubRecord = 10; //u16
inline constexpr size_t kVceElementCount = 15;
// SlotField
inline constexpr size_t kSlotVelOffset = 2;
inline constexpr size_t kSlotVelHigh = 6;
inline constexpr size_t kSlotVelLow = 7;
inline constexpr size_t kSlotNoteHigh = 8;
inline constexpr size_t kSlotNoteLow = 9;
inline constexpr size_t kSlotElement = 10; //u16, word 5
inline constexpr int kMaxElementsPerVoice = 32;

// Element record: 12-byte header, common blocks, wave entries.
inline constexpr size_t kElementHeader = 12;
// ElementField
inline constexpr size_t kElmCondition = 0; //u16, bit 15: never sounds
inline constexpr size_t kElmLevel = 0;  // attenuation added to the channel's level sum
inline constexpr size_t kElmPan = 1;    // bits 0-6: pan offset, 64 centre (bit 7 is bit 15 above)
inline constexpr size_t kElmShift = 2;  // note shift, signed 7-bit
inline constexpr size_t kElmWaveCount = 4;
inline constexpr size_t kElmBlockBits = 5;
inline constexpr size_t kElmFlags = 6;
inline constexpr size_t kElmKeyOffRelease = 9;
inline constexpr size_t kElmChannels = 11; //1 one channel, 2 a pair
inline constexpr uint8_t kBitA = 0x80, kBitB = 0x40, kBitC = 0x20, kBitD = 0x10;
inline constexpr size_t kBlockASize = 16, kBlockBSize = 28, kBlockCSize = 36, kBlockDSize = 84;
inline constexpr size_t kWaveEntrySize = 16;
// WaveEntryField
inline constexpr size_t kWeList = 0; //u16
inline constexpr size_t kWeVelHigh = 2;
inline constexpr size_t kWeVelLow = 3;
inline constexpr size_t kWeNoteHigh = 4;
inline constexpr size_t kWeNoteLow = 5;
inline constexpr size_t kWeCond = 6;
inline constexpr size_t kWeZone = 8; //u16: the zone record (key-range record and element sub-record)
inline constexpr size_t kWeCondValue = 14;
inline constexpr size_t kWeCondHigh = 15;
inline constexpr int kMaxWavesPerElement = 128;

// Zone record, named by a wave entry: the key-range record (bytes 0-15) and
// the element sub-record (16-31).
inline constexpr size_t kZoneSize = 32;
inline constexpr size_t kZoneKeyRange = 0;
inline constexpr size_t kZoneSub = 16;
// KeyRangeField
inline constexpr size_t kKrPan = 1;
inline constexpr size_t kKrControl = 6;
inline constexpr size_t kKrCentre = 7;  // signed centre key
inline constexpr size_t kKrFollow = 8;  // bits 0-2: 0 the note, 1-4 50/20/10/5 percent, 5 the centre; bit 3: byte 9's
inline constexpr size_t kKrFollowShare = 9;  // with follow bit 3 (bits 0-2 then 0): percent 0-200 of the distance
inline constexpr uint8_t kFollowByShare = 0x08;
inline constexpr int kMaxFollowShare = 200;
inline constexpr size_t kKrDelay = 10; //u16, 11 bits: key-on delay, 1/100 s
// ElementSubField
inline constexpr size_t kSubExclusive = 1;
inline constexpr size_t kSubFlags = 6;
inline constexpr size_t kSubPanCurve = 8; //u16
inline constexpr size_t kSubPanDepth = 10;
inline constexpr size_t kSubPitchCurve = 12; //u16
inline constexpr size_t kSubPitchDepth = 14;
inline constexpr size_t kSubFine = 15;

// Block A (the LFO data).
// BlockAField
inline constexpr size_t kLfoControl = 0;  // bits 0-3 waveform, bit 6 key sync
inline constexpr size_t kLfoSpeed = 1;    // index of the LFO speed table (2-93 used)
inline constexpr size_t kLfoPhase = 2;    // start phase
inline constexpr size_t kLfoAmp = 3;      // voice amplitude depth (level steps, at most 128)
inline constexpr size_t kLfoPitch = 4; //s16, voice pitch depth in cents
inline constexpr size_t kLfoFilter = 6; //u16, voice filter depth in cents
inline constexpr size_t kLfoFlags = 8;    // bit 2 pitch, 1 amplitude, 0 filter: use the extra depth
inline constexpr size_t kLfoPolarity = 9; // bits 7, 6, 5: pitch, amplitude, filter inverted
inline constexpr size_t kLfoDelay = 10; //u16, 11 bits, 1/100 s
inline constexpr size_t kLfoFade = 12; //u16, 11 bits, 1/100 s
inline constexpr size_t kLfoSwitches = 14; //u16, bits 15, 14, 13: pitch, amplitude, filter follow the delay
// Block B (the pitch-envelope data).
// BlockBField
inline constexpr size_t kPegCentre = 0;  // centre key of the time scaling
inline constexpr size_t kPegDepth = 1;   // 64 full depth
inline constexpr size_t kPegDelay = 2; //u16, 11 bits, 1/100 s
inline constexpr size_t kPegRate1 = 4;  // attack
inline constexpr size_t kPegRate2 = 5;  // decay
inline constexpr size_t kPegRate3 = 6;  // sustain
inline constexpr size_t kPegRelease = 7;
inline constexpr size_t kPegLevel0 = 8; //s16 x5: initial, attack, decay, sustain, release (cents)
inline constexpr size_t kPegLevel1 = 10;
inline constexpr size_t kPegLevel2 = 12;
inline constexpr size_t kPegLevel3 = 14;
inline constexpr size_t kPegReleaseLevel = 16;
inline constexpr size_t kPegVelCurve = 18; //u16
inline constexpr size_t kPegVelDepth = 20;  // low nibble
inline constexpr size_t kPegKeyScale = 21;  // low 6 bits
inline constexpr size_t kPegVelScale = 22;  // low 6 bits
inline constexpr size_t kPegCoarse = 23;  // 7 bits
inline constexpr size_t kPegFine = 24;    // 7 bits
// Block C (the amplitude-envelope data).
// BlockCField
inline constexpr size_t kAegRate1 = 0;  // attack
inline constexpr size_t kAegRate2 = 1;  // first decay
inline constexpr size_t kAegRate3 = 2;  // second decay
inline constexpr size_t kAegRate4 = 3;  // third decay (0 none)
inline constexpr size_t kAegRelease = 4;
inline constexpr size_t kAegReleaseDamper = 5;  // release with the damper fully down
inline constexpr size_t kAegLevel0 = 6;  // initial
inline constexpr size_t kAegLevel1 = 7;  // attack
inline constexpr size_t kAegLevel2 = 8;  // first decay
inline constexpr size_t kAegLevel3 = 9;  // second decay
inline constexpr size_t kAegRateKeyCurve = 10; //u16
inline constexpr size_t kAegCurveKey = 12; //u16, key level curve
inline constexpr size_t kAegAttackVelCurve = 14; //u16
inline constexpr size_t kAegCurveVel = 16; //u16, velocity level curve
inline constexpr size_t kAegDecayVelCurve = 18; //u16
inline constexpr size_t kAegRateVelCurve = 20; //u16
inline constexpr size_t kAegRateDepths = 22;  // high nibble rate key, low nibble rate velocity
inline constexpr size_t kAegVelDepths = 23;   // low nibble attack velocity, high nibble first-decay velocity
inline constexpr size_t kAegCurveSoftKey = 24; //u16
inline constexpr size_t kAegCurveSoftVel = 26; //u16
inline constexpr size_t kAegCurveTime = 28; //u16
inline constexpr size_t kAegKeyDepth = 30;    // high nibble
inline constexpr size_t kAegVelDepth = 31;    // high nibble velocity, low nibble soft velocity
inline constexpr size_t kAegSoftKeyDepth = 33;  // high nibble
inline constexpr size_t kAegTimeDepth = 34;   // high nibble
inline constexpr size_t kBlockCCurves[] = {kAegRateKeyCurve, kAegCurveKey, kAegAttackVelCurve, kAegCurveVel,
                                           kAegDecayVelCurve, kAegRateVelCurve, kAegCurveSoftKey,
                                           kAegCurveSoftVel, kAegCurveTime};
// Block D (filter data): the filter envelope from byte 1, the filter switch at
// 37, the velocity curve at word 38, filter element 0 from 44 and 1 from 64.
// BlockDField
inline constexpr size_t kFegDepth = 1;
inline constexpr size_t kFegTime = 2; //u16
inline constexpr size_t kFegRate1 = 4;
inline constexpr size_t kFegRate2 = 5;
inline constexpr size_t kFegRate3 = 6;
inline constexpr size_t kFegRelease = 7;
inline constexpr size_t kFegReleaseHold = 8;
inline constexpr size_t kFegLevel1 = 10; //u16 x4
inline constexpr size_t kFegReleaseLevel = 18;
inline constexpr size_t kFegReleaseLevelHold = 20;
inline constexpr size_t kFegCurves = 22; //u16 x5
inline constexpr size_t kFegDepthNibbles = 32;
inline constexpr size_t kDcfSwitch = 37;
inline constexpr size_t kDcfVelCurve = 38; //u16
inline constexpr size_t kDcfVelDepth = 43;
inline constexpr size_t kDcf0 = 44;
inline constexpr size_t kDcf1 = 64;
// Inside a filter element (add kDcf0 or kDcf1).
// DcfField
inline constexpr size_t kDcfType = 0;
inline constexpr size_t kDcfResonance = 1;
inline constexpr size_t kDcfCutoff = 2; //u16
inline constexpr size_t kDcfLevel = 4;
inline constexpr size_t kDcfSlope = 5;
inline constexpr size_t kDcfExtra = 6;
inline constexpr size_t kDcfCurve1 = 10;
inline constexpr size_t kDcfCurve2 = 12;
inline constexpr size_t kDcfCurve3 = 14;
inline constexpr size_t kDcfResCurve = 16;
inline constexpr size_t kDcfDepth12 = 18;
inline constexpr size_t kDcfDepth3 = 19;
inline constexpr size_t kBlockDCurves[] = {kFegCurves, kFegCurves + 2, kFegCurves + 4, kFegCurves + 6,
                                           kFegCurves + 8, kDcfVelCurve, kDcf0 + kDcfCurve1, kDcf0 + kDcfCurve2,
                                           kDcf0 + kDcfCurve3, kDcf0 + kDcfResCurve, kDcf1 + kDcfCurve1,
                                           kDcf1 + kDcfCurve2, kDcf1 + kDcfCurve3, kDcf1 + kDcfResCurve};
// Rate bytes the renderer indexes its 128-entry tables with: the pitch
// envelope rates of block B, the amplitude envelope rates of block C, the
// filter envelope rates of block D.
inline constexpr size_t kBlockBRates[] = {kPegRate1, kPegRate2, kPegRate3, kPegRelease};
inline constexpr size_t kBlockCRates[] = {kAegRate1, kAegRate2, kAegRate3, kAegRate4, kAegRelease, kAegReleaseDamper};
inline constexpr size_t kBlockDRates[] = {4, 5, 6, 7, 8};
inline bool RatesOk(const uint8_t* block, const size_t* at, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (block[at[i]] >= 128) return false;
    return true;
}

// Wave directory header (at kLibWaveDirectory): list-head table offset,
// node offset table offset. A list head is two u16: first node, 0.
inline constexpr size_t kWaveDirHeader = 8;
// A node: next u16, companion u16, 4 reserved, then the 64-byte wave record.
inline constexpr size_t kNodeHeader = 8;
inline constexpr size_t kWaveRecordSize = 64;
inline constexpr size_t kNodeSize = kNodeHeader + kWaveRecordSize;
// WaveRecordField
inline constexpr size_t kWrVelHigh = 0x00;
inline constexpr size_t kWrVelLow = 0x01;
inline constexpr size_t kWrNoteHigh = 0x02;
inline constexpr size_t kWrNoteLow = 0x03;
inline constexpr size_t kWrFormat = 0x04;
inline constexpr size_t kWrPan = 0x05;
inline constexpr size_t kWrLoopTune = 0x06;
inline constexpr size_t kWrFlags = 0x07; //bit 0 fixed pitch
inline constexpr size_t kWrRate = 0x08; //u32
inline constexpr size_t kWrCoarse = 0x0C;
inline constexpr size_t kWrFine = 0x0D;
inline constexpr size_t kWrRootKey = 0x0F;
inline constexpr size_t kWrStart = 0x14;
inline constexpr size_t kWrLoop = 0x18;
inline constexpr size_t kWrEnd = 0x1C;
inline constexpr size_t kWrBank = 0x25;
inline constexpr size_t kWrSubField = 0x26;
inline constexpr size_t kWrMode = 0x27; //0 loop, 1 one-shot
inline constexpr size_t kWrSamples = 0x28; //u32
inline constexpr size_t kWrAddress0 = 0x34;
inline constexpr size_t kWrAddress1 = 0x3C;
inline constexpr uint32_t kMaxLoopField = 0xFFFFFF;

// Format codes we write, one per sample width; the address words count
// 16-bit units from the wave data start, so that 2 x (address + packing term)
// is the byte offset of the loop point.
inline constexpr uint8_t kFormat8 = 1, kFormat16 = 2, kFormat24 = 3, kFormat32 = 4;
inline int FormatWidth(uint8_t code) {
    switch (code) {
    case kFormat8: return 1;
    case kFormat16: return 2;
    case kFormat24: return 3;
    case kFormat32: return 4;
    default: return 0;
    }
}

inline constexpr size_t kDrumTableSize = 79 * 24;
inline constexpr size_t kSubRecordSize = 32;
// The piano parameter record (a sub-record of a voice of type 2). Every
// table is a curve row of optional table 1, named by its u16 (0xFFFF none,
// which reads as all 0).
inline constexpr size_t kPnoSustainTable = 0;   // damper level by sustain value
inline constexpr size_t kPnoAgeTable = 2;       // damper level by the note's age index
inline constexpr size_t kPnoResInterval1 = 4;   // resonance note offset by interval + 64 (signed)
inline constexpr size_t kPnoResInterval2 = 6;   // resonance level by interval + 64
inline constexpr size_t kPnoResVelocity = 8;    // resonance level less, by velocity
inline constexpr size_t kPnoResNote = 10;       // resonance level less, by note
inline constexpr size_t kPnoKeyOffAge = 12;     // key-off noise attenuation by age index
inline constexpr size_t kPnoKeyOffDamper = 14;  // key-off noise attenuation by damper state
inline constexpr size_t kPnoPriorityVel = 16;   // priority depth by velocity (signed)
inline constexpr size_t kPnoPriorityKey = 18;   // priority depth by key (signed)
inline constexpr size_t kPnoDamperRelease = 20; // damper level correction: byte x 2 - 254
inline constexpr size_t kPnoRiseDivisor = 21;   // damper level steps per tick, rising
inline constexpr size_t kPnoFallDivisor = 22;   // and falling (0 reads as 1)
inline constexpr size_t kPnoKeyOffTime = 23;    // ticks within which a key-off is a short one
inline constexpr size_t kPnoCurveWords[] = {kPnoSustainTable, kPnoAgeTable,    kPnoResInterval1, kPnoResInterval2,
                                            kPnoResVelocity,  kPnoResNote,     kPnoKeyOffAge,    kPnoKeyOffDamper,
                                            kPnoPriorityVel,  kPnoPriorityKey};
inline constexpr size_t kCurveSize = 128;

inline uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void wr16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void wr32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Block offsets inside an element / wave entry (S_A .. S_D).
inline constexpr uint16_t kSA[2] = {16, 0};
inline constexpr uint16_t kSB[4] = {44, 16, 28, 0};
inline constexpr uint16_t kSC[8] = {80, 44, 52, 16, 64, 28, 36, 0};
inline constexpr uint16_t kSD[16] = {164, 80, 128, 44, 136, 52, 100, 16, 148, 64, 112, 28, 120, 36, 84, 0};
// Bytes of common blocks after the header, and the stride of one wave entry.
inline size_t CommonBlocksSize(uint8_t bits) { return kSD[bits >> 4]; }
inline size_t WaveStride(uint8_t bits) { return kSD[(bits >> 4) ^ 15] + kWaveEntrySize; }

// The keyless scramble: byte p of the file (p >= 32) is XORed with
// ScrambleKey(p). Applying it twice gives the plain bytes back.
inline uint8_t ScrambleKey(uint32_t p) {
    uint32_t x = p * 0x9E3779B1u;
    return static_cast<uint8_t>((x >> 24) ^ (x >> 11));
}
void Scramble(uint8_t* image, size_t length);
uint32_t Crc32(const uint8_t* data, size_t length);
// Writes the checksum of bytes 32..end into the header, then scrambles them
// and sets the flag. For a plain image whose header fields are already set.
void Seal(uint8_t* image, size_t length);

}  // namespace nwtbl

// Why PrepareWaveTable refused an image.
enum WaveTableError : uint32_t {
    kWtOk = 0,
    kWtNull = 1,
    kWtShort = 2,
    kWtMagic = 3,
    kWtVersion = 4,
    kWtLayout = 5,
    kWtChecksum = 6,
    kWtLibraryHeader = 7,
    kWtTable = 8,
    kWtVoice = 9,
    kWtElement = 10,
    kWtWaveDirectory = 11,
    kWtWave = 12,
    kWtOptional = 13,
};
const char* WaveTableErrorText(uint32_t code);
