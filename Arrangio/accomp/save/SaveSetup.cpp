// Stage 2 of the full save: the init setup written back as events at delta
// 0 (part records without their defaults, the effect blocks, the drum
// setup), then the delta before the first section marker. Also the part
// record writer the revoice events of a section use.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <initializer_list>

#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/save/SaveState.h"

namespace Arrangio::accomp {

void wkChannelEvent(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, bool twoBytes) {
    const std::uint8_t ev[4] = {0, status, d1, d2};
    wkPut(ev, twoBytes ? 4 : 3);
}

void wkSelectionGroup(std::uint8_t channel, bool rpn, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value) {
    const std::uint8_t b = std::uint8_t(0xB0 | channel);
    wkChannelEvent(b, rpn ? 0x65 : 0x63, msb);
    wkChannelEvent(b, rpn ? 0x64 : 0x62, lsb);
    wkChannelEvent(b, 0x06, value);
}

namespace {

SaverState& sv = acc_sSaver;

constexpr std::int64_t kPartRecordsAt = 272, kRecordSize = 40;
constexpr std::uint64_t kSetupTicks = 7680;  // the setup's length before the first marker

// Record bytes that are one control change, with their default.
struct ControlByte {
    std::uint8_t byte, control, normal;
};
constexpr ControlByte kControls[] = {{0, 7, 100}, {1, 1, 0},   {2, 10, 64}, {3, 11, 127}, {4, 91, 40},
                                     {5, 93, 0},  {6, 94, 0},  {8, 71, 64}, {9, 72, 64},  {10, 73, 64},
                                     {11, 74, 64}, {28, 80, 0}, {29, 81, 0}};
// QV multi-part parameters by record byte, in the order the revoice events
// write them, with their defaults.
struct QvByte {
    std::uint8_t byte, parameter, normal;
};
constexpr QvByte kQvParameters[] = {{7, 0x11, 127}, {30, 0x20, 10}, {31, 0x21, 0}, {32, 0x22, 0},
                                    {24, 0x73, 64}, {25, 0x72, 64}, {26, 0x77, 54}, {27, 0x76, 12}};

void qvEvent(std::uint8_t part, std::uint8_t parameter, std::uint8_t value) {
    const std::uint8_t ev[11] = {0, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, part, parameter, value, 0xF7};
    wkPut(ev, sizeof ev);
}

bool keep(std::uint8_t v, std::uint8_t normal, bool revoice) { return revoice ? v != 0xFF : v != normal; }

void mark(std::uint64_t* written, int byte) {
    if (written) *written |= std::uint64_t(1) << byte;
}

// One record: its bytes in record order; false when the work buffer is short.
bool recordEvents(const std::uint8_t* r, std::uint8_t c, bool revoice, std::uint64_t* written) {
    const std::uint8_t b = std::uint8_t(0xB0 | c);
    const auto control = [&](std::uint8_t byte) {
        for (const ControlByte& k : kControls)
            if (k.byte == byte && keep(r[byte], k.normal, revoice)) {
                wkChannelEvent(b, k.control, r[byte]);
                mark(written, byte);
            }
    };
    for (int byte = 0; byte <= 6; ++byte) control(std::uint8_t(byte));
    if (!revoice && keep(r[7], 127, false)) qvEvent(c, 0x11, r[7]);
    for (int byte = 8; byte <= 11; ++byte) control(std::uint8_t(byte));
    const bool bankSet = revoice ? (r[12] != 0xFF && r[13] != 0xFF && r[14] != 0xFF) : (r[12] || r[13] || r[14]);
    if (bankSet) {
        wkChannelEvent(b, 0x00, r[12]);
        wkChannelEvent(b, 0x20, r[13]);
        wkChannelEvent(std::uint8_t(0xC0 | c), r[14], 0, false);
        mark(written, 12);
        mark(written, 13);
        mark(written, 14);
    }
    if (keep(r[15], 2, revoice)) {
        wkSelectionGroup(c, true, 0, 0, r[15]);
        mark(written, 15);
    }
    for (int i = 1; i <= 2; ++i)
        if (keep(r[15 + i], 64, revoice)) {
            wkSelectionGroup(c, true, 0, std::uint8_t(i), r[15 + i]);
            mark(written, 15 + i);
        }
    static constexpr std::uint8_t kNrpnLsb[4] = {8, 9, 10, 100};
    for (int i = 0; i < 4; ++i)
        if (keep(r[18 + i], 64, revoice)) {
            wkSelectionGroup(c, false, 1, kNrpnLsb[i], r[18 + i]);
            mark(written, 18 + i);
        }
    const bool bendSet = revoice ? (r[22] != 0xFF && r[23] != 0xFF) : !(r[22] == 64 && r[23] == 0);
    if (bendSet) {
        wkChannelEvent(std::uint8_t(0xE0 | c), r[23], r[22]);
        mark(written, 22);
    }
    if (!revoice) {
        static constexpr QvByte kSetupOrder[] = {{24, 0x73, 64}, {25, 0x72, 64}, {26, 0x77, 54}, {27, 0x76, 12}};
        for (const QvByte& q : kSetupOrder)
            if (keep(r[q.byte], q.normal, false)) qvEvent(c, q.parameter, r[q.byte]);
    }
    control(28);
    control(29);
    if (!revoice)
        for (const QvByte& q : kQvParameters)
            if (q.byte >= 30 && keep(r[q.byte], q.normal, false)) qvEvent(c, q.parameter, r[q.byte]);
    return sv.acc_lStyleWkSize < kStyleWkSize;
}

// Effect events: F0 08/09 43 10 4C hh mm aa value(s) F7.
void effectEvent(std::uint8_t hh, std::uint8_t mm, std::uint8_t aa, const std::uint8_t* value, bool twoBytes) {
    const std::uint8_t head[] = {0, 0xF0, std::uint8_t(twoBytes ? 9 : 8), 0x43, 0x10, 0x4C, hh, mm, aa};
    wkPut(head, sizeof head);
    wkPut(value, twoBytes ? 2 : 1);
    wkByte(0xF7);
}

void oneByteParameters(const std::uint8_t* area, std::uint8_t hh, std::uint8_t mm, int from, int to,
                       std::uint32_t type, bool insertion, bool checkDefault) {
    for (int a = from; a <= to; ++a) {
        const std::uint8_t v = area[a];
        if (v == 0xFF) continue;
        const std::uint16_t normal = insertion ? ton_hGetInsDfltPrm(type, std::uint32_t(a))
                                               : ton_HGetMultiEffDfltPrm(type, std::uint32_t(a));
        if (checkDefault && v == normal) continue;
        effectEvent(hh, mm, std::uint8_t(a), &area[a], false);
    }
}

void twoByteParameters(const std::uint8_t* area, std::uint8_t hh, std::uint8_t mm, int from, std::uint32_t type,
                       bool insertion) {
    for (int i = 0; i < 10; ++i) {
        const int a = from + 2 * i;
        const std::uint16_t v = std::uint16_t(area[a] << 8 | area[a + 1]);
        if (v == 0xFFFF) continue;
        const std::uint16_t normal = insertion ? ton_hGetInsDfltPrm(type, std::uint32_t(a))
                                               : ton_HGetMultiEffDfltPrm(type, std::uint32_t(a));
        if (v == normal) continue;
        effectEvent(hh, mm, std::uint8_t(a), &area[a], true);
    }
}

// Block 0..2 of the first effect area: reverb, chorus, variation.
void effectBlock(const std::uint8_t* e, int block) {
    static constexpr std::uint8_t kTypeAt[3] = {0, 32, 64}, kNormal[3] = {0x01, 0x41, 0x05};
    const int at = kTypeAt[block];
    const std::uint32_t type = std::uint32_t(e[at] << 8 | e[at + 1]);
    if (!(e[at] == kNormal[block] && e[at + 1] == 0)) effectEvent(2, 1, std::uint8_t(at), &e[at], true);
    switch (block) {
        case 0:
            oneByteParameters(e, 2, 1, 2, 13, type, false, true);
            oneByteParameters(e, 2, 1, 16, 21, type, false, true);
            break;
        case 1:
            oneByteParameters(e, 2, 1, 34, 46, type, false, true);
            oneByteParameters(e, 2, 1, 48, 53, type, false, true);
            break;
        default:
            twoByteParameters(e, 2, 1, 66, type, false);
            oneByteParameters(e, 2, 1, 86, 96, type, false, true);
            oneByteParameters(e, 2, 1, 112, 117, type, false, true);
            break;
    }
}

void insertionBlock(const std::uint8_t* b, std::uint8_t n) {
    if (b[12] > 126) return;
    const std::uint32_t type = std::uint32_t(b[0] << 8 | b[1]);
    effectEvent(3, n, 0, b, true);
    oneByteParameters(b, 3, n, 2, 11, type, true, true);
    effectEvent(3, n, 12, &b[12], false);
    oneByteParameters(b, 3, n, 13, 17, type, true, false);
    oneByteParameters(b, 3, n, 32, 37, type, true, true);
    twoByteParameters(b, 3, n, 48, type, true);
}

const std::uint8_t* imageEnd(const StyleHeader* h) {
    return reinterpret_cast<const std::uint8_t*>(h) + h->lTotalSize;
}

// The drum part a QV drum-setup event sets up: drum setup 1 (0x30) is part
// 9's, drum setup 2 (0x31) part 8's (the part modes above).
std::uint8_t drumSetupPart(std::uint8_t hh) { return hh == 0x31 ? 8 : 9; }

// The drum parts the revoice events re-program (bank and program all set
// for a part they switch on), and the tracks playing them in any section.
void selectDrumSetup(const StyleHeader* h) {
    sv.acc_hDrumPartOnOff = sv.acc_hDrumTrkOnOff = 0;
    if (h->lRvceOfs <= 0 || h->lRvceOfs + 640 > h->lTotalSize) return;
    const std::uint8_t* block = reinterpret_cast<const std::uint8_t*>(h) + h->lRvceOfs;
    for (std::uint8_t part : {std::uint8_t(9), std::uint8_t(8)}) {
        const std::uint8_t* r = block + (15 - part) * kRecordSize;
        if (!((h->hRvcePartFlg >> part) & 1) || r[12] == 0xFF || r[13] == 0xFF || r[14] == 0xFF) continue;
        sv.acc_hDrumPartOnOff = std::uint16_t(sv.acc_hDrumPartOnOff | (1u << part));
        sv.acc_hDrumTrkOnOff = std::uint16_t(sv.acc_hDrumTrkOnOff | acc_HChgRvcePartToTrkAllSect(part));
    }
}

void nrpnEvent(const std::uint8_t* p, std::uint8_t channel) {
    const std::uint8_t b = std::uint8_t(0xB0 | channel);
    const std::uint8_t ev[12] = {0, b, p[1], p[2], 0, b, p[4], p[5], 0, b, p[7], p[8]};
    wkPut(ev, sizeof ev);
}

// The next drum-setup event of a list into the work buffer (nothing when it
// is left out), the cursor moved past it; false at the list's end. The
// init-setup list is on the style's tracks; the revoice list is on parts,
// written once for every track that plays the part (on the part's own
// channel when none does).
bool drumSetupEvent(const StyleHeader* h, bool revoiceList) {
    const std::uint8_t* p = sv.acc_pbStyleReadPtr;
    const std::uint8_t* end = imageEnd(h);
    if (!p || p >= end) return false;
    if ((*p & 0xF0) == 0xB0 && end - p >= 9) {
        const std::uint8_t channel = *p & 0x0F;
        sv.acc_pbStyleReadPtr += 9;
        if (!revoiceList) {
            if (!((sv.acc_hDrumTrkOnOff >> channel) & 1)) nrpnEvent(p, channel);
            return true;
        }
        const std::uint16_t tracks = acc_HChgRvcePartToTrkAllSect(channel);
        if (!tracks) nrpnEvent(p, channel);
        for (std::uint8_t t = 0; t < kTrackCount; ++t)
            if ((tracks >> t) & 1) nrpnEvent(p, t);
        return true;
    }
    if (*p == 0xF0 && end - p >= 10 && p[9] == 0xF7) {
        sv.acc_pbStyleReadPtr += 10;
        if (revoiceList || !((sv.acc_hDrumPartOnOff >> drumSetupPart(p[5])) & 1)) {
            wkByte(0);
            wkPut(p, 10);
        }
        return true;
    }
    return false;
}

const std::uint8_t* listAt(const StyleHeader* h, std::int32_t offset) {
    if (offset < std::int32_t(kHeaderSize) || offset >= h->lTotalSize) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(h) + offset;
}

}  // namespace

bool writeRecordEvents(const std::uint8_t* record, std::uint8_t channel, bool revoice, std::uint64_t* written) {
    return recordEvents(record, channel, revoice, written);
}

bool writeRecordQv(const std::uint8_t* r, std::uint8_t part, bool revoice) {
    for (const QvByte& q : kQvParameters)
        if (keep(r[q.byte], q.normal, revoice)) qvEvent(part, q.parameter, r[q.byte]);
    return sv.acc_lStyleWkSize < kStyleWkSize;
}

// Steps (acc_bCntFlg): 0..15 the part records of channels 15..0, 16..18
// the effect blocks, 19 and 20 the second effects, 21 the part modes, 22
// and 23 the drum-setup lists, 24 the delta before the first marker.
std::uint8_t acc_BSaveStyleIsetup() {
    const StyleHeader* h = sv.acc_psStyleHeader;
    const std::uint8_t* setup = listAt(h, h->lISetupOfs);
    if (setup && h->lISetupOfs + std::int64_t(kISetupBlockSize) > h->lTotalSize) setup = nullptr;
    for (;;) {
        wkClear();
        const std::uint8_t step = sv.acc_bCntFlg;
        if (step < 16) {
            const std::uint8_t c = std::uint8_t(15 - step);
            if (setup) recordEvents(setup + kPartRecordsAt + (15 - c) * kRecordSize, c, false, nullptr);
            ++sv.acc_bCntFlg;
        } else if (step < 19) {
            if (setup) effectBlock(setup, step - 16);
            ++sv.acc_bCntFlg;
        } else if (step < 21) {
            if (setup) insertionBlock(setup + 128 + 72 * (step - 19), std::uint8_t(step - 19));
            ++sv.acc_bCntFlg;
        } else if (step == 21) {
            static const std::uint8_t modes[] = {0, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, 0x08, 0x07, 0x03, 0xF7,
                                                 0, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, 0x09, 0x07, 0x02, 0xF7};
            wkPut(modes, sizeof modes);
            sv.acc_pbStyleReadPtr = listAt(h, h->lDSetupOfs);
            selectDrumSetup(h);
            ++sv.acc_bCntFlg;
        } else if (step == 22 || step == 23) {
            if (!drumSetupEvent(h, step == 23)) {
                sv.acc_pbStyleReadPtr = h->lRvceOfs > 0 ? listAt(h, h->lRvceDSetupOfs) : nullptr;
                ++sv.acc_bCntFlg;
            }
        } else {
            return acc_BSaveSetupEnd();
        }
        if (sv.acc_lStyleWkSize > 0 && acc_BSaveStyleWriteDisk() == kStageFull) return kStageFull;
    }
}

std::uint8_t acc_BSaveSetupEnd() {
    wkClear();
    wkQuantity(std::uint32_t(toFileTicks(kSetupTicks)));
    sv.acc_bStylePart = 3;
    sv.sectionStep = 0;
    sv.acc_lStyleWrSectFlg = 0;
    return acc_BSaveStyleWriteDisk();
}

namespace {

bool readSetupQuantity(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4 && p < end; ++i) {
        const std::uint8_t b = *p++;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

bool startsWith(const std::uint8_t* p, const std::uint8_t* end, std::initializer_list<std::uint8_t> bytes) {
    if (end - p < std::ptrdiff_t(bytes.size())) return false;
    for (std::uint8_t b : bytes)
        if (*p++ != b) return false;
    return true;
}

}  // namespace

// The caller's setup events, one a call of the mover: each with its delta
// time, running status allowed; the file's own setup events are dropped
// when at delta 0, the end of track always. A cut-off event is written as
// far as it goes.
std::uint8_t acc_BSaveSetupData() {
    const std::uint8_t* const data = sv.setupData;
    const std::uint8_t* const end = data ? data + sv.setupLength : nullptr;
    std::uint8_t& running = sv.setupRunning;
    while (data && sv.setupDone < sv.setupLength) {
        const std::uint8_t* start = data + sv.setupDone;
        const std::uint8_t* p = start;
        std::uint32_t delta = 0;
        bool whole = readSetupQuantity(p, end, delta);
        const bool zeroDelta = p - start == 1 && delta == 0;
        const std::uint8_t* event = p;
        bool drop = false;
        if (whole && p < end) {
            std::uint8_t status = *p;
            if (status & 0x80) ++p;
            else status = running;
            if (status >= 0x80 && status < 0xF0) {
                running = status;
                const std::ptrdiff_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
                whole = end - p >= n;
                p = whole ? p + n : end;
            } else if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
                running = 0;
                if (status == 0xFF) whole = p++ < end;
                std::uint32_t n = 0;
                whole = whole && readSetupQuantity(p, end, n) && n <= std::uint32_t(end - p);
                p = whole ? p + n : end;
                drop = startsWith(event, end, {0xFF, 0x2F, 0x00}) ||
                       (zeroDelta && (startsWith(event, end, {0xFF, 0x51, 0x03}) || startsWith(event, end, {0xFF, 0x58, 0x04}) ||
                                      startsWith(event, end, {0xFF, 0x06, 0x04, 'D', 'V', 'N'}) ||
                                      startsWith(event, end, {0xFF, 0x06, 0x04, 'S', 'I', 'n', 't'}) ||
                                      (startsWith(event, end, {0xF0, 0x05, 0x7E}) && end - event >= 7 &&
                                       event[4] == 0x09 && event[5] == 0x01 && event[6] == 0xF7)));
            } else {
                p = end;  // a data byte without a status: the rest as it stands
            }
        } else {
            p = end;
        }
        sv.setupDone = p - data;
        if (drop) continue;
        wkClear();
        if (acc_BSaveStyleWriteDisk(start, p - start) == kStageFull) return kStageFull;
    }
    return acc_BSaveSetupEnd();
}

}  // namespace Arrangio::accomp
