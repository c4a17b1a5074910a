#include "midi/rtpmidi/JournalSender.h"

#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"

namespace nw::rtpmidi {
namespace {

void listInit(NumberList& l) {
    l.head = l.tail = kNoLink;
    l.count = 0;
    std::memset(l.present, 0, sizeof l.present);
}

void listRemove(NumberList& l, std::uint8_t n) {
    if (!l.present[n]) return;
    const std::uint8_t p = l.prev[n], q = l.next[n];
    if (p == kNoLink) l.head = q; else l.next[p] = q;
    if (q == kNoLink) l.tail = p; else l.prev[q] = p;
    l.present[n] = false;
    --l.count;
}

// Moves number n to the end (the newest change) with its new value.
void listTouch(NumberList& l, std::uint8_t n, std::uint16_t sequence, std::uint8_t value) {
    listRemove(l, n);
    l.prev[n] = l.tail;
    l.next[n] = kNoLink;
    if (l.tail == kNoLink) l.head = n; else l.next[l.tail] = n;
    l.tail = n;
    l.present[n] = true;
    ++l.count;
    l.sequence[n] = sequence;
    l.s[n] = 0;
    l.value[n] = value;
}

void listAge(NumberList& l) {
    for (std::uint8_t n = l.head; n != kNoLink; n = l.next[n]) l.s[n] = 1;
}

bool listChanged(const NumberList& l) {
    for (std::uint8_t n = l.head; n != kNoLink; n = l.next[n])
        if (l.s[n] == 0) return true;
    return false;
}

// Drops every entry of sequence or older; true when the list held anything.
bool listTrim(NumberList& l, std::uint16_t sequence) {
    const bool had = l.count > 0;
    for (std::uint8_t n = l.head; n != kNoLink;) {
        const std::uint8_t next = l.next[n];
        if (!seqNewer(l.sequence[n], sequence)) listRemove(l, n);
        n = next;
    }
    return had;
}

void considerOldest(std::int32_t& oldest, std::uint16_t s) {
    if (oldest < 0 || seqNewer(static_cast<std::uint16_t>(oldest), s)) oldest = s;
}

void resetParameters(ChannelJournal& c) {
    c.registered = ParameterTracking{};
    c.nonRegistered = ParameterTracking{};
    c.selected = 0;
    c.registeredMarked = 0;
    std::memset(c.nonRegisteredMarked, 0, sizeof c.nonRegisteredMarked);
}

void channelInit(ChannelJournal& c) {
    c.programPresent = false;
    c.bank = ProgramBank{};
    listInit(c.controllers);
    resetParameters(c);
    c.bendPresent = false;
    listInit(c.notes);
}

// Whether the selected parameter already got a data entry MSB (then its data
// entry and increment controllers stay out of chapter C).
bool selectedMarked(const ChannelJournal& c) {
    if (c.selected == 1 && c.registered.halves == 3) {
        const std::uint32_t n = (std::uint32_t{c.registered.msb} << 7) | c.registered.lsb;
        return n < 6 && (c.registeredMarked & (1u << n)) != 0;
    }
    if (c.selected == 2 && c.nonRegistered.halves == 3) {
        const std::uint32_t n = (std::uint32_t{c.nonRegistered.msb} << 7) | c.nonRegistered.lsb;
        return (c.nonRegisteredMarked[n >> 3] & (0x80u >> (n & 7))) != 0;
    }
    return false;
}

// Data entry MSB: marks the selected parameter when it lies in its map; true when marked.
bool markSelected(ChannelJournal& c) {
    if (c.selected == 1 && c.registered.halves == 3) {
        const std::uint32_t n = (std::uint32_t{c.registered.msb} << 7) | c.registered.lsb;
        if (n >= 6) return false;
        c.registeredMarked = static_cast<std::uint8_t>(c.registeredMarked | (1u << n));
        return true;
    }
    if (c.selected == 2 && c.nonRegistered.halves == 3) {
        const std::uint32_t n = (std::uint32_t{c.nonRegistered.msb} << 7) | c.nonRegistered.lsb;
        c.nonRegisteredMarked[n >> 3] = static_cast<std::uint8_t>(c.nonRegisteredMarked[n >> 3] | (0x80u >> (n & 7)));
        return true;
    }
    return false;
}

void selectParameter(ChannelJournal& c, std::uint8_t number, std::uint8_t value) {
    const bool registered = number >= 100;
    ParameterTracking& p = registered ? c.registered : c.nonRegistered;
    if (number == 101 || number == 99) {
        p.msb = value;
        p.halves = static_cast<std::uint8_t>(p.halves | 2);
    } else {
        p.lsb = value;
        p.halves = static_cast<std::uint8_t>(p.halves | 1);
    }
    c.selected = registered ? 1 : 2;
    if (registered && p.halves == 3 && p.msb == 127 && p.lsb == 127) c.selected = 0;  // the null parameter
}

void recordControl(ChannelJournal& c, std::uint16_t seq, std::uint8_t number, std::uint8_t value) {
    if (number == 120 || number >= 123) listInit(c.notes);
    if (number == 121) {
        bankResetControllers(c.bank);
        resetParameters(c);
        c.bendPresent = false;
    }
    switch (number) {
        // A bank select waiting for its program change is journaled in chapter
        // C: when the packet that carried it is lost, the program change may
        // still arrive, and chapter P only holds a bank a program change took.
        case 0:
            bankSelectMsb(c.bank, value);
            listRemove(c.controllers, 32);  // a new MSB clears the LSB
            break;
        case 32:
            if (!c.bank.hasPending) return;
            bankSelectLsb(c.bank, value);
            break;
        case 98: case 99: case 100: case 101:
            selectParameter(c, number, value);
            return;
        case 6:
            if (markSelected(c)) return;
            break;
        case 38: case 96: case 97:
            if (selectedMarked(c)) return;
            break;
        default: break;
    }
    listTouch(c.controllers, number, seq, value);
}

void recordChannel(JournalSenderState* j, std::uint16_t seq, const MidiMessage* m) {
    const std::uint8_t status = midiMsgByteAt(m, 0);
    ChannelJournal& c = j->channels[status & 0x0F];
    const std::uint8_t d1 = m->length > 1 ? midiMsgByteAt(m, 1) : 0;
    const std::uint8_t d2 = m->length > 2 ? midiMsgByteAt(m, 2) : 0;
    switch (status & 0xF0) {
        case 0x80: listTouch(c.notes, d1, seq, 0); break;
        case 0x90: listTouch(c.notes, d1, seq, d2); break;
        case 0xB0: if (m->length == 3) recordControl(c, seq, d1, d2); break;
        case 0xC0:
            c.programPresent = true;
            c.programSequence = seq;
            c.programS = 0;
            c.program = d1;
            bankTakeProgram(c.bank);
            listRemove(c.controllers, 0);  // chapter P holds the bank from here on
            listRemove(c.controllers, 32);
            break;
        case 0xE0:
            c.bendPresent = true;
            c.bendSequence = seq;
            c.bendS = 0;
            c.bendFirst = d1;
            c.bendSecond = d2;
            break;
        default: break;  // aftertouch: not journaled
    }
}

}  // namespace

bool sequencerRecord(SequencerJournal& q, std::uint16_t seq, const MidiMessage* m) {
    const std::uint8_t status = midiMsgByteAt(m, 0);
    switch (status) {
        case 0xF2: {
            if (m->length != 3) return false;
            const std::uint32_t p = (std::uint32_t{midiMsgByteAt(m, 2)} << 7) | midiMsgByteAt(m, 1);
            q.d = 0;
            q.clock = (6 * p) & 0x7FFFF;
            q.c = (p != 0 || (q.n != 0 && q.runningAfterContinue)) ? 1 : 0;
            break;
        }
        case 0xF8:
            if (q.n != 0 || !q.transportSeen) {
                if (q.d == 0) {
                    q.d = 1;
                } else {
                    q.clock = (q.clock + 1) & 0x7FFFF;
                    q.c = 1;
                }
            }
            break;
        case 0xFA:
            if (q.n == 0) {
                q.n = 1;
                q.d = q.c = 0;
                q.clock = 0;
                q.runningAfterContinue = false;
            }
            q.transportSeen = true;
            break;
        case 0xFB:
            if (q.n == 0) {
                if (!q.transportSeen) {
                    q.d = 0;
                    q.clock = 0;
                }
                q.n = 1;
                q.c = 1;
                q.runningAfterContinue = true;
            }
            q.transportSeen = true;
            break;
        case 0xFC:
            if (!q.transportSeen) {
                q.d = q.c = 0;
                q.clock = 0;
            }
            q.n = 0;
            q.transportSeen = true;
            break;
        default: return false;
    }
    q.present = true;
    q.sequence = seq;
    q.s = 0;
    return true;
}

namespace {

struct Writer {
    std::uint8_t* dst;
    std::uint32_t capacity;
    std::uint32_t pos = 0;
    bool full = false;
    void put(std::uint32_t byte) {
        if (pos >= capacity) {
            full = true;
            return;
        }
        dst[pos++] = static_cast<std::uint8_t>(byte);
    }
};

// Writes the channel's chapters after its 3-byte header; false when it holds none.
bool encodeChannel(const ChannelJournal& c, std::uint32_t chan, Writer& w) {
    const bool noteChapter = c.notes.count > 0;
    if (!c.programPresent && c.controllers.count == 0 && !c.bendPresent && !noteChapter) return false;
    const std::uint32_t start = w.pos;
    w.pos += 3;
    if (w.pos > w.capacity) {
        w.full = true;
        return true;
    }
    std::uint32_t s = 1;
    if (c.programPresent) {
        w.put((std::uint32_t{c.programS} << 7) | c.program);
        w.put((std::uint32_t{c.bank.bank.b} << 7) | c.bank.bank.msb);
        w.put((std::uint32_t{c.bank.bank.x} << 7) | c.bank.bank.lsb);
        s &= c.programS;
    }
    if (c.controllers.count > 0) {
        const std::uint32_t cs = listChanged(c.controllers) ? 0 : 1;
        w.put((cs << 7) | (c.controllers.count - 1u));
        for (std::uint8_t n = c.controllers.head; n != kNoLink; n = c.controllers.next[n]) {
            w.put((std::uint32_t{c.controllers.s[n]} << 7) | n);
            w.put(c.controllers.value[n]);
        }
        s &= cs;
    }
    if (c.bendPresent) {
        w.put((std::uint32_t{c.bendS} << 7) | c.bendFirst);
        w.put(c.bendSecond);
        s &= c.bendS;
    }
    if (noteChapter) {
        std::uint8_t offbits[16] = {};
        std::uint32_t on = 0;
        std::int32_t low = -1, high = -1;
        bool recentOff = false;
        for (std::uint8_t n = c.notes.head; n != kNoLink; n = c.notes.next[n]) {
            if (c.notes.value[n] != 0) {
                ++on;
                continue;
            }
            offbits[n >> 3] = static_cast<std::uint8_t>(offbits[n >> 3] | (0x80u >> (n & 7)));
            if (low < 0 || (n >> 3) < low) low = n >> 3;
            if ((n >> 3) > high) high = n >> 3;
            if (c.notes.s[n] == 0) recentOff = true;
        }
        if (low < 0) {
            low = 15;
            high = on == 128 ? 0 : 1;
        }
        w.put((recentOff ? 0u : 0x80u) | (on == 128 ? 127u : on));
        w.put((static_cast<std::uint32_t>(low) << 4) | static_cast<std::uint32_t>(high));
        for (std::uint8_t n = c.notes.head; n != kNoLink; n = c.notes.next[n]) {
            if (c.notes.value[n] == 0) continue;
            w.put((std::uint32_t{c.notes.s[n]} << 7) | n);
            w.put(c.notes.value[n]);  // Y 0
        }
        for (std::int32_t i = low; i <= high; ++i) w.put(offbits[i]);
        if (listChanged(c.notes)) s = 0;
    }
    if (w.full) return true;
    const std::uint32_t length = w.pos - start;
    w.dst[start] = static_cast<std::uint8_t>((s << 7) | (chan << 3) | ((length >> 8) & 3));
    w.dst[start + 1] = static_cast<std::uint8_t>(length & 0xFF);
    w.dst[start + 2] = static_cast<std::uint8_t>((c.programPresent ? 0x80 : 0) | (c.controllers.count > 0 ? 0x40 : 0) |
                                                 (c.bendPresent ? 0x10 : 0) | (noteChapter ? 0x08 : 0));
    return true;
}

}  // namespace

void journalSenderInit(JournalSenderState* j, bool sequencerChapter, bool sysexChapter) {
    j->started = false;
    j->sequencer = sequencerChapter;
    j->sysex = sysexChapter;
    j->x.head = j->x.tail = 0;
    j->x.count = 0;
    j->x.dataBytes = 0;
    j->reserved.store(0, std::memory_order_relaxed);
    j->lastSequence = j->checkpoint = 0;
    for (ChannelJournal& c : j->channels) channelInit(c);
    j->q = SequencerJournal{};
}

void journalSenderStart(JournalSenderState* j, std::uint16_t sequence) {
    j->started = true;
    j->lastSequence = j->checkpoint = sequence;
}

std::int32_t journalReserve(JournalSenderState* j, const MidiMessage* m) {
    if (!j->sysex || !midiMsgIsSysExData(m)) return 0;
    if (j->reserved.fetch_add(1, std::memory_order_acq_rel) >= kSysExLogs) {
        j->reserved.fetch_sub(1, std::memory_order_acq_rel);
        return kApiNoRoom;
    }
    return 0;
}

void journalUnreserve(JournalSenderState* j, const MidiMessage* m) {
    if (j->sysex && midiMsgIsSysExData(m)) j->reserved.fetch_sub(1, std::memory_order_acq_rel);
}

std::int32_t journalRecord(JournalSenderState* j, std::uint16_t sequence, MidiMessageRing* queue, std::uint32_t count) {
    for (ChannelJournal& c : j->channels) {
        c.programS = 1;
        c.bendS = 1;
        listAge(c.controllers);
        listAge(c.notes);
    }
    j->q.s = 1;
    for (std::uint32_t i = j->x.head; i != j->x.tail; i = (i + 1) % (kSysExLogs + 1)) j->x.logs[i].s = 1;
    j->lastSequence = sequence;
    std::int32_t rc = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        MidiMessage* m = msgRingAt(queue, i);
        if (m == nullptr) break;
        if (m->kind == kKindChannel) {
            recordChannel(j, sequence, m);
        } else if (j->sequencer && (m->kind == kKindRealTime || m->kind == kKindSystemCommon)) {
            sequencerRecord(j->q, sequence, m);
        } else if (j->sysex && midiMsgIsSysExData(m)) {
            const std::uint32_t next = (j->x.tail + 1) % (kSysExLogs + 1);
            if (next == j->x.head) {  // cannot happen while every queued message holds a reservation
                rc = kApiNoRoom;
                continue;
            }
            SysExLog& log = j->x.logs[j->x.tail];
            sysexLogDescribe(j->x, log, m);
            log.sequence = sequence;
            j->x.tail = next;
            midiMsgDetach(m);  // the log holds the bytes now
        }
    }
    return rc;
}

namespace {

// Chapter X: every log, oldest first; the first byte's S is the chapter's.
void encodeSysEx(const SysExLogRing& x, Writer& w, std::uint32_t& s) {
    std::uint32_t chapterS = 1;
    for (std::uint32_t i = x.head; i != x.tail; i = (i + 1) % (kSysExLogs + 1)) chapterS &= x.logs[i].s;
    bool firstLog = true;
    for (std::uint32_t i = x.head; i != x.tail && !w.full; i = (i + 1) % (kSysExLogs + 1)) {
        const SysExLog& log = x.logs[i];
        const std::uint32_t sBit = firstLog ? chapterS : log.s;
        firstLog = false;
        w.put((sBit << 7) | 0x20u | (std::uint32_t{log.f} << 4) | (std::uint32_t{log.d} << 3) | 0x04u | log.sta);
        w.put(log.count);
        if (log.f != 0) {
            std::uint8_t vlq[4];
            const std::int32_t n = vlqEncode(log.first, vlq, sizeof vlq);
            for (std::int32_t k = 0; k < n; ++k) w.put(vlq[k]);
        }
        if (log.d != 0) {
            const std::uint64_t last = log.message.length - 2;
            for (std::uint64_t k = 1; k <= last; ++k) w.put(midiMsgByteAt(&log.message, k) | (k == last ? 0x80u : 0u));
        }
    }
    s &= chapterS;
}

}  // namespace

std::int32_t journalEncode(const JournalSenderState* j, std::uint8_t* dst, std::uint32_t capacity) {
    if (capacity > 1200) capacity = 1200;
    if (capacity < 3) return kApiNoRoom;
    Writer w{dst, capacity, 3};
    // System journal: only chapters Q and X produce bytes here.
    std::uint32_t y = 0, sysS = 1;
    const bool sequencerChapter = j->sequencer && j->q.present;
    const bool sysexChapter = j->sysex && j->x.head != j->x.tail;
    if (sequencerChapter || sysexChapter) {
        const SequencerJournal& q = j->q;
        const std::uint32_t start = w.pos;
        w.pos += 2;
        if (w.pos > capacity) return kApiNoRoom;
        if (sequencerChapter) {
            const std::uint32_t first = (std::uint32_t{q.s} << 7) | (std::uint32_t{q.n} << 6) |
                                        (std::uint32_t{q.d} << 5) | (std::uint32_t{q.c} << 4);
            if (q.c == 0) {
                w.put(first);
            } else {
                w.put(first | ((q.clock >> 16) & 7));
                w.put((q.clock >> 8) & 0xFF);
                w.put(q.clock & 0xFF);
            }
            sysS = q.s;
        }
        if (sysexChapter) encodeSysEx(j->x, w, sysS);
        if (w.full) return kApiNoRoom;
        const std::uint32_t length = w.pos - start;
        dst[start] = static_cast<std::uint8_t>((sysS << 7) | (sequencerChapter ? 0x10 : 0) | (sysexChapter ? 0x04 : 0) |
                                               ((length >> 8) & 3));
        dst[start + 1] = static_cast<std::uint8_t>(length & 0xFF);
        y = 1;
    }
    std::uint32_t channels = 0, s = sysS;
    for (std::uint32_t chan = 0; chan < 16; ++chan) {
        const std::uint32_t start = w.pos;
        if (!encodeChannel(j->channels[chan], chan, w)) continue;
        if (w.full) return kApiNoRoom;
        s &= dst[start] >> 7;
        ++channels;
    }
    const std::uint32_t a = channels > 0 ? 1 : 0;
    dst[0] = static_cast<std::uint8_t>((s << 7) | (y << 6) | (a << 5) | (channels > 0 ? channels - 1 : 0));
    dst[1] = static_cast<std::uint8_t>(j->checkpoint >> 8);
    dst[2] = static_cast<std::uint8_t>(j->checkpoint & 0xFF);
    return static_cast<std::int32_t>(w.pos);
}

std::int32_t journalCheckpoint(JournalSenderState* j, std::uint16_t sequence) {
    if (!j->started || seqNewer(sequence, j->lastSequence)) return kApiInvalid;
    const std::uint16_t next = static_cast<std::uint16_t>(sequence + 1);
    // A late or repeated acknowledgement would move back to history that is gone.
    if (seqNewer(j->checkpoint, next)) return 0;
    j->checkpoint = next;
    bool held = false;
    for (ChannelJournal& c : j->channels) {
        if (c.programPresent) {
            held = true;
            if (!seqNewer(c.programSequence, sequence)) c.programPresent = false;
        }
        if (c.bendPresent) {
            held = true;
            if (!seqNewer(c.bendSequence, sequence)) c.bendPresent = false;
        }
        held = listTrim(c.controllers, sequence) || held;
        held = listTrim(c.notes, sequence) || held;
    }
    if (j->q.present) {
        held = true;
        if (!seqNewer(j->q.sequence, sequence)) j->q.present = false;
    }
    if (j->x.head != j->x.tail) held = true;
    while (j->x.head != j->x.tail && !seqNewer(j->x.logs[j->x.head].sequence, sequence)) {
        sysexLogDropOldest(j->x);
        j->reserved.fetch_sub(1, std::memory_order_acq_rel);
    }
    return held ? 0 : -1;
}

std::int32_t journalOldest(const JournalSenderState* j) {
    std::int32_t oldest = -1;
    for (const ChannelJournal& c : j->channels) {
        if (c.programPresent) considerOldest(oldest, c.programSequence);
        if (c.bendPresent) considerOldest(oldest, c.bendSequence);
        for (const NumberList* l : {&c.controllers, &c.notes})
            for (std::uint8_t n = l->head; n != kNoLink; n = l->next[n]) considerOldest(oldest, l->sequence[n]);
    }
    if (j->q.present) considerOldest(oldest, j->q.sequence);
    if (j->x.head != j->x.tail) considerOldest(oldest, j->x.logs[j->x.head].sequence);
    return oldest;
}

}  // namespace nw::rtpmidi
