// Revoice data (the Rvce chunk: a block of 16 part records over the init
// setup's, its own drum-setup events, tempo and part switches) and the WEXc
// chunk's one-touch settings, four of them in the WEX area at the work area's
// top, one per MTrk.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cstring>

#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/frame/NeighbourStubs.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/load/WexLayout.h"

namespace Arrangio::accomp {
namespace {

// Sixteen records of kRecordSize bytes, 16 * 40 = 640.
constexpr std::int64_t kRvceBlockSize = 640;
constexpr std::int64_t kRecordSize = 40;
// Microseconds per quarter note: 120000 is 500 beats per minute and 12000000 is 5.
constexpr std::uint32_t kTempoMin = 120000, kTempoMax = 12000000;

std::uint8_t* imageAt(std::int32_t offset) { return reinterpret_cast<std::uint8_t*>(acc_psLoadStyleHeader) + offset; }

// The length of the drum-setup events at p, up to their closing 0xFF.
std::int64_t drumSetupLength(const std::uint8_t* p, std::int64_t limit) {
    // An entry's first byte gives its length: 10 bytes from 0xF0, 9 from a controller status. Any
    // other byte ends the scan. The count leaves out the closing 0xFF, and an entry that would run
    // past limit is cut to it.
    std::int64_t n = 0;
    while (n < limit && p[n] != 0xFF) {
        if (p[n] == 0xF0) n += 10;
        else if ((p[n] & 0xF0) == 0xB0) n += 9;
        else break;
    }
    return n < limit ? n : limit;
}

// The first Rvce chunk of a style makes the part-record block, with every byte 0xFF. A later one
// keeps that block and, if drum-setup events were stored, copies them to the write cursor. Data
// can be added at the cursor alone, so the copy is what lets the new events follow the old without
// a gap.
std::uint8_t acc_VLoadInitRvce() {
    StyleHeader* h = acc_psLoadStyleHeader;
    if (h->lRvceOfs == 0) {
        if (!reserve(kRvceBlockSize)) return kLoadFull;
        h->lRvceOfs = offsetOf(acc_pbLoadStyleBuf);
        for (std::int64_t i = 0; i < kRvceBlockSize; ++i) putByte(0xFF);
    } else if (h->lRvceDSetupOfs != 0) {
        // The next events follow the earlier ones in one list.
        const std::uint8_t* from = imageAt(h->lRvceDSetupOfs);
        // The distance to the cursor limits the scan to bytes already written. The closing 0xFF is
        // not copied; acc_BLoadRvceData writes a new one at the next End of Track.
        const std::int64_t n = drumSetupLength(from, acc_pbLoadStyleBuf - from);
        if (!reserve(n)) return kLoadFull;
        h->lRvceDSetupOfs = offsetOf(acc_pbLoadStyleBuf);
        put(from, n);  // the events lie before the cursor
    }
    return 0;
}

// The four settings lie kWexStride bytes apart, so slot 2 starts at 2 * kWexStride. Any slot
// number above 3 gives null, and so does a missing work area.
std::uint8_t* wexSetting() {
    if (acc_bChgSeqCnt > 3 || !acc_pbLoadWorkTop) return nullptr;
    return acc_pbLoadWorkTop + acc_bChgSeqCnt * kWexStride;
}

// Every store marks the setting valid (WexLayout.h) and tells the WEX
// service which setting was written.
void wexMark(std::uint8_t* setting) {
    setting[kWexValidAt] = kWexValid;
    rst_VLoadSet_WexSw_FD(acc_bChgSeqCnt);
}

// The setting to mark is found again from the slot number. It cannot be null here, because
// acc_BLoadWEXData returns before any store when there is no setting.
void wexStore(std::uint8_t* at, std::uint8_t v) {
    *at = v;
    wexMark(wexSetting());
}

// Offsets count from the start of a part's voice block and differ from those of
// partRecordControllerByte: controller 7 goes to byte 17 here but to byte 0 in a part record. The
// caller ignores a controller that gives -1.
int wexControllerByte(std::uint8_t cc) {
    switch (cc) {
        case 72: return 8;
        case 73: return 10;
        case 7: return 17;
        case 71: return 18;
        case 74: return 19;
        case 65: return 20;
        case 5: return 21;
        case 10: return 26;
        case 91: return 33;
        case 93: return 34;
        default: return -1;
    }
}

// Maps the last address byte of a part parameter change (group 0x08) to its offset in the voice
// block, or -1 for a parameter the setting does not hold. Address 0x05 is not listed because
// wexSysEx converts its value first.
int wexPartParameterByte(std::uint8_t ll) {
    switch (ll) {
        case 0x0C: return 23;
        case 0x0D: return 24;
        case 0x76: return 28;
        case 0x72: return 29;
        case 0x77: return 30;
        case 0x73: return 31;
        case 0x1E: return 35;
        case 0x20: return 37;
        case 0x21: return 38;
        case 0x22: return 39;
        case 0x4E: return 40;
        case 0x50: return 42;
        case 0x51: return 43;
        case 0x52: return 44;
        default: return -1;
    }
}

// Controllers and program changes of parts 0-3. The bank buffers of channels
// c+4 and c+8 hold part c's RPN and NRPN numbers.
void wexChannelMessage(std::uint8_t* setting, const std::uint8_t* ev) {
    const int c = ev[0] & 0x0F;
    if (c > 3) return;
    std::uint8_t* voice = setting + kWexVoiceBlockAt[c];
    // With c at most 3 these are entries 4-7 and 8-11, which acc_VOpenWexSlot sets to 127. Until a
    // number is selected, a data entry therefore matches nothing and is dropped.
    std::uint8_t* rpn[2] = {&acc_bBankMsb[c + 4], &acc_bBankLsb[c + 4]};
    std::uint8_t* nrpn[2] = {&acc_bBankMsb[c + 8], &acc_bBankLsb[c + 8]};
    if ((ev[0] & 0xF0) == 0xC0) {
        // The program is stored with the bank held at this moment, so bank select has to come
        // before the program change. A bank sent afterwards waits for the next program change.
        wexStore(voice + 5, acc_bBankMsb[c]);
        wexStore(voice + 6, acc_bBankLsb[c]);
        wexStore(voice + 7, ev[1]);
        return;
    }
    if ((ev[0] & 0xF0) != 0xB0) return;
    const std::uint8_t cc = ev[1], v = ev[2];
    switch (cc) {
        case 0: acc_bBankMsb[c] = v; return;
        case 32: acc_bBankLsb[c] = v; return;
        // Selecting an NRPN sets the RPN number to 127/127, and the other way round below. At most
        // one of the two is then in force when a data entry arrives.
        case 98: case 99:
            *nrpn[cc == 99 ? 0 : 1] = v;
            *rpn[0] = *rpn[1] = 127;
            return;
        case 100: case 101:
            *rpn[cc == 101 ? 0 : 1] = v;
            *nrpn[0] = *nrpn[1] = 127;
            return;
        case 6: {
            int byte = -1;
            // RPN 0/0 (pitch-bend range) goes to byte 32 and RPN 0/1 (fine tune) to byte 27.
            // Otherwise NRPN MSB 1 is tried: controllers 99 = 1, 98 = 0x66, 6 = 50 put 50 in byte
            // 9.
            if (*rpn[0] == 0 && *rpn[1] <= 1) byte = *rpn[1] == 0 ? 32 : 27;
            else if (*nrpn[0] == 1) {
                switch (*nrpn[1]) {
                    case 0x66: byte = 9; break;
                    case 0x64: byte = 11; break;
                    case 0x09: byte = 12; break;
                    case 0x08: byte = 13; break;
                    case 0x0A: byte = 14; break;
                    default: break;
                }
            }
            if (byte >= 0) wexStore(voice + byte, v);
            return;
        }
        default: {
            const int byte = wexControllerByte(cc);
            if (byte >= 0) wexStore(voice + byte, v);
            return;
        }
    }
}

// Panel parameter F0 43 73 01 50 a b c v F7.
void wexPanelParameter(std::uint8_t* setting, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t v) {
    if (a == 4 && b == 0) {  // harmony/echo: kind c
        // Kind c indexes this table of offsets in the harmony block; kind 5, for example, lands at
        // offset 2. Offset 1 is the harmony type, which arrives as panel data and is written by
        // wexPanelData, so kind 1 is skipped here.
        static constexpr int kAt[6] = {0, -1, 3, 4, 5, 2};
        if (c > 5 || kAt[c] < 0) return;
        wexStore(setting + kWexHarmonyAt + kAt[c], c == 2 ? 0 : v);
    } else if (a == 5 && b == 1 && (c == 1 || c == 2)) {
        wexStore(setting + kWexTapAt + c - 1, v);
    } else if (a == 7 && b == 0 && c == 0) {
        wexStore(setting + kWexPadVolumeAt, v);
    } else if (a == 8 && b <= 3) {  // switch data of part b
        std::uint8_t* voice = setting + kWexVoiceBlockAt[b];
        switch (c) {
            case 0: wexStore(voice + kVoiceSwitch0At, v); break;
            case 1: wexStore(voice + kVoiceEffectSwitchAt, v); break;
            case 2: if (b == 3) wexStore(setting + kWexPart3Switch2At, v); break;
            case 3: wexStore(voice + kVoiceSwitch3At, v); break;
            case 4: wexStore(voice + kVoiceSwitch4At, v); break;
            case 7: wexStore(setting + kWexOrganBlockAt[b] + kWexOrganSwitchAt, v); break;
            case 8: wexStore(voice + kVoiceSwitch8At, v); break;
            default: break;
        }
    }
}

// Panel data F0 43 73 01 51 a b c n d0.. F7.
void wexPanelData(std::uint8_t* setting, std::uint8_t a, std::uint8_t b, std::uint8_t c, const std::uint8_t* d,
                  std::uint8_t n) {
    // Eight bytes are needed: the pedal number, two type bytes and the five parameters d[3] to
    // d[7].
    if (a == 0 && b == 1 && c == 0 && n >= 8 && (d[0] == 16 || d[0] == 17)) {  // a foot pedal
        const std::uint8_t type = rsm_fn_BConvPdlSwTypMidiToInt(std::uint8_t(d[1] << 7 | d[2]));
        // An unknown type leaves the pedal as it was, since this test comes before the first
        // store.
        if (type == 255) return;
        std::uint8_t* pedal = setting + (d[0] == 16 ? kWexPedal1At : kWexPedal2At);
        wexStore(pedal, type);
        for (int i = 0; i < 5; ++i) wexStore(pedal + 1 + i, d[3 + i]);
    } else if (a == 4 && b == 0 && c == 0 && n >= 2) {
        const std::int16_t type = sos_SHConvHrmTypMsbLsbToEng(d[0], d[1]);
        if (type >= 0) wexStore(setting + kWexHarmonyAt + 1, std::uint8_t(type));
    } else if (a == 7 && b == 0 && c == 0 && n >= 2) {
        wexStore(setting + kWexPadTypeAt, d[0]);
        wexStore(setting + kWexPadTypeAt + 1, d[1]);
        // The two number bytes are kept whatever the lookup says; the sequence number is replaced
        // only when the lookup returns 0.
        std::uint16_t number = 0;
        if (rsm_MpGetSeqNumFromMSBLSB(d[0], d[1], &number) == 0) {
            setWexWord(setting + kWexPadNumberAt, number);
            wexMark(setting);
        }
    } else if (a == 8 && b <= 3 && (c == 0x11 || c == 0) && n >= 2) {
        std::uint8_t* voice = setting + kWexVoiceBlockAt[b];
        // The type is one word made of two 7-bit bytes: 2 and 3 give 2 * 128 + 3 = 259. Words do
        // not pass through wexStore, so the setting is marked separately.
        setWexWord(voice + (c == 0x11 ? kVoiceInsTypeAAt : kVoiceInsTypeBAt), std::uint16_t(d[0] * 128 + d[1]));
        wexMark(setting);
    }
}

void wexSysEx(std::uint8_t* setting, const std::uint8_t* d, std::int64_t n) {
    // The data starts after the status and length bytes, so d[0] is the maker's number. Without
    // the closing F7, n counts content bytes alone and the length tests below can rely on it.
    if (n > 0 && d[n - 1] == 0xF7) --n;
    // The low half of d[1] is the device number, and any device is accepted.
    if (n >= 7 && d[0] == 0x43 && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C) {
        const std::uint8_t hh = d[3], part = d[4], ll = d[5], v = d[6];
        if (part > 3) return;
        std::uint8_t* voice = setting + kWexVoiceBlockAt[part];
        if (hh == 0x08) {
            if (ll == 0x05) {
                // The value is turned round on its way in: 1 is stored as 0 and 0 as 127. Other
                // values store nothing.
                if (v == 1) wexStore(voice + 15, 0);
                else if (v == 0) wexStore(voice + 15, 127);
                return;
            }
            const int byte = wexPartParameterByte(ll);
            if (byte >= 0) wexStore(voice + byte, v);
        } else if (hh == 0x0A) {
            if (ll == 0x40) wexStore(voice + 36, v);
            else if (ll == 0x42) wexStore(voice + 41, v);
        } else if (hh == 0x03) {
            if (ll == 0x00 && n >= 8) {
                wexStore(voice + 52, v);
                wexStore(voice + 53, d[7]);
            } else if (ll == 0x0B && ton_BGetInsPrmSize(0) == 0) {
                wexStore(voice + kVoiceInsParameterAt, 0);
                wexStore(voice + kVoiceInsParameterAt + 1, v);
            } else if (ll == 0x42 && n >= 8 && ton_BGetInsPrmSize(0) == 127) {
                wexStore(voice + kVoiceInsParameterAt, v);
                wexStore(voice + kVoiceInsParameterAt + 1, d[7]);
            } else if (ll == 0x25) {
                wexStore(voice + 56, v);
            }
        }
        return;
    }
    static constexpr std::uint8_t kFinger[] = {0x43, 0x73, 0x01, 0x11, 0x00, 0x40};
    static constexpr std::uint8_t kPanel[] = {0x43, 0x73, 0x01};
    static constexpr std::uint8_t kFootage[] = {0x43, 0x73, 0x01, 0x06, 0x0B, 0x00, 0x00, 0x01, 0x06};
    if (n >= 7 && std::memcmp(d, kFinger, 6) == 0) {
        wexStore(setting + kWexFingerAt, d[6]);
    } else if (n >= 8 && std::memcmp(d, kPanel, 3) == 0 && d[3] == 0x50) {
        wexPanelParameter(setting, d[4], d[5], d[6], d[7]);
    } else if (n >= 8 && std::memcmp(d, kPanel, 3) == 0 && d[3] == 0x51 && n - 8 >= d[7]) {
        // d[7] counts the bytes from d[8] on, and the condition has shown that they are all
        // present. wexPanelData can thus rely on its n.
        wexPanelData(setting, d[4], d[5], d[6], d + 8, d[7]);
    } else if (n >= 10 && std::memcmp(d, kFootage, 9) == 0 && d[9] <= 3) {
        std::uint8_t* organ = setting + kWexOrganBlockAt[d[9]];
        // A message with fewer than 17 values leaves the remaining bytes as they were.
        for (std::int64_t i = 0; i < 17 && 10 + i < n; ++i) wexStore(organ + 4 + i, d[10 + i]);
    }
}

// FF 7F 43 73 0C 01 path: the pad file, cut to its field; 43 73 0C 03: a
// path relative to the load's current folder, made whole with it (kept as
// it stands without one). The path is only kept; nothing opens it.
void wexPadPath(std::uint8_t* setting, const std::uint8_t* d, std::int64_t n) {
    if (n < 4 || d[0] != 0x43 || d[1] != 0x73 || d[2] != 0x0C || (d[3] != 0x01 && d[3] != 0x03)) return;
    std::uint8_t* path = setting + kWexPadPathAt;
    // Clearing the whole field first leaves no tail of a longer earlier path behind a shorter new
    // one.
    std::memset(path, 0, kWexPadPathSize);
    std::int64_t at = 0;
    const auto append = [&](const void* from, std::int64_t count) {
        // Each piece is cut to the room left, so the joined path cannot run past its field.
        count = count < kWexPadPathSize - at ? count : kWexPadPathSize - at;
        std::memcpy(path + at, from, static_cast<std::size_t>(count));
        at += count;
    };
    const char* folder = acc_pLoadCurrentPath;
    if (d[3] == 0x03 && folder && *folder) {
        // Trailing slashes are dropped so that the join has exactly one: "/a/b/" and "c.pad" give
        // "/a/b/c.pad".
        std::int64_t length = static_cast<std::int64_t>(strnlen(folder, kWexPadPathSize));
        while (length > 0 && folder[length - 1] == '/') --length;
        append(folder, length);
        append("/", 1);
    }
    // The path ends at the first zero byte if there is one, otherwise at the end of the event's
    // data.
    const void* nul = std::memchr(d + 4, 0, static_cast<std::size_t>(n - 4));
    append(d + 4, nul ? static_cast<const std::uint8_t*>(nul) - (d + 4) : n - 4);
    wexMark(setting);
}

}  // namespace

// The step number marks the chunk as begun, so a call that continues after the input ran out does
// not set the container again.
std::uint8_t acc_BLoadStyleRvceChunk() {
    if (acc_bLoadChunkStep == 0) {
        acc_bKinouNum = kRvce;
        acc_bLoadChunkStep = 1;
    }
    if (!collect(4)) return kLoadInputEnd;
    acc_lKinouLenCnt = be32(acc_bLoadStyleWk);
    // An empty chunk has no tracks to wait for, so the container is left at once.
    if (acc_lKinouLenCnt == 0) acc_bKinouNum = kNoContainer;
    resetBankSelect();
    std::memset(acc_btNtOnBuf, 0, sizeof acc_btNtOnBuf);
    const std::uint8_t r = acc_VLoadInitRvce();
    if (r) return r;
    return chunkDone();
}

// Returns 0 to go on with the next event, 1 at the track's end, or an error code;
// eventBytesComplete treats these like the results of the other handlers.
std::uint8_t acc_BLoadRvceData(const std::uint8_t* ev, std::int64_t) {
    StyleHeader* h = acc_psLoadStyleHeader;
    std::uint8_t* block = imageAt(h->lRvceOfs);
    const std::uint8_t kind = ev[0] & 0xF0;
    if (kind == 0xB0 || kind == 0xC0 || kind == 0xE0)
        return acc_VWriteTrkData(block + (15 - (ev[0] & 0x0F)) * kRecordSize, ev[0], ev[1], ev[2], h->lRvceDSetupOfs);
    const std::uint8_t* d = ev + acc_bLenDataCnt;
    std::int64_t n = acc_lLenDataSize;
    if (ev[0] == 0xF0) {
        static constexpr std::uint8_t kPartSwitches[] = {0x43, 0x73, 0x01, 0x51, 0x05, 0x00, 0x00, 0x08};
        if (n >= 16 && std::memcmp(d, kPartSwitches, 8) == 0) {
            for (int i = 0; i < 8; ++i) {
                // Switch i is bit 8 + i. 127 sets it, 0 clears it and any other value leaves it. A
                // fresh header has 0xFF00, all eight on.
                if (d[8 + i] == 127) h->hRvcePartFlg = static_cast<std::uint16_t>(h->hRvcePartFlg | (1u << (8 + i)));
                else if (d[8 + i] == 0) h->hRvcePartFlg = static_cast<std::uint16_t>(h->hRvcePartFlg & ~(1u << (8 + i)));
            }
            return 0;
        }
        const SetupTarget target{acc_lISetupAddress, block, &h->lRvceDSetupOfs, &h->bRvceEffFlg};
        return acc_VWriteQvParameter(d, n, target);
    }
    if (ev[0] != 0xFF) return 0;
    if (ev[1] == 0x51 && n >= 3) {
        const std::uint32_t t = (std::uint32_t{d[0]} << 16) | (std::uint32_t{d[1]} << 8) | d[2];
        // Tempos outside the limits are moved to the nearer one: 100000 becomes 120000.
        h->lRvceTempo = t < kTempoMin ? kTempoMin : (t > kTempoMax ? kTempoMax : t);
        return 0;
    }
    if (ev[1] == 0x2F) {
        if (ev[2] != 0) return raise(kLoadFormatError);
        // Closes the drum-setup list with the 0xFF that drumSetupLength stops at when a later Rvce
        // chunk copies the list.
        if (h->lRvceDSetupOfs != 0) {
            if (!reserve(1)) return kLoadFull;
            putByte(0xFF);
        }
        return 1;
    }
    return 0;
}

void acc_VOpenWexSlot() {
    // Parts 0-3 start from bank 0/0. The other entries hold RPN and NRPN numbers for
    // wexChannelMessage, where 127 means none selected.
    for (int c = 0; c < 16; ++c) acc_bBankMsb[c] = acc_bBankLsb[c] = c < 4 ? 0 : 127;
    acc_bChgSeqCnt = static_cast<std::uint8_t>(acc_bChgSeqCnt + 1);  // 255 -> the first slot
    acc_bGetChgSect = 0;
}

std::uint8_t acc_BLoadWEXData(const std::uint8_t* ev, std::int64_t) {
    // End of Track is handled before the slot is looked up, so a track that writes nothing still
    // ends properly.
    if (ev[0] == 0xFF && ev[1] == 0x2F) return ev[2] != 0 ? raise(kLoadFormatError) : 1;
    std::uint8_t* setting = wexSetting();
    if (!setting) return 0;  // a track beyond the fourth writes nothing
    const std::uint8_t kind = ev[0] & 0xF0;
    if (kind == 0xB0 || kind == 0xC0) wexChannelMessage(setting, ev);
    else if (ev[0] == 0xF0) wexSysEx(setting, ev + acc_bLenDataCnt, acc_lLenDataSize);
    else if (ev[0] == 0xFF && ev[1] == 0x7F) wexPadPath(setting, ev + acc_bLenDataCnt, acc_lLenDataSize);
    return 0;
}

}  // namespace Arrangio::accomp
