// The internal style image: the engine's form of a loaded style, a 3172-byte
// header followed by the data area (section sequences, channel-table blocks,
// the init-setup block, drum-setup events). Every address inside the image is
// a byte offset from the header's first byte, so the image is valid wherever
// it lies. Multi-byte header fields are in the machine's byte order.
//
// Style work area: the 2784-byte WEX area, then the header, then the data.
// Header and data together hold at most 524,288 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Arrangio::accomp {

constexpr int kSectionCount = 20;   // 0-3 Main A-D, 4-7 their fills, 8-11 Intro, 12-15 Ending, 16-19 cross fills
constexpr int kNoSection = 20;
constexpr int kTrackCount = 16;
constexpr int kCtabBlockSlots = 12;
constexpr std::size_t kWexAreaSize = 2784;
constexpr std::size_t kHeaderSize = 3172;
constexpr std::size_t kImageCapacity = 524288;
constexpr std::size_t kWorkAreaUsed = kWexAreaSize + kImageCapacity;  // 527,072
constexpr std::size_t kISetupBlockSize = 912;
constexpr std::size_t kCtabRecordSize = 65;
constexpr std::uint32_t kStyleMagic = 0x53494E54;  // "SINT"
constexpr std::uint16_t kEngineTimeBase = 1920;

struct StyleHeader {
    std::uint32_t lMagic;
    std::int32_t lTotalSize;
    std::int32_t lISetupOfs;
    std::int32_t lDSetupOfs;
    std::uint32_t lSectExistFlg;
    std::uint32_t lAliasFlg;
    std::uint8_t bBeatNumer;
    std::uint8_t bBeatDenom;  // a power of two
    std::uint8_t bBeatClocks;
    std::uint8_t bBeat32nd;
    std::uint32_t lTempo;  // microseconds per quarter note
    std::uint16_t hTimeBase;
    std::uint8_t bTriplet;
    std::uint8_t bStyleVolume;
    std::uint8_t bDefMainSect, bDefMainPri;
    std::uint8_t bDefIntroSect, bDefIntroPri;
    std::uint8_t bDefEndingSect, bDefEndingPri;
    std::uint8_t bDefFillSect, bDefFillPri;
    std::uint8_t btSectMeasure[kSectionCount];
    std::int32_t lStyleGhostOfs;
    std::int32_t ltSectSeqOfs[kSectionCount];   // 0 none, -1 held per track, bit 31 a ghost
    std::int32_t ltSectCtabOfs[kSectionCount];
    std::uint8_t btSectName[kSectionCount][12];
    std::uint16_t hSmallPartFlg;
    std::uint16_t hStyleSw2;
    std::uint8_t reserved472[8];
    std::int32_t lRvceOfs;
    std::int32_t lRvceDSetupOfs;
    std::uint32_t lRvceTempo;
    std::uint16_t hRvcePartFlg;
    std::uint8_t bRvceEffFlg;
    std::uint8_t reserved495;
    std::uint32_t reserved496;
    std::uint16_t hStylePathID;
    std::uint16_t hStyleSw1;
    std::int32_t reserved504;
    std::uint32_t lCheckSum;
    std::int32_t ltTrkSeqOfs[kSectionCount][kTrackCount];
    std::int32_t ltTrkCtabOfs[kSectionCount][kTrackCount];
    std::uint32_t lCtabBlkCnt;
    std::uint8_t ltCtabBlkOfs[kCtabBlockSlots][8];  // 64-bit offsets, unaligned

    std::uint64_t ctabBlock(int slot) const {
        std::uint64_t v;
        std::memcpy(&v, ltCtabBlkOfs[slot], 8);
        return v;
    }
    void setCtabBlock(int slot, std::uint64_t v) { std::memcpy(ltCtabBlkOfs[slot], &v, 8); }
};

static_assert(sizeof(StyleHeader) == kHeaderSize);
static_assert(offsetof(StyleHeader, lTempo) == 28);
static_assert(offsetof(StyleHeader, btSectMeasure) == 44);
static_assert(offsetof(StyleHeader, ltSectSeqOfs) == 68);
static_assert(offsetof(StyleHeader, btSectName) == 228);
static_assert(offsetof(StyleHeader, lRvceOfs) == 480);
static_assert(offsetof(StyleHeader, hStylePathID) == 500);
static_assert(offsetof(StyleHeader, lCheckSum) == 508);
static_assert(offsetof(StyleHeader, ltTrkSeqOfs) == 512);
static_assert(offsetof(StyleHeader, ltTrkCtabOfs) == 1792);
static_assert(offsetof(StyleHeader, lCtabBlkCnt) == 3072);
static_assert(offsetof(StyleHeader, ltCtabBlkOfs) == 3076);

// Section marker texts in engine order ("Main A" ... "Fill In DC"); the
// loader's marker table continues with "Triplet", "DVN", "SInt", "Break ",
// "Solo ".
struct SectMarkerName {
    std::uint8_t length;
    char text[11];
};
constexpr int kMarkerCount = 25;
extern const SectMarkerName acc_btSectMarkerName[kMarkerCount];

// Writes a fresh header at `at` (its lifetime begins there).
StyleHeader* acc_PWriteFreshHeader(void* at);

}  // namespace Arrangio::accomp
