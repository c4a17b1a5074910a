// The init setup: the first track of a style up to its first section marker.
// Its block (912 bytes: effect areas, then 16 part records, channel 16 first)
// is written fresh when the first MTrk opens; the tempo and time signature go
// to the header, the marker that ends it opens the first section.
//
// The writers of channel messages and parameter-change SysEx into the block
// come with the part objects that read it; until then those events are
// ignored and the block keeps its fresh values.
#include <cstring>

#include "Arrangio/accomp/LoaderState.h"

namespace Arrangio::accomp {

std::uint8_t acc_bBankMsb[16], acc_bBankLsb[16];

namespace {

constexpr std::int64_t kPartRecordSize = 40;
constexpr std::int64_t kPartRecordsAt = 272;

// The part record defaults; channel 10's differs in byte 12 (bank MSB 127).
constexpr std::uint8_t acc_btISetupDef[kPartRecordSize] = {
    100, 0, 64, 127, 40, 0, 0, 127, 64, 64, 64, 64, 0, 0, 0, 2, 64, 64, 64, 64,
    64, 64, 64, 0, 64, 64, 0x36, 0x0C, 0, 0, 10, 0, 0, 0, 0, 0, 127, 127, 127, 127};
constexpr std::uint8_t acc_btISetupDef10[kPartRecordSize] = {
    100, 0, 64, 127, 40, 0, 0, 127, 64, 64, 64, 64, 127, 0, 0, 2, 64, 64, 64, 64,
    64, 64, 64, 0, 64, 64, 0x36, 0x0C, 0, 0, 10, 0, 0, 0, 0, 0, 127, 127, 127, 127};

constexpr std::uint32_t kTempoMin = 120000, kTempoMax = 12000000;

std::uint8_t* partRecord(int channel) {
    return acc_lISetupAddress + kPartRecordsAt + (15 - channel) * kPartRecordSize;
}

}  // namespace

void resetBankSelect() {
    for (int c = 0; c < 16; ++c) {
        acc_bBankMsb[c] = c == 9 ? 127 : 0;
        acc_bBankLsb[c] = 0;
    }
}

std::uint8_t acc_VWriteISetupInit() {
    std::uint8_t effect[128];
    std::memset(effect, 0xFF, sizeof effect);
    effect[0] = 0x01; effect[1] = 0x00;   // reverb type
    effect[32] = 0x41; effect[33] = 0x00; // chorus type
    effect[64] = 0x05; effect[65] = 0x00; // variation type
    if (!reserve(128)) return kLoadFull;
    put(effect, 128);
    std::uint8_t second[144];
    std::memset(second, 0xFF, sizeof second);
    second[0] = 0x49; second[1] = 0x00;
    second[72] = 0x49; second[73] = 0x00;
    if (!reserve(144)) return kLoadFull;
    put(second, 144);
    for (int c = 15; c >= 0; --c) {
        if (!reserve(kPartRecordSize)) return kLoadFull;
        put(c == 9 ? acc_btISetupDef10 : acc_btISetupDef, kPartRecordSize);
    }
    return 0;
}

std::uint8_t acc_VWriteISetupEnd() {
    if (!acc_lISetupAddress) return 0;
    for (int c = 0; c < 16; ++c) {
        partRecord(c)[12] = acc_bBankMsb[c];
        partRecord(c)[13] = acc_bBankLsb[c];
    }
    StyleHeader* h = acc_psLoadStyleHeader;
    if (h->lDSetupOfs == 0) h->lDSetupOfs = offsetOf(acc_pbLoadStyleBuf);
    if (!reserve(1)) return kLoadFull;
    putByte(0xFF);  // ends the drum-setup events
    return 0;
}

std::uint8_t acc_BLoadISetupData(const std::uint8_t* ev, std::int64_t) {
    if (ev[0] != 0xFF) return 0;
    StyleHeader* h = acc_psLoadStyleHeader;
    const std::uint8_t* d = ev + acc_bLenDataCnt;
    const std::int64_t n = acc_lLenDataSize;
    switch (ev[1]) {
        case 0x51: {
            if (n < 3) return 0;
            std::uint32_t t = (std::uint32_t{d[0]} << 16) | (std::uint32_t{d[1]} << 8) | d[2];
            h->lTempo = t < kTempoMin ? kTempoMin : (t > kTempoMax ? kTempoMax : t);
            return 0;
        }
        case 0x58: {
            if (n < 4) return 0;
            h->bBeatNumer = d[0] ? d[0] : 1;
            h->bBeatDenom = d[1] > 5 ? 5 : d[1];
            h->bBeatClocks = d[2];
            h->bBeat32nd = d[3];
            acc_lMeasureTime = (std::uint64_t{h->bBeatNumer} * acc_hStyleDivision * 4) >> h->bBeatDenom;
            // Closing a section divides by the measure.
            if (acc_lMeasureTime == 0) return raise(kLoadFormatError);
            return 0;
        }
        case 0x06: {
            const std::uint8_t r = acc_BSectMarkerCheck(d, n);
            if (acc_bLoadErrFlg == kLoadFormatError) return kLoadFormatError;
            if (r == 255) return 0;
            std::uint8_t w = acc_VWriteISetupEnd();
            if (w) return w;
            clearDeltaTimeState();
            acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
            acc_bLoadStylePart = kPartSourceTrack;
            if (r < kSectionCount && !((h->lSectExistFlg >> r) & 1)) {
                w = acc_VSetSectionSeqAdr(r);
                if (w) return w;
                acc_VWriteDefaultSect(r);
            }
            return 0;
        }
        case 0x2F: {
            if (ev[2] != 0) return raise(kLoadFormatError);
            const std::uint8_t w = acc_VWriteISetupEnd();
            if (w) return w;
            return 1;  // the track ended
        }
        default: return 0;
    }
}

}  // namespace Arrangio::accomp
