// The init setup: the first track of a style up to its first section marker.
// Its block (912 bytes: effect areas, then 16 part records, channel 16 first)
// is written fresh when the first MTrk opens; the tempo and time signature go
// to the header, the marker that ends it opens the first section.
//
// Channel messages and QV parameter changes of the init setup go into the
// block's part records and effect areas; drum-setup changes are appended
// after it as events. The revoice data (RevoiceWex.cpp) uses the same
// writers on its own records.
#include <cstring>

#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/tracks/PartObject.h"
#include "Arrangio/accomp/load/PartRecordBytes.h"
#include "Arrangio/accomp/tracks/SetupReception.h"

namespace Arrangio::accomp {

// Applies the events of the init setup one at a time to the style image, and closes the block when
// a section marker or the end of the track arrives. acc_BLoadISetupData is the entry: channel
// messages go through acc_VWriteTrkData, SysEx through styleSysEx and then acc_VWriteQvParameter,
// and meta events are handled in place. These writers patch bytes in place, so
// acc_VWriteISetupInit must have laid down the block first. Bank selects wait in these two arrays,
// indexed by channel, until a program change or acc_VWriteISetupEnd copies them into a record.
std::uint8_t acc_bBankMsb[16], acc_bBankLsb[16];

namespace {

constexpr std::int64_t kPartRecordSize = 40;
// The records follow the 128-byte first effect area and two 72-byte blocks: 128 + 144 = 272, and
// 272 + 16 * 40 = 912.
constexpr std::int64_t kPartRecordsAt = 272;

// Microseconds per quarter note, so the range is 500 down to 5 beats per minute.
constexpr std::uint32_t kTempoMin = 120000, kTempoMax = 12000000;

// Record bytes of the loader's reading.
enum : int { kRecNrpnMsb = 36, kRecNrpnLsb = 37, kRecRpnMsb = 38, kRecRpnLsb = 39 };

// NRPN MSBs whose data entries are kept as appended events, because they have no byte in the part
// record.
bool drumNrpn(std::uint8_t msb) {
    return (msb >= 0x14 && msb <= 0x1F) || msb == 0x30 || msb == 0x31 || msb == 0x34 || msb == 0x35;
}

// Maps the low address byte of a part parameter to its byte in the part record; -1 makes the
// caller ignore the parameter.
int partParameterByte(std::uint8_t ll) {
    switch (ll) {
        case 0x11: return 7;
        case 0x73: return 24;
        case 0x72: return 25;
        case 0x77: return 26;
        case 0x76: return 27;
        case 0x20: return 30;
        case 0x21: return 31;
        case 0x22: return 32;
        default: return -1;
    }
}

// Appends one drum-setup event; `dsetup` records the first.
std::uint8_t appendDrumSetup(const std::uint8_t* bytes, std::int64_t n, std::int32_t& dsetup) {
    // Room is checked before the offset is taken, so a full image leaves `dsetup` as it was. Zero
    // can stand for "none yet" because the cursor lies behind the header that offsets count from.
    if (!reserve(n)) return kLoadFull;
    if (dsetup == 0) dsetup = offsetOf(acc_pbLoadStyleBuf);
    put(bytes, n);
    return 0;
}

// Both ends are included: 2 to 11 clears ten bytes. 0xFF marks a parameter as not set, which no
// accepted data byte (below 0x80) can equal.
void resetBytes(std::uint8_t* area, int from, int to) { std::memset(area + from, 0xFF, std::size_t(to - from + 1)); }

// A parameter of an effect area: `check` is the address's class (1 one data
// byte, 2 two, 0 none); a two-byte type at a type address first clears that
// effect's parameters. Returns whether the area changed.
bool writeEffect(std::uint8_t* area, std::uint8_t check, std::uint8_t ll, const std::uint8_t* d, std::int64_t n,
                 bool second) {
    if (check == 1 && n >= 1 && d[0] < 0x80) {
        area[ll] = d[0];
        return true;
    }
    if (check != 2 || n < 2 || d[0] >= 0x80 || d[1] >= 0x80) return false;
    // Parameters belong to the type they were sent for, so a new type must clear them before it is
    // stored. In the first area a type at 32 clears 34..43 and 48..53 and leaves the effects at 0
    // and 64 alone.
    if (second && ll == 0) {
        resetBytes(area, 2, 11);
        resetBytes(area, 32, 37);
        resetBytes(area, 48, 67);
    } else if (!second && ll == 0) {
        resetBytes(area, 2, 11);
        resetBytes(area, 16, 21);
    } else if (!second && ll == 32) {
        resetBytes(area, 34, 43);
        resetBytes(area, 48, 53);
    } else if (!second && ll == 64) {
        resetBytes(area, 66, 85);
        resetBytes(area, 112, 117);
    }
    area[ll] = d[0];
    area[ll + 1] = d[1];
    return true;
}

// Channel 15 sits at 272 and channel 0 at 272 + 15 * 40 = 872. The caller must know that the block
// exists.
std::uint8_t* partRecord(int channel) {
    return acc_lISetupAddress + kPartRecordsAt + (15 - channel) * kPartRecordSize;
}

}  // namespace

void resetBankSelect() {
    for (int c = 0; c < 16; ++c) {
        // Channel index 9 is the rhythm channel and starts with bank MSB 127, the others with 0.
        acc_bBankMsb[c] = c == 9 ? 127 : 0;
        acc_bBankLsb[c] = 0;
    }
}

std::uint8_t acc_VWriteTrkData(std::uint8_t* rec, std::uint8_t status, std::uint8_t d1, std::uint8_t d2,
                               std::int32_t& dsetup) {
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
        case 0xB0:
            switch (d1) {
                case 0: acc_bBankMsb[ch] = d2; return 0;
                case 32: acc_bBankLsb[ch] = d2; return 0;
                case 98: case 99:
                    rec[d1 == 99 ? kRecNrpnMsb : kRecNrpnLsb] = d2;
                    // Setting the other pair to 127 deselects it. Data entry tests the RPN first,
                    // so an RPN left over from earlier would otherwise take the value meant for
                    // this NRPN.
                    rec[kRecRpnMsb] = rec[kRecRpnLsb] = 127;
                    return 0;
                case 100: case 101:
                    rec[d1 == 101 ? kRecRpnMsb : kRecRpnLsb] = d2;
                    rec[kRecNrpnMsb] = rec[kRecNrpnLsb] = 127;
                    return 0;
                case 6: {
                    // RPN 0 to 2 have consecutive bytes in the record. A higher RPN falls through
                    // and ends ignored, since its selection set both NRPN bytes to 127.
                    if (rec[kRecRpnMsb] == 0 && rec[kRecRpnLsb] <= 2) {
                        rec[kPartRecordRpnBytes + rec[kRecRpnLsb]] = d2;
                        return 0;
                    }
                    const int byte = rec[kRecNrpnMsb] == 1 ? partRecordNrpnByte(rec[kRecNrpnLsb]) : -1;
                    if (byte >= 0) {
                        rec[byte] = d2;
                        return 0;
                    }
                    if (!drumNrpn(rec[kRecNrpnMsb])) return 0;
                    const auto b = static_cast<std::uint8_t>(status);
                    // The selection is repeated with each value so that every appended event
                    // stands alone. On channel 10, NRPN 18 24 with value 40 (hex) becomes B9 63 18
                    // B9 62 24 B9 06 40.
                    const std::uint8_t ev[9] = {b, 0x63, rec[kRecNrpnMsb], b, 0x62, rec[kRecNrpnLsb], b, 0x06, d2};
                    return appendDrumSetup(ev, 9, dsetup);
                }
                default: {
                    const int byte = partRecordControllerByte(d1);
                    if (byte >= 0) rec[byte] = d2;
                    return 0;
                }
            }
        case 0xC0:
            // A program change takes the bank pending for its channel, so bank selects must come
            // before it to be paired with it here.
            rec[12] = acc_bBankMsb[ch];
            rec[13] = acc_bBankLsb[ch];
            rec[14] = d1;
            return 0;
        case 0xE0:
            // Stored high byte first, the reverse of the message: a centred bend E0 00 40 gives 40
            // in byte 22 and 00 in byte 23.
            rec[22] = d2;
            rec[23] = d1;
            return 0;
        default: return 0;
    }
}

std::uint8_t acc_VWriteQvParameter(const std::uint8_t* body, std::int64_t n, const SetupTarget& t) {
    if (n > 0 && body[n - 1] == 0xF7) --n;
    // Seven bytes are six of address and at least one of data, which makes d[0] readable below.
    // The device number in the low nibble of body[1] is not compared. Other messages are ignored
    // with status 0, not refused.
    if (n < 7 || body[0] != 0x43 || (body[1] & 0xF0) != 0x10 || body[2] != 0x4C) return 0;
    const std::uint8_t hh = body[3], mm = body[4], ll = body[5] & 0x7F;
    const std::uint8_t* d = body + 6;
    const std::int64_t dn = n - 6;
    auto flag = [&](std::uint8_t f) {
        if (t.effectFlags) *t.effectFlags |= f;
    };
    if (hh == 0x02 && mm == 0x01) {
        if (t.effects && writeEffect(t.effects, acc_btQvEffectCheck[ll], ll, d, dn, false))
            flag(ll == 0 ? 1 : ll == 32 ? 2 : ll == 64 ? 4 : 8);
        return 0;
    }
    if (hh == 0x03 && mm <= 1) {
        // The limit of 72 keeps a parameter inside its own block: mm 0 starts at 128, mm 1 at 200.
        if (t.effects && ll < 72 &&
            writeEffect(t.effects + 128 + 72 * mm, acc_btQvEffect2Check[ll], ll, d, dn, true))
            flag(ll == 0 ? (mm == 0 ? 16 : 32) : 8);
        return 0;
    }
    if (hh == 0x08) {
        const int byte = partParameterByte(ll);
        if (byte >= 0 && mm < 16) t.records[(15 - mm) * kPartRecordSize + byte] = d[0];
        return 0;
    }
    if ((hh == 0x30 || hh == 0x31) && (ll < 16 || ll == 0x20 || ll == 0x21 || ll == 0x24 || ll == 0x25)) {
        // Written with device byte 10 whatever the message had.
        const std::uint8_t ev[10] = {0xF0, 0x08, 0x43, 0x10, 0x4C, hh, mm, ll, d[0], 0xF7};
        return appendDrumSetup(ev, 10, *t.dsetup);
    }
    return 0;
}

// Lays the block out purely by write order, so the order of the three parts must match
// kPartRecordsAt and partRecord. Each piece is reserved first because put does not check for room.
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
    // Counts down because channel 16 comes first; counting up would give every record to the wrong
    // channel.
    for (int c = 15; c >= 0; --c) {
        if (!reserve(kPartRecordSize)) return kLoadFull;
        put(c == 9 ? acc_stDefaultRhythmTrkData : acc_stDefaultNormalTrkData, kPartRecordSize);
    }
    return 0;
}

// Runs at the first section marker or at the end of the track. Without a block there is nothing to
// close.
std::uint8_t acc_VWriteISetupEnd() {
    if (!acc_lISetupAddress) return 0;
    for (int c = 0; c < 16; ++c) {
        // Brings in bank selects that no program change followed. The last bank select of a
        // channel therefore wins, even one sent after its program change.
        partRecord(c)[12] = acc_bBankMsb[c];
        partRecord(c)[13] = acc_bBankLsb[c];
    }
    StyleHeader* h = acc_psLoadStyleHeader;
    // Without any drum-setup event the offset points at the terminator written next, so a reader
    // finds an empty list.
    if (h->lDSetupOfs == 0) h->lDSetupOfs = offsetOf(acc_pbLoadStyleBuf);
    if (!reserve(1)) return kLoadFull;
    putByte(0xFF);  // ends the drum-setup events
    return 0;
}

namespace {

// The style's own SysEx of the init setup: the small setting, the style
// switches and the style volume.
void styleSysEx(StyleHeader* h, const std::uint8_t* d, std::int64_t n) {
    if (n > 0 && d[n - 1] == 0xF7) --n;
    static constexpr std::uint8_t kSmall[] = {0x43, 0x76, 0x1A, 0x10};
    static constexpr std::uint8_t kSwitches[] = {0x43, 0x73, 0x01, 0x51, 0x05, 0x00};
    static constexpr std::uint8_t kVolume[] = {0x43, 0x73, 0x39, 0x11, 0x00, 0x46};
    // Four signature bytes and eight part bytes. The flags are rebuilt from zero, with part byte 0
    // in bit 8 and part byte 7 in bit 15.
    if (n >= 12 && std::memcmp(d, kSmall, 4) == 0) {
        std::uint16_t flags = 0;
        for (int i = 0; i < 8; ++i)
            if (d[4 + i]) flags |= static_cast<std::uint16_t>(1u << (8 + i));
        h->hSmallPartFlg = flags;
    } else if (n >= 8 && std::memcmp(d, kSwitches, 6) == 0 && (d[6] == 1 || d[6] == 2)) {
        std::uint16_t& sw = d[6] == 1 ? h->hStyleSw1 : h->hStyleSw2;
        const std::int64_t count = d[7] < 8 ? d[7] : 8;
        // Bounded by the stated count, by 8 and by the bytes present. Values other than 0 and 1
        // leave their bit alone: a count of 3 with 1, 0, 2 sets bit 8, clears bit 9 and keeps bit
        // 10.
        for (std::int64_t i = 0; i < count && 8 + i < n; ++i) {
            if (d[8 + i] == 1) sw = static_cast<std::uint16_t>(sw | (1u << (8 + i)));
            else if (d[8 + i] == 0) sw = static_cast<std::uint16_t>(sw & ~(1u << (8 + i)));
        }
    } else if (n >= 7 && std::memcmp(d, kVolume, 6) == 0) {
        h->bStyleVolume = d[6];
    }
}

}  // namespace

std::uint8_t acc_BLoadISetupData(const std::uint8_t* ev, std::int64_t) {
    StyleHeader* h = acc_psLoadStyleHeader;
    const std::uint8_t kind = ev[0] & 0xF0;
    const bool block = acc_lISetupAddress != nullptr;  // none under a whole-style ghost
    // Without a block, meta events still count: tempo, time signature and markers act on the
    // header and the sections.
    if (!block && ev[0] != 0xFF) return 0;
    if (kind == 0xB0 || kind == 0xC0 || kind == 0xE0)
        return acc_VWriteTrkData(partRecord(ev[0] & 0x0F), ev[0], ev[1], ev[2], h->lDSetupOfs);
    const std::uint8_t* d = ev + acc_bLenDataCnt;
    const std::int64_t n = acc_lLenDataSize;
    if (ev[0] == 0xF0) {
        // Both handlers see each SysEx, but their second bytes differ (0x73 or 0x76 against 0x1n),
        // so at most one acts on it.
        styleSysEx(h, d, n);
        const SetupTarget target{acc_lISetupAddress, acc_lISetupAddress + kPartRecordsAt, &h->lDSetupOfs, nullptr};
        return acc_VWriteQvParameter(d, n, target);
    }
    if (ev[0] != 0xFF) return 0;
    switch (ev[1]) {
        case 0x51: {
            if (n < 3) return 0;
            // Big-endian microseconds per quarter note: 07 A1 20 is 500000, or 120 beats per
            // minute.
            std::uint32_t t = (std::uint32_t{d[0]} << 16) | (std::uint32_t{d[1]} << 8) | d[2];
            h->lTempo = t < kTempoMin ? kTempoMin : (t > kTempoMax ? kTempoMax : t);
            return 0;
        }
        case 0x58: {
            if (n < 4) return 0;
            h->bBeatNumer = d[0] ? d[0] : 1;
            // The denominator is a power of two, held to 5 (a 32nd note) so that the shift below
            // stays small.
            h->bBeatDenom = d[1] > 5 ? 5 : d[1];
            h->bBeatClocks = d[2];
            h->bBeat32nd = d[3];
            // Ticks per measure. With 480 ticks per quarter, 4/4 gives 4 * 480 * 4 >> 2 = 1920 and
            // 6/8 gives 1440. A very small division can shift down to 0, which is refused.
            acc_lMeasureTime = (std::uint64_t{h->bBeatNumer} * acc_hStyleDivision * 4) >> h->bBeatDenom;
            // Closing a section divides by the measure.
            if (acc_lMeasureTime == 0) return raise(kLoadFormatError);
            return 0;
        }
        case 0x06: {
            const std::uint8_t r = acc_BSectMarkerCheck(d, n);
            // The return value is a section number, so an error can be seen only in the flag.
            if (acc_bLoadErrFlg == kLoadFormatError) return kLoadFormatError;
            // Not a section marker: the init setup goes on.
            if (r == 255) return 0;
            // The terminator has to be written before the section opens, or the drum-setup list
            // would run on into whatever is written next.
            std::uint8_t w = acc_VWriteISetupEnd();
            if (w) return w;
            clearDeltaTimeState();
            acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
            // The rest of this track is read as source-track data by the same track handler.
            acc_bLoadStylePart = kPartSourceTrack;
            // A section that already exists is not opened a second time.
            if (r < kSectionCount && !((h->lSectExistFlg >> r) & 1)) {
                w = acc_VSetSectionSeqAdr(r);
                if (w) return w;
                acc_VWriteDefaultSect(r);
            }
            return 0;
        }
        case 0x2F: {
            if (ev[2] != 0) return raise(kLoadFormatError);
            // A track that ends without a section marker still needs its block closed.
            const std::uint8_t w = acc_VWriteISetupEnd();
            if (w) return w;
            return 1;  // the track ended
        }
        default: return 0;
    }
}

}  // namespace Arrangio::accomp
