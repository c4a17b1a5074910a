// Stage 3 of the full save: each section as its marker, its text, the
// revoice events, then its 17 streams (the section sequence and 16 track
// sequences) merged into one at the file's resolution, with a status byte
// before every channel event, then the note ends; the track's end.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cstring>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/load/PartRecordBytes.h"
#include "Arrangio/accomp/frame/PubUtil.h"
#include "Arrangio/accomp/save/SaveState.h"
#include "Arrangio/accomp/spread/SeqCopy.h"
#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::accomp {

namespace {

// Every function here works on this one shared state, and a save that stops half way resumes from
// it, so the cursors and steps in it must survive between calls.
SaverState& sv = acc_sSaver;

// Stands for "no number selected": beginSection() fills the RPN and NRPN bytes with it, and a data
// entry that finds it in either byte is dropped.
constexpr std::uint8_t kNone = 127;
constexpr std::int64_t kTailFrom = 1024;  // longer event data goes straight from the image

// kBegin has to stay 0, because acc_BSaveSetupEnd() starts this stage by setting sectionStep to 0.
// kEnd leads back to kMarker until no section is left; a pattern save goes from kMarker straight
// to kMerge.
enum SectionStep : std::uint8_t { kBegin = 0, kMarker, kText, kRevoice, kMerge, kEnd, kTrackEnd };

const std::uint8_t* base(const StyleHeader* h) { return reinterpret_cast<const std::uint8_t*>(h); }

bool readQuantity(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) {
    return pub_OReadQuantity(p, end, value);
}

// Parses the stream's next event; a stream whose data ends, breaks or
// reaches its end of track closes.
void parseNext(SaveStream& st) {
    // Works on a copy of the read position, so st.next moves only once a whole event has been
    // checked.
    const std::uint8_t* p = st.next;
    std::uint32_t delta = 0;
    if (!st.open || !readQuantity(p, st.end, delta) || p >= st.end) {
        st.open = false;
        return;
    }
    std::uint8_t status = *p;
    // Without a status byte the last one is reused, but only a channel status. After a SysEx or
    // meta event st.status holds 0xF0 or above, so a data byte there closes the stream.
    if (status & 0x80) ++p;
    else if (st.status >= 0x80 && st.status < 0xF0) status = st.status;
    else {
        st.open = false;
        return;
    }
    // Times are absolute ticks from the section's start. Dropped events count too: deltas of 10
    // and 20 put the second event at 30 whether or not the first is written.
    st.time += delta;
    st.type = 0;
    if (status < 0xF0) {
        // The mask maps both 0xCn and 0xDn to 0xC0, the two channel messages with a single data
        // byte.
        const std::uint32_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
        if (std::uint32_t(st.end - p) < n) {
            st.open = false;
            return;
        }
        st.data = p;
        st.length = n;
        st.status = status;
        st.next = p + n;
        return;
    }
    if (status == 0xFF) {
        if (p >= st.end) {
            st.open = false;
            return;
        }
        st.type = *p++;
    }
    std::uint32_t n = 0;
    // Closes the stream on other system statuses, on a length that runs past the data, and on end
    // of track, since the merged track gets a single end of its own.
    if ((status != 0xFF && status != 0xF0 && status != 0xF7) || !readQuantity(p, st.end, n) ||
        n > std::uint32_t(st.end - p) || (status == 0xFF && st.type == 0x2F)) {
        st.open = false;
        return;
    }
    st.status = 0;  // SysEx and meta events end the running status
    st.data = p;
    st.length = n;
    st.next = p + n;
    st.open = true;
    // Keep the event's own status for the writer.
    st.status = status == 0xFF ? 0xFF : status;
}

void openStream(SaveStream& st, const StyleHeader* h, std::int32_t offset) {
    st = SaveStream{};
    // A zero or negative offset means no sequence, and the eight header bytes must fit in the
    // image before they are read.
    if (offset <= 0 || offset + 8 > h->lTotalSize) return;
    const std::uint8_t* block = base(h) + offset;
    // The length is big-endian in bytes 4 to 7 of the chunk header: 00 00 01 2C gives 300.
    const std::uint32_t n = (std::uint32_t(block[4]) << 24) | (block[5] << 16) | (block[6] << 8) | block[7];
    if (n > std::uint32_t(h->lTotalSize - offset - 8)) return;
    st.next = block + 8;
    st.end = block + 8 + n;
    st.open = true;
    // The first event is parsed at once because nextStream() compares the times of events already
    // parsed.
    parseNext(st);
}

bool drumNrpn(std::uint8_t msb) {
    return (msb >= 20 && msb <= 31) || msb == 48 || msb == 49 || msb == 52 || msb == 53;
}

bool inRange(std::uint8_t v, std::uint8_t lo, std::uint8_t hi) { return v >= lo && v <= hi; }

// True when the revoice events of this section have already set this record byte on the channel;
// the stream's own event would override it and is dropped. The range test lets callers pass -1 for
// "no record byte" and keeps the shift below 64.
bool flagged(std::uint8_t channel, int parameter) {
    return parameter >= 0 && parameter < 64 && (sv.acc_lRvceDataFlg[channel] >> parameter) & 1;
}

std::uint8_t writeDelta(std::uint64_t time) {
    // Converts both absolute positions and subtracts, so rounding does not add up. If the
    // conversion halved and cut off, events at 1, 2 and 3 would get deltas 0, 1, 0, while
    // converting each step of 1 would give 0 every time. The subtraction is unsigned, so times
    // must not go backwards within a section.
    const std::uint64_t out = toFileTicks(time) - toFileTicks(sv.acc_lWriteSeqDeltaTime);
    sv.acc_lWriteSeqDeltaTime = time;
    // 0x0FFFFFFF is the largest value a four-byte variable-length quantity can hold.
    return wkQuantity(std::uint32_t(out > 0x0FFFFFFF ? 0x0FFFFFFF : out));
}

// The parsed event of `st` (stream index i) into the work buffer, or
// nothing when the rules drop it.
void channelEvent(const StyleHeader* h, int i, SaveStream& st) {
    const std::uint8_t status = st.status, kind = status & 0xF0, c = status & 0x0F;
    const std::uint8_t d1 = st.data[0], d2 = st.length > 1 ? st.data[1] : 0;
    const int s = sv.acc_bStyleSection;
    // The section sequence speaks only for channels whose track has no sequence of its own, and a
    // track sequence only for its own channel: status 0x94 in track stream 3 is dropped.
    if (i == kSectionStream ? h->ltTrkSeqOfs[s][c] > 0 : c != i) return;
    const bool muted = (sv.acc_hPartOnOff >> c) & 1;
    // nextStream() already passes over the streams of muted tracks, so this catches their events
    // in the section sequence. Program changes, pitch bend and aftertouch still go through.
    if (muted && (kind == 0x80 || kind == 0x90 || kind == 0xB0)) return;
    if (kind == 0x80 || kind == 0x90) {
        // Counts the notes still sounding so that kEnd can release them; a note-on with velocity 0
        // counts as a release. Two note-ons and one release of a key leave 1, and a stray release
        // leaves 0.
        std::uint8_t& count = sv.acc_bSeqNtOnBuf[c][d1 & 0x7F];
        if (kind == 0x90 && d2 > 0) {
            if (count < 255) ++count;
        } else if (count > 0) {
            --count;
        }
    }
    // Selection controllers are only remembered here, not written. The data entry then writes
    // selection and value together, so a dropped value leaves no selection behind in the file.
    if (kind == 0xB0) {
        switch (d1) {
            case 101: sv.rpnMsb[c] = d2; sv.selectedKind[c] = 1; return;
            case 100: sv.rpnLsb[c] = d2; sv.selectedKind[c] = 1; return;
            case 99: sv.nrpnMsb[c] = d2; sv.selectedKind[c] = 2; return;
            case 98: sv.nrpnLsb[c] = d2; sv.selectedKind[c] = 2; return;
            case 6: {
                const bool rpn = sv.selectedKind[c] == 1;
                const std::uint8_t msb = rpn ? sv.rpnMsb[c] : sv.nrpnMsb[c], lsb = rpn ? sv.rpnLsb[c] : sv.nrpnLsb[c];
                // Nothing was selected in this section, or one half of the number is missing or
                // 127, so the value has no target.
                if (sv.selectedKind[c] == 0 || msb == kNone || lsb == kNone) return;
                if (!rpn && drumNrpn(msb)) return;
                // Stays -1 for numbers without a record byte, which flagged() answers with false,
                // so those are written.
                int parameter = -1;
                if (rpn && msb == 0 && lsb <= 2) parameter = kPartRecordRpnBytes + lsb;
                if (!rpn && msb == 1) parameter = partRecordNrpnByte(lsb);
                if (flagged(c, parameter)) return;
                const std::uint8_t b = std::uint8_t(0xB0 | c);
                writeDelta(st.time);
                // Three control changes with zero deltas between them; the first one's delta is
                // written just above. RPN 0/0 with value 12 on channel 2 becomes B2 65 00, 00 B2
                // 64 00, 00 B2 06 0C.
                const std::uint8_t group[11] = {b, std::uint8_t(rpn ? 0x65 : 0x63), msb, 0, b, std::uint8_t(rpn ? 0x64 : 0x62),
                                                lsb, 0, b, 0x06, d2};
                wkPut(group, sizeof group);
                return;
            }
            default: {
                // Both bank select controllers test byte 12, which is enough because
                // recordEvents() marks bytes 12, 13 and 14 together.
                const int parameter = (d1 == 0 || d1 == 32) ? 12 : partRecordControllerByte(d1);
                if (flagged(c, parameter)) return;
                break;
            }
        }
    }
    if (kind == 0xC0 && flagged(c, 14)) return;
    if (kind == 0xE0 && flagged(c, 22)) return;
    writeDelta(st.time);
    // The status is written each time since the previous event may come from another stream, so
    // running status in the source does not carry over.
    wkByte(status);
    wkPut(st.data, st.length);
}

bool keptSysEx(const StyleHeader* h, const std::uint8_t* d, std::uint32_t n) {
    // The data starts after the SysEx length, so d[0] is the maker byte. The size test covers the
    // reads up to d[5].
    if (n < 6 || d[0] != 0x43 || (d[1] & 0xF0) != 0x10 || d[2] != 0x4C) return false;
    const std::uint8_t hh = d[3], mm = d[4], ll = d[5];
    if (hh == 0x08) {
        // mm is the part here; it must be below 16 for the shift and switched on in the revoice
        // part flags.
        if (mm > 15 || !((h->hRvcePartFlg >> mm) & 1)) return false;
        switch (ll) {
            case 0x11: case 0x20: case 0x21: case 0x22: case 0x72: case 0x73: case 0x76: case 0x77: break;
            default: return false;
        }
        static constexpr std::uint8_t kIds[][2] = {{0x11, 7},  {0x20, 30}, {0x21, 31}, {0x22, 32},
                                                   {0x72, 25}, {0x73, 24}, {0x76, 27}, {0x77, 26}};
        for (const auto& k : kIds)
            if (k[0] == ll && flagged(mm, k[1])) return false;
        return true;
    }
    // Only these address ranges pass: 43 10 4C 02 01 50 is kept, while 43 10 4C 02 01 40 is
    // dropped.
    if (hh == 0x02) return mm == 0x01 && (inRange(ll, 0x42, 0x55) || inRange(ll, 0x70, 0x75));
    if (hh == 0x03) return mm <= 1 && (inRange(ll, 2, 11) || inRange(ll, 32, 37) || inRange(ll, 48, 67));
    return false;
}

// A meta or SysEx event; the second piece is the tail of a long one.
void otherEvent(const StyleHeader* h, SaveStream& st, const std::uint8_t*& tail, std::int64_t& tailSize) {
    const std::uint8_t* d = st.data;
    const std::uint32_t n = st.length;
    if (st.status == 0xF0) {
        if (!keptSysEx(h, d, n)) return;
    } else if (st.status == 0xFF) {
        // Drops texts that start with "fn:" or "fn", one character and a colon, the form
        // sectionText() writes. The n >= 4 test guards d[3].
        if (st.type == 0x01 && n >= 3 && d[0] == 'f' && d[1] == 'n' && (d[2] == ':' || (n >= 4 && d[3] == ':')))
            return;
    } else {
        return;
    }
    // Comes after every drop test, so the time of a dropped event goes into the delta of the next
    // one written.
    writeDelta(st.time);
    wkByte(st.status);
    if (st.status == 0xFF) wkByte(st.type);
    // With a revoice tempo set, a tempo event is scaled by the relation of the style's tempo to
    // it. The three bytes are big-endian: 07 A1 20 is 500000. The result is capped to fit three
    // bytes again.
    if (st.status == 0xFF && st.type == 0x51 && n == 3 && h->lRvceTempo) {
        const std::uint64_t tempo = (std::uint32_t(d[0]) << 16) | (d[1] << 8) | d[2];
        std::uint64_t scaled = apm_LGetAbsTempo(tempo, apm_LGetRelTempo(h->lTempo, h->lRvceTempo));
        if (scaled > 0xFFFFFF) scaled = 0xFFFFFF;
        const std::uint8_t t[4] = {3, std::uint8_t(scaled >> 16), std::uint8_t(scaled >> 8), std::uint8_t(scaled)};
        wkPut(t, 4);
        return;
    }
    wkQuantity(n);
    // Long data is handed on as a pointer into the image and needs no room in the work buffer:
    // 1024 bytes are still copied, 1025 go out as the tail. The length is already written for
    // both.
    if (n > kTailFrom) {
        tail = d;
        tailSize = n;
    } else {
        wkPut(d, n);
    }
}

std::uint64_t sectionLength(const StyleHeader* h, int s) {
    // A whole note is four times the time base, and the denominator is a power of two. At 480
    // ticks in 3/4 (denominator 2) a bar is 480 * 3 * 4 >> 2 = 1440, so four measures last 5760.
    const std::uint64_t bar = (std::uint64_t(h->hTimeBase) * h->bBeatNumer * 4) >> (h->bBeatDenom & 31);
    return bar * h->btSectMeasure[s];
}

// Sections 0 to 15 form four groups of four; those from 16 up all give -1 and so compare as one
// group.
int groupOf(int s) { return s < 16 ? s / 4 : -1; }

// The next section to write, or -1.
int nextSection(StyleHeader* h) {
    for (int s = 0; s < kSectionCount; ++s) {
        if (!((sv.acc_lStyleWrSectFlg >> s) & 1)) continue;
        std::uint8_t* priority = nullptr;
        const std::uint8_t* def = acc_PGroupDefault(h, s, priority);
        // A group's default section waits until the others of its group are written. With 4 to 7
        // pending and 5 the default, the order is 4, 6, 7, 5.
        if (def && *def == s) {
            bool others = false;
            for (int t = 0; t < kSectionCount; ++t)
                others = others || (t != s && groupOf(t) == groupOf(s) && ((sv.acc_lStyleWrSectFlg >> t) & 1));
            if (others) continue;
        }
        return s;
    }
    return -1;
}

// The engine section of a map number in the caller's order, or -1.
int orderedSection(std::uint8_t value) {
    if (value > 19) return -1;
    const int s = styleconv::convFromCc03ToSection(value);
    // The result is checked because callers use it as a shift count and a section index.
    return s >= 0 && s < kSectionCount ? s : -1;
}

bool ordered(int s) {
    for (std::uint8_t v : sv.order)
        if (orderedSection(v) == s) return true;
    return false;
}

// The first section of the caller's order still to write, or -1.
int nextOrdered() {
    for (std::uint8_t v : sv.order) {
        const int s = orderedSection(v);
        // beginSection() clears the pending bit, so a section named twice in the order is written
        // once, at its first place.
        if (s >= 0 && ((sv.acc_lStyleWrSectFlg >> s) & 1)) return s;
    }
    return -1;
}

void marker(int s) {
    const SectMarkerName& m = acc_btSectMarkerName[s];
    // No delta is written here: the marker uses the one left open by acc_BSaveSetupEnd() or by the
    // end of the section before. Writing another would break the event framing.
    const std::uint8_t head[3] = {0xFF, 0x06, m.length};
    wkPut(head, 3);
    wkPut(reinterpret_cast<const std::uint8_t*>(m.text), m.length);
}

void sectionText(StyleHeader* h, int s) {
    // Enough for the longest text: "fn", a digit, the colon, twelve name characters and the zero
    // make 17.
    std::uint8_t text[20];
    int n = 0;
    text[n++] = 'f';
    text[n++] = 'n';
    std::uint8_t* priority = nullptr;
    const std::uint8_t* def = acc_PGroupDefault(h, s, priority);
    // Only the default section of a group carries its priority, and 255 leaves it out. Priority 2
    // and the name "Main A" give "fn2:Main A" plus the zero, length 11.
    if (def && *def == s && priority && *priority != 255) text[n++] = std::uint8_t('0' + *priority);
    text[n++] = ':';
    for (int i = 0; i < 12 && h->btSectName[s][i]; ++i) text[n++] = h->btSectName[s][i];
    text[n++] = 0;
    const std::uint8_t head[3] = {0, 0xFF, 0x01};
    wkPut(head, 3);
    wkQuantity(std::uint32_t(n));
    wkPut(text, n);
}

// The revoice events of the current section, one (part, slot) a call:
// slots 0..15 the part's tracks 15..0, slot 16 its QV parameters. False
// when done.
bool revoiceItem(const StyleHeader* h) {
    // The block holds 16 records of 40 bytes, 640 in all, and is skipped as a whole when it does
    // not fit in the image.
    if (h->lRvceOfs <= 0 || h->lRvceOfs + 640 > h->lTotalSize) return false;
    const std::uint8_t* block = base(h) + h->lRvceOfs;
    for (; sv.revoiceCursor < 8 * 17; ++sv.revoiceCursor) {
        // The cursor covers parts 15 down to 8 with 17 slots each: cursor 20 is part 14, slot 3,
        // and so track 12.
        const int part = 15 - sv.revoiceCursor / 17, slot = sv.revoiceCursor % 17;
        if (!((h->hRvcePartFlg >> part) & 1)) continue;
        // Records are stored from part 15 downwards, so part 14 starts at byte 40.
        const std::uint8_t* record = block + (15 - part) * 40;
        if (slot == 16) {
            writeRecordQv(record, std::uint8_t(part), true);
            ++sv.revoiceCursor;
            return true;
        }
        const int track = 15 - slot;
        if (!((acc_HChgRvcePartToTrk(std::uint8_t(part)) >> track) & 1)) continue;
        // The events go out on the track's channel, not the part's, and the bytes written are
        // noted per track for the merge to test with flagged().
        writeRecordEvents(record, std::uint8_t(track), true, &sv.acc_lRvceDataFlg[track]);
        // Returning skips the loop's own increment, so the cursor is moved here; otherwise the
        // same item would be written again on the next call.
        ++sv.revoiceCursor;
        return true;
    }
    return false;
}

void beginSection(StyleHeader* h, int s) {
    // Must be set before the mute loop below, since acc_HChgRvcePartToTrk() looks up the tracks in
    // this section.
    sv.acc_bStyleSection = std::uint8_t(s);
    sv.acc_lStyleWrSectFlg &= ~(1u << s);
    sv.acc_lWriteSeqDeltaTime = 0;
    sv.acc_lLengthDeltaTime = sectionLength(h, s);
    std::memset(sv.acc_bSeqNtOnBuf, 0, sizeof sv.acc_bSeqNtOnBuf);
    std::memset(sv.rpnMsb, kNone, sizeof sv.rpnMsb);
    std::memset(sv.rpnLsb, kNone, sizeof sv.rpnLsb);
    std::memset(sv.nrpnMsb, kNone, sizeof sv.nrpnMsb);
    std::memset(sv.nrpnLsb, kNone, sizeof sv.nrpnLsb);
    std::memset(sv.selectedKind, 0, sizeof sv.selectedKind);
    // Cleared for each section; a pattern save skips the revoice step, so there the flags stay
    // zero and no stream event is dropped for them.
    std::memset(sv.acc_lRvceDataFlg, 0, sizeof sv.acc_lRvceDataFlg);
    sv.acc_hPartOnOff = 0;
    // Mutes the tracks played by those of parts 8 to 15 that the revoice block does not switch on.
    // Without a block, or in a pattern save, nothing is muted.
    if (h->lRvceOfs > 0 && !sv.pattern)
        for (int part = 15; part >= 8; --part)
            if (!((h->hRvcePartFlg >> part) & 1)) sv.acc_hPartOnOff |= acc_HChgRvcePartToTrk(std::uint8_t(part));
    for (int t = 0; t < kTrackCount; ++t) openStream(sv.streams[t], h, h->ltTrkSeqOfs[s][t]);
    openStream(sv.streams[kSectionStream], h, h->ltSectSeqOfs[s]);
    sv.revoiceCursor = 0;
    sv.endChannel = 0;
}

// The stream whose event comes next within the section, or -1.
int nextStream() {
    int best = -1;
    // Ties go to the first in this order, as only an earlier time replaces the choice: at equal
    // times the section sequence comes first, then track 15 down to 0.
    const int order[17] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    for (int i : order) {
        const SaveStream& st = sv.streams[i];
        // An event exactly at the section's length is still written; a later one holds its stream
        // back until the section ends.
        if (!st.open || st.time > sv.acc_lLengthDeltaTime) continue;
        if (i < kSectionStream && ((sv.acc_hPartOnOff >> i) & 1)) continue;
        if (best < 0 || st.time < sv.streams[best].time) best = i;
    }
    return best;
}

}  // namespace

// Answers for the section in acc_bStyleSection, so it is meaningful only once beginSection() has
// set it.
std::uint16_t acc_HChgRvcePartToTrk(std::uint8_t part) { return acc_HChgRvcePartToTrkInSect(part, sv.acc_bStyleSection); }

// The union over all existing sections, which does not depend on the current section; the drum
// setup of the stage before uses it too. Without a header it is 0.
std::uint16_t acc_HChgRvcePartToTrkAllSect(std::uint8_t part) {
    const StyleHeader* h = sv.acc_psStyleHeader;
    std::uint16_t tracks = 0;
    for (int s = 0; h && s < kSectionCount; ++s)
        if ((h->lSectExistFlg >> s) & 1) tracks = std::uint16_t(tracks | acc_HChgRvcePartToTrkInSect(part, std::uint8_t(s)));
    return tracks;
}

std::uint16_t acc_HChgRvcePartToTrkInSect(std::uint8_t part, std::uint8_t s) {
    const StyleHeader* h = sv.acc_psStyleHeader;
    if (!h || s >= kSectionCount) return 0;
    std::uint16_t tracks = 0;
    const std::uint8_t* end = base(h) + h->lTotalSize;
    const auto recordsOf = [&](std::int32_t offset, auto&& visit) {
        if (offset <= 0 || offset >= h->lTotalSize) return;
        // Walks chunks of a four-byte id, a four-byte length and data until an 0xFF byte, the
        // image's end or a chunk that does not fit.
        for (const std::uint8_t* p = base(h) + offset; p < end && *p != 0xFF;) {
            if (end - p < 8) return;
            const std::uint32_t n = (std::uint32_t(p[4]) << 24) | (p[5] << 16) | (p[6] << 8) | p[7];
            // At least eight bytes remain at this point, so the subtraction cannot wrap. The
            // minimum length of 11 tested next makes byte 18, the last one read, part of the
            // record.
            if (n > std::uint32_t(end - p) - 8) return;
            // Only records whose part plays (partEdit bit 7) assign it.
            if (std::memcmp(p, "Ctb2", 4) == 0 && n >= 11 && (p[18] & 0x80)) visit(p);
            p += 8 + n;
        }
    };
    for (int t = 0; t < kTrackCount; ++t)
        recordsOf(h->ltTrkCtabOfs[s][t], [&](const std::uint8_t* r) {
            if (r[17] == part) tracks = std::uint16_t(tracks | (1u << t));
        });
    // The section's table counts only for tracks without a table of their own; there the record's
    // byte 8 names the track.
    if (h->ltSectCtabOfs[s] > 0) {
        recordsOf(h->ltSectCtabOfs[s], [&](const std::uint8_t* r) {
            if (r[17] == part && r[8] < 16 && h->ltTrkCtabOfs[s][r[8]] <= 0) tracks = std::uint16_t(tracks | (1u << r[8]));
        });
    } else if (part < 16 && h->ltTrkCtabOfs[s][part] <= 0) {
        // With no table for either the section or the track, a track plays the part of its own
        // number: part 9 gives bit 9, 0x0200.
        tracks = std::uint16_t(tracks | (1u << part));
    }
    return tracks;
}

std::uint8_t acc_BSaveStyleSection() {
    StyleHeader* h = sv.acc_psStyleHeader;
    // Each pass clears the work buffer, builds one step's bytes and writes them. The state moves
    // on before the write, so a call after kStageFull continues with the next step and does not
    // rebuild this one.
    for (;;) {
        wkClear();
        const std::uint8_t* tail = nullptr;
        std::int64_t tailSize = 0;
        switch (sv.sectionStep) {
            case kBegin: {
                std::uint32_t left = 0;
                for (int s = 0; s < kSectionCount; ++s)
                    if (((h->lSectExistFlg >> s) & 1) && h->ltSectSeqOfs[s] != 0 && (!sv.pattern || ordered(s)))
                        left |= 1u << s;
                sv.acc_lStyleWrSectFlg = left;
                // A style without any of the first 20 sections still gets one marker and one empty
                // bar before the end of track.
                if ((h->lSectExistFlg & 0xFFFFF) == 0) {
                    marker(0);
                    const std::uint64_t bar = (std::uint64_t(h->hTimeBase) * h->bBeatNumer * 4) >> (h->bBeatDenom & 31);
                    wkQuantity(std::uint32_t(toFileTicks(bar)));
                    sv.sectionStep = kTrackEnd;
                } else {
                    sv.sectionStep = kMarker;
                }
                break;
            }
            case kMarker: {
                const int s = sv.pattern ? nextOrdered() : nextSection(h);
                if (s < 0) {
                    sv.sectionStep = kTrackEnd;
                    continue;
                }
                beginSection(h, s);
                marker(s);
                sv.sectionStep = sv.pattern ? kMerge : kText;
                break;
            }
            case kText:
                sectionText(h, sv.acc_bStyleSection);
                sv.sectionStep = kRevoice;
                break;
            case kRevoice:
                if (!revoiceItem(h)) sv.sectionStep = kMerge;
                break;
            case kMerge: {
                const int i = nextStream();
                if (i < 0) {
                    sv.sectionStep = kEnd;
                    // Brings the time up to the full section length. This delta stays open for the
                    // first note end or, if no note is left sounding, for the next marker or the
                    // end of track.
                    writeDelta(sv.acc_lLengthDeltaTime);
                    break;
                }
                SaveStream& st = sv.streams[i];
                if (st.status < 0xF0) channelEvent(h, i, st);
                else otherEvent(h, st, tail, tailSize);
                // Only after the event is written, since parsing overwrites the data pointer,
                // length and status just used.
                parseNext(st);
                break;
            }
            case kEnd: {
                if (sv.endChannel >= 16) {
                    sv.sectionStep = kMarker;
                    continue;
                }
                // One channel a pass, which limits how much a single pass puts into the work
                // buffer.
                const std::uint8_t c = sv.endChannel++;
                for (int k = 0; k < 128 && sv.acc_lStyleWkSize + 4 <= kStyleWkSize; ++k)
                    for (int n = sv.acc_bSeqNtOnBuf[c][k]; n > 0 && sv.acc_lStyleWkSize + 4 <= kStyleWkSize; --n) {
                        // The release is a note-on with velocity 0, and the last byte is the zero
                        // delta of whatever follows. That keeps exactly one delta open after each
                        // release.
                        const std::uint8_t off[4] = {std::uint8_t(0x90 | c), std::uint8_t(k), 0, 0};
                        wkPut(off, 4);
                    }
                break;
            }
            default: {
                static const std::uint8_t eot[3] = {0xFF, 0x2F, 0x00};
                wkPut(eot, 3);
                sv.acc_bStylePart = 4;
                const std::uint8_t r = acc_BSaveStyleWriteDisk();
                // Runs after the end of track is written, so the length includes it. The field's
                // position and its own four bytes are taken off: a total of 1000 plus 50, with the
                // field at 18, gives 1028.
                if (!recordLength(sv.trackLengthAt, sv.acc_lStyleTotalSize + (sv.acc_lDataSize - sv.acc_lDataCount) -
                                                        sv.trackLengthAt - 4))
                    return kStageFailed;
                return r;
            }
        }
        // Steps that produced nothing, such as a dropped event, skip the write. A tail cannot be
        // lost this way, because its status and length are already in the buffer.
        if (sv.acc_lStyleWkSize > 0 && acc_BSaveStyleWriteDisk(tail, tailSize) == kStageFull) return kStageFull;
    }
}

}  // namespace Arrangio::accomp
