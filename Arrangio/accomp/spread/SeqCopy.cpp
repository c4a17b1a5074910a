// The copy engine of spreading: writers, parameter IDs, the event copy,
// part-assign tables and the channel-table block copy.
#include "Arrangio/accomp/spread/SeqCopy.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "Arrangio/accomp/load/PartRecordBytes.h"
#include "Arrangio/accomp/frame/PubUtil.h"

namespace Arrangio::accomp {

// One state for the whole engine. The writers append at its write cursor, the parameter lookup
// reads its selections, and the event copy uses both, so two copies can't be interleaved. While
// the pointers are still null, put() reports no room.
SeqCopyState acc_sSeqCopy{};

namespace {

SeqCopyState& st = acc_sSeqCopy;

// Bytes written in this file pass through here, which is what keeps them inside W's image. A
// refused byte leaves the cursor where it was.
int put(std::uint8_t b) {
    if (!st.acc_pbWriteStylePtr || st.acc_pbWriteStylePtr >= st.writeEnd) return kCopyNoRoom;
    *st.acc_pbWriteStylePtr++ = b;
    return kCopyDone;
}

// When room runs out halfway, the bytes already put stay behind; callers give up the whole copy
// then.
int putAll(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes)
        if (put(b)) return kCopyNoRoom;
    return kCopyDone;
}

// The status byte unless it is the running status, which it becomes.
int putStatus(std::uint8_t status) {
    // After B0 07 64, a second controller on the same channel is written as its data bytes alone,
    // without B0.
    if (status == st.acc_bWriteStatusByte) return kCopyDone;
    st.acc_bWriteStatusByte = status;
    return put(status);
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool readQuantity(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) {
    return pub_OReadQuantity(p, end, value);
}

const std::uint8_t* imageEnd(const StyleHeader* h) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(h);
    const std::int64_t total = h->lTotalSize;
    // A total that is zero, negative or over the capacity leaves just the header readable, so
    // block reads behind it find nothing.
    return base + (total > 0 && std::uint64_t(total) <= kImageCapacity ? std::size_t(total) : kHeaderSize);
}

void partAssign(const StyleHeader* h, int s, std::uint8_t table[kTrackCount]) {
    for (int c = 0; c < kTrackCount; ++c) table[c] = 255;
    const std::int32_t ofs = h && s >= 0 && s < kSectionCount ? h->ltSectCtabOfs[s] : 0;
    // No block, or a reference not spread (bit 31 set): the fixed parts 8..15.
    if (ofs <= 0) {
        for (int c = 8; c < kTrackCount; ++c) table[c] = std::uint8_t(c);
        return;
    }
    const auto* base = reinterpret_cast<const std::uint8_t*>(h);
    const std::uint8_t* end = imageEnd(h);
    for (const std::uint8_t* p = base + ofs; p < end && *p != 0xFF;) {
        if (end - p < 8) return;
        const std::uint32_t length = be32(p + 4);
        // Comparing with the bytes that remain, instead of adding the length to p, can't overflow
        // on a huge length. The test above guarantees that the subtraction of 8 doesn't wrap.
        if (length > std::uint32_t(end - p) - 8) return;
        // Byte 8 is the source channel and byte 17 the destination part, the tenth byte of the
        // record's body, hence the minimum of 10. If a channel has several records, the last one
        // counts; other record types are skipped by their length.
        if (std::memcmp(p, "Ctb2", 4) == 0 && length >= 10 && p[8] < kTrackCount && p[17] < 16) table[p[8]] = p[17];
        p += 8 + length;
    }
}

bool qvParameter(const std::uint8_t* data, std::size_t size, std::uint8_t& part, std::uint8_t& parameter) {
    static const std::uint8_t head[] = {0x43, 0x10, 0x4C, 0x08};
    // Seven bytes hold the four fixed ones, the part, the parameter and its value.
    if (size < 7 || std::memcmp(data, head, 4) != 0) return false;
    part = data[4];
    parameter = data[5];
    return true;
}

// The IDs are byte positions in a part record and match kQvAt in SectionCopy.cpp. If one side
// changed alone, an event already replaced at the section start would no longer be recognized.
std::uint8_t qvParameterId(std::uint8_t parameter) {
    switch (parameter) {
        case 0x11: return 7;
        case 0x73: return 24;
        case 0x72: return 25;
        case 0x77: return 26;
        case 0x76: return 27;
        case 0x20: return 30;
        case 0x21: return 31;
        case 0x22: return 32;
        default: return kNoParameter;
    }
}

std::uint8_t controlId(std::uint8_t control, std::uint8_t channel) {
    if (control == 0) return 12;
    if (control == 32) return 13;
    if (control != 6) {
        const int byte = partRecordControllerByte(control);
        return byte >= 0 ? std::uint8_t(byte) : kNoParameter;
    }
    // A data entry counts as the parameter its channel has selected.
    const std::uint8_t rm = st.acc_bCtrlChgRpnMsb[channel], rl = st.acc_bCtrlChgRpnLsb[channel];
    // An unselected channel holds 127 in these arrays, so it matches neither this test nor the
    // NRPN test below. RPN 0/1 gives the second of the RPN bytes.
    if (rm == 0 && rl <= 2) return std::uint8_t(kPartRecordRpnBytes + rl);
    if (st.acc_bCtrlChgNrpnMsb[channel] != 1) return kNoParameter;
    const int byte = partRecordNrpnByte(st.acc_bCtrlChgNrpnLsb[channel]);
    return byte >= 0 ? std::uint8_t(byte) : kNoParameter;
}

// Priority marks: a text event whose third character is a digit 1..9 makes
// W's section s (0..15) its group's default, with that priority, when it
// ranks first (lower digit; on a tie, data further into the image).
void priorityMark(const std::uint8_t* text, std::uint32_t length, int s) {
    StyleHeader* w = st.acc_psWriteStyleHeader;
    if (!w || s < 0 || s > 15 || length < 3 || text[2] < '1' || text[2] > '9') return;
    const std::uint8_t p = std::uint8_t(text[2] - '0');
    std::uint8_t* priority = nullptr;
    // The dereference relies on the check above: with W present and s in 0..15, acc_PGroupDefault
    // returns both pointers.
    std::uint8_t& def = *acc_PGroupDefault(w, s, priority);
    std::uint8_t& pri = *priority;
    // The group's priority stays the priority of its default section.
    const bool noDefault = def >= kSectionCount;
    // Testing noDefault first keeps an invalid default from being used as an index. If section 1
    // is the default with priority 3, a mark of 2 in section 2 takes over, while a mark of 4
    // changes nothing.
    if (noDefault || p < pri || (p == pri && w->ltSectSeqOfs[def] < w->ltSectSeqOfs[s])) {
        def = std::uint8_t(s);
        pri = p;
    }
}

}  // namespace

std::uint8_t* acc_PGroupDefault(StyleHeader* h, int s, std::uint8_t*& priority) {
    priority = nullptr;
    if (!h || s < 0 || s > 15) return nullptr;
    std::uint8_t* groups[4][2] = {{&h->bDefMainSect, &h->bDefMainPri},
                                  {&h->bDefFillSect, &h->bDefFillPri},
                                  {&h->bDefIntroSect, &h->bDefIntroPri},
                                  {&h->bDefEndingSect, &h->bDefEndingPri}};
    // Four sections form a group: s = 9 gives 9 / 4 = 2, the intro pair.
    priority = groups[s / 4][1];
    return groups[s / 4][0];
}

void acc_VSetDefSectIfNone(StyleHeader* h, int s) {
    std::uint8_t* priority = nullptr;
    std::uint8_t* def = acc_PGroupDefault(h, s, priority);
    // The priority is left as it is. At 255, a later mark with any digit still ranks ahead of this
    // default.
    if (def && *def >= kSectionCount) *def = std::uint8_t(s);
}

// Only what belongs to a single block is cleared; the headers, cursors and image ends stay. The
// writer's running status has to go because a new block must start with an explicit status.
void acc_VResetCopyState() {
    std::memset(st.acc_lRevoiceWriteDataFlg, 0, sizeof st.acc_lRevoiceWriteDataFlg);
    st.acc_bWriteStatusByte = 0;
    std::memset(st.acc_bCtrlChgRpnMsb, kNoSelection, kTrackCount);
    std::memset(st.acc_bCtrlChgRpnLsb, kNoSelection, kTrackCount);
    std::memset(st.acc_bCtrlChgNrpnMsb, kNoSelection, kTrackCount);
    std::memset(st.acc_bCtrlChgNrpnLsb, kNoSelection, kTrackCount);
}

void acc_VSetCopyStyles(StyleHeader* w, StyleHeader* r) {
    st.acc_psWriteStyleHeader = w;
    st.acc_psReadStyleHeader = r;
    st.writeEnd = w ? reinterpret_cast<std::uint8_t*>(w) + kImageCapacity : nullptr;
    // Taken once from R's total. If that total changes later, this function must be called again
    // before the new data can be read.
    st.readEnd = r ? imageEnd(r) : nullptr;
    acc_VResetCopyState();
}

std::uint8_t acc_BChgStatusToPrmID(const std::uint8_t* e, std::size_t size, std::uint8_t& channel) {
    channel = 0;
    if (!e || size < 1) return kNoParameter;
    const std::uint8_t status = e[0];
    if (status == 0xF0) {
        // F0, its length, then the message.
        const std::uint8_t* p = e + 1;
        std::uint32_t length = 0;
        // The length comes from the data, so it is checked against the bytes really there before
        // the message is looked at.
        if (!readQuantity(p, e + size, length) || length > std::size_t(e + size - p)) return kNoParameter;
        std::uint8_t part = 0, parameter = 0;
        if (!qvParameter(p, length, part, parameter)) return kNoParameter;
        // For system exclusive the "channel" is the low four bits of the part number, since the
        // message itself has no channel.
        channel = part & 0x0F;
        return qvParameterId(parameter);
    }
    // A data byte under running status ends here too, so the caller has to put the status back in
    // front.
    if (status < 0x80 || status >= 0xF0) return kNoParameter;
    channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0xB0: return size >= 2 ? controlId(e[1], channel) : kNoParameter;
        case 0xC0: return 14;
        // One ID stands for the whole bend; writeParameters flags 22 and 23 together.
        case 0xE0: return 22;
        default: return kNoParameter;
    }
}

// Groups of seven bits are collected lowest first and written highest first, with the top bit on
// all but the last. 200 gives the groups 48 and 01 and is written as 81 48; zero still writes one
// byte.
int acc_PSWriteLongDataNext(std::uint32_t value) {
    if (value > 0x0FFFFFFF) return kCopyMalformed;
    std::uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n-- > 0)
        if (put(std::uint8_t(groups[n] | (n ? 0x80 : 0)))) return kCopyNoRoom;
    return kCopyDone;
}

int acc_BCopyDataNext(std::size_t n) {
    // Checked for the whole run up front, so a run longer than the rest of R writes nothing.
    if (!st.acc_pbReadStylePtr || n > std::size_t(st.readEnd - st.acc_pbReadStylePtr)) return kCopyMalformed;
    for (std::size_t i = 0; i < n; ++i)
        if (put(*st.acc_pbReadStylePtr++)) return kCopyNoRoom;
    return kCopyDone;
}

int acc_OWriteMidiChEvnt(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (put(0) || putStatus(status)) return kCopyNoRoom;
    const std::uint8_t kind = status & 0xF0;
    // Program change and channel pressure have one data byte, taken from data2; data1 is ignored
    // for them.
    if (kind != 0xC0 && kind != 0xD0 && put(data1)) return kCopyNoRoom;
    return put(data2);
}

int acc_OWriteSysExEvnt(std::uint8_t part, std::uint8_t parameter, std::uint8_t value) {
    // System exclusive cancels running status. No channel status equals F0, so the next channel
    // message writes its own again.
    st.acc_bWriteStatusByte = 0xF0;
    // The 08 is the length of what follows it, from 43 to the closing F7.
    return putAll({0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, part, parameter, value, 0xF7});
}

namespace {

int writeSelected(std::uint32_t delta, std::uint8_t status, std::uint8_t msbControl, std::uint8_t msb,
                  std::uint8_t lsb, std::uint8_t value) {
    if (const int r = acc_PSWriteLongDataNext(delta)) return r;
    if (putStatus(status)) return kCopyNoRoom;
    // The low-byte controller is one below the high-byte one: 65 and 64 for RPN, 63 and 62 for
    // NRPN. RPN 0/2 with value 64 gives 65 00, 64 02, 06 40, with zero deltas between. Each data
    // entry thus carries its full selection and doesn't depend on earlier events.
    return putAll({msbControl, msb, 0x00, std::uint8_t(msbControl - 1), lsb, 0x00, 0x06, value});
}

}  // namespace

int acc_OWriteRpnEvnt(std::uint32_t delta, std::uint8_t status, std::uint8_t msb, std::uint8_t lsb,
                      std::uint8_t value) {
    return writeSelected(delta, status, 0x65, msb, lsb, value);
}

int acc_OWriteNrpnEvnt(std::uint32_t delta, std::uint8_t status, std::uint8_t msb, std::uint8_t lsb,
                       std::uint8_t value) {
    return writeSelected(delta, status, 0x63, msb, lsb, value);
}

int acc_BCopySeqDataEvt(std::uint32_t& length, std::uint8_t* destination, const std::uint8_t* source,
                        const std::uint8_t map[kTrackCount], int s) {
    length = 0;
    st.acc_pbWriteStylePtr = destination;
    st.acc_pbReadStylePtr = source;
    if (!destination || !source || !st.readEnd || source >= st.readEnd) return kCopyMalformed;
    const std::uint8_t* const end = st.readEnd;
    const std::uint8_t* p = source;
    // Time of events that are skipped with a plain `continue` collects here: a dropped note at
    // delta 10 and a kept one at delta 5 give a written delta of 15. The sum is 64 bits wide and
    // is checked against the four-group limit before it is written.
    std::uint64_t pending = 0;
    std::uint8_t previous = 0;
    // The length is reported on failure as well, counting what was written up to then.
    auto done = [&](int r) {
        length = std::uint32_t(st.acc_pbWriteStylePtr - destination);
        return r;
    };
    for (;;) {
        std::uint32_t delta = 0;
        if (!readQuantity(p, end, delta)) return done(kCopyMalformed);
        pending += delta;
        if (p >= end) return done(kCopyMalformed);
        std::uint8_t status = *p;
        const std::uint8_t* event = p;  // the status (or the first data byte under running status)
        if (status & 0x80) {
            ++p;
        } else if (previous) {
            status = previous;
        } else {
            return done(kCopyMalformed);
        }
        if (status < 0xF0) {
            // Set before the channel is tested, because data bytes that follow a dropped event may
            // still rely on its status.
            previous = status;
            // The mask catches C0 and D0 together, the two kinds with a single data byte: D3 & E0
            // is C0.
            const std::size_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (std::size_t(end - p) < n) return done(kCopyMalformed);
            const std::uint8_t d1 = p[0], d2 = n == 2 ? p[1] : 0;
            p += n;
            const std::uint8_t channel = status & 0x0F;
            if (map[channel] >= kTrackCount) continue;  // a dropped channel: its delta waits
            const std::uint8_t full[3] = {status, d1, d2};
            std::uint8_t owner = 0;
            const std::uint8_t id = acc_BChgStatusToPrmID(full, n + 1, owner);
            // The section start has already written this parameter, and R's own value would
            // override it. The flags are looked up by the source channel, before renumbering.
            if (id != kNoParameter && (st.acc_lRevoiceWriteDataFlg[owner] >> id & 1)) continue;
            const std::uint8_t out = std::uint8_t((status & 0xF0) | map[channel]);
            if ((status & 0xF0) == 0xB0 && d1 >= 98 && d1 <= 101) {
                // A selection: kept for the data entries, its delta dropped.
                std::uint8_t* select[] = {st.acc_bCtrlChgNrpnLsb, st.acc_bCtrlChgNrpnMsb, st.acc_bCtrlChgRpnLsb,
                                          st.acc_bCtrlChgRpnMsb};
                // Controllers 98..101 index the array in order: NRPN low, NRPN high, RPN low, RPN
                // high.
                select[d1 - 98][channel] = d2;
                std::uint8_t* other[2] = {d1 < 100 ? st.acc_bCtrlChgRpnMsb : st.acc_bCtrlChgNrpnMsb,
                                          d1 < 100 ? st.acc_bCtrlChgRpnLsb : st.acc_bCtrlChgNrpnLsb};
                // RPN and NRPN exclude each other, so the newest selection clears the other kind
                // and a data entry finds at most one.
                other[0][channel] = other[1][channel] = kNoSelection;
                pending = 0;
                continue;
            }
            if ((status & 0xF0) == 0xB0 && d1 == 6) {
                if (pending > 0x0FFFFFFF) return done(kCopyMalformed);
                int r = kCopyDone;
                if (st.acc_bCtrlChgRpnMsb[channel] != kNoSelection)
                    r = acc_OWriteRpnEvnt(std::uint32_t(pending), out, st.acc_bCtrlChgRpnMsb[channel],
                                          st.acc_bCtrlChgRpnLsb[channel], d2);
                else if (st.acc_bCtrlChgNrpnMsb[channel] != kNoSelection)
                    r = acc_OWriteNrpnEvnt(std::uint32_t(pending), out, st.acc_bCtrlChgNrpnMsb[channel],
                                           st.acc_bCtrlChgNrpnLsb[channel], d2);
                else
                    continue;  // a data entry without a selection is dropped
                if (r) return done(r);
                pending = 0;
                continue;
            }
            if (pending > 0x0FFFFFFF) return done(kCopyMalformed);
            if (acc_PSWriteLongDataNext(std::uint32_t(pending)) || putStatus(out) || put(d1) || (n == 2 && put(d2)))
                return done(kCopyNoRoom);
            pending = 0;
            continue;
        }
        // System exclusive and meta events end the running status of the source.
        previous = 0;
        // Other statuses from F0 up have no place in a MIDI file track, and their length would be
        // unknown.
        if (status != 0xF0 && status != 0xF7 && status != 0xFF) return done(kCopyMalformed);
        std::uint8_t type = 0;
        if (status == 0xFF) {
            if (p >= end) return done(kCopyMalformed);
            type = *p++;
        }
        // Remembered so that the length bytes are copied exactly as R wrote them, along with the
        // body.
        const std::uint8_t* lengthAt = p;
        std::uint32_t bodyLength = 0;
        if (!readQuantity(p, end, bodyLength) || bodyLength > std::size_t(end - p)) return done(kCopyMalformed);
        // Event lengths are held in 8 bits: longer events are not copied.
        if (std::size_t(p - lengthAt) + bodyLength + (status == 0xFF ? 1 : 0) > 255) return done(kCopyMalformed);
        const std::uint8_t* body = p;
        p += bodyLength;
        if (status == 0xF0) {
            std::uint8_t owner = 0;
            const std::uint8_t id = acc_BChgStatusToPrmID(event, std::size_t(p - event), owner);
            if (id != kNoParameter && (st.acc_lRevoiceWriteDataFlg[owner] >> id & 1)) continue;
        }
        if (pending > 0x0FFFFFFF) return done(kCopyMalformed);
        if (acc_PSWriteLongDataNext(std::uint32_t(pending)) || put(status)) return done(kCopyNoRoom);
        // The next channel message repeats its status.
        st.acc_bWriteStatusByte = status == 0xFF ? 0 : status;
        pending = 0;
        if (status == 0xFF && type == 0x51 && bodyLength == 3) {
            const std::uint32_t tempo = (std::uint32_t(body[0]) << 16) | (std::uint32_t(body[1]) << 8) | body[2];
            const std::uint64_t rTempo = st.acc_psReadStyleHeader ? st.acc_psReadStyleHeader->lTempo : 0;
            const std::uint64_t wTempo = st.acc_psWriteStyleHeader ? st.acc_psWriteStyleHeader->lTempo : 0;
            // The tempo is scaled in thousandths of R's: 600000 against R's 500000 gives 1200, and
            // with W at 400000 the result is 480000. If R has no tempo, the event takes W's. The
            // product can pass 32 bits, hence the 64-bit type; the cap keeps the result in three
            // bytes.
            const std::uint64_t ratio = rTempo ? std::uint64_t(tempo) * 1000 / rTempo : 1000;
            const std::uint64_t scaled = std::min<std::uint64_t>(ratio * wTempo / 1000, 0xFFFFFF);
            if (putAll({0x51, 0x03, std::uint8_t(scaled >> 16), std::uint8_t(scaled >> 8), std::uint8_t(scaled)}))
                return done(kCopyNoRoom);
            continue;
        }
        if (status == 0xFF && put(type)) return done(kCopyNoRoom);
        // The loop walks R with its own pointer p; the shared read cursor is set just for this
        // copy.
        st.acc_pbReadStylePtr = lengthAt;
        if (const int r = acc_BCopyDataNext(std::size_t(p - lengthAt))) return done(r);
        if (status == 0xFF && type == 0x01) priorityMark(body, bodyLength, s);
        // The only successful way out. Data that ends without an end-of-track event runs into the
        // end of R's image and is reported as malformed.
        if (status == 0xFF && type == 0x2F) return done(kCopyDone);
    }
}

void acc_VGetWritePartAssignTrkTbl(int s, std::uint8_t table[kTrackCount]) {
    partAssign(st.acc_psWriteStyleHeader, s, table);
}

void acc_VGetReadPartAssignTrkTbl(int r, std::uint8_t table[kTrackCount]) {
    partAssign(st.acc_psReadStyleHeader, r, table);
}

std::int64_t acc_LCopyCtabData(std::uint8_t* destination, const std::uint8_t* source,
                               const std::uint8_t map[kTrackCount]) {
    st.acc_pbWriteStylePtr = destination;
    const std::uint8_t* end = st.readEnd;
    if (!destination || !source || !end) return -1;
    for (const std::uint8_t* p = source; p < end && *p != 0xFF;) {
        // A record cut short by the end of R's image ends the block.
        if (end - p < 8) break;
        const std::uint32_t recordLength = be32(p + 4);
        if (recordLength > std::uint32_t(end - p) - 8) break;
        const std::size_t whole = 8 + std::size_t(recordLength);
        // A body of at least one byte is enough here, since only the channel at byte 8 is read.
        // Records of other types aren't carried over.
        if (std::memcmp(p, "Ctb2", 4) == 0 && recordLength >= 1 && p[8] < kTrackCount && map[p[8]] < kTrackCount) {
            for (std::size_t i = 0; i < whole; ++i)
                if (put(i == 8 ? map[p[8]] : p[i])) return -1;
        }
        p += whole;
    }
    // The end mark is written even if no record was kept, so the smallest block is one byte and 0
    // is not a possible result.
    if (put(0xFF)) return -1;
    return st.acc_pbWriteStylePtr - destination;
}

}  // namespace Arrangio::accomp
