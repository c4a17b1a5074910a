#include "midi/rtpmidi/JournalReceiver.h"

#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"

namespace nw::rtpmidi {
namespace {

void channelInit(ReceivedChannel& c) {
    c.programValid = c.bendValid = false;
    c.bank = ProgramBank{};
    std::memset(c.controllerValid, 0, sizeof c.controllerValid);
    std::memset(c.noteValid, 0, sizeof c.noteValid);
    std::memset(c.noteVelocity, 0, sizeof c.noteVelocity);
}

void recordControl(ReceivedChannel& c, std::uint16_t seq, std::uint8_t number, std::uint8_t value) {
    if (number == 120 || number >= 123) {
        for (int n = 0; n < 128; ++n) {
            if (!c.noteValid[n] || c.noteVelocity[n] == 0) continue;
            c.noteVelocity[n] = 0;
            c.noteSequence[n] = seq;
        }
    }
    if (number == 121) {
        c.bendValid = false;
        c.bendSequence = seq;
        bankResetControllers(c.bank);
    }
    switch (number) {
        case 0: bankSelectMsb(c.bank, value); return;
        case 32: bankSelectLsb(c.bank, value); return;
        case 6: case 38: case 96: case 97: case 98: case 99: case 100: case 101: return;
        default: break;
    }
    c.controllerValid[number] = true;
    c.controllerSequence[number] = seq;
    c.controllerValue[number] = value;
}

void bringUp(std::uint16_t& s, std::uint16_t checkpoint) {
    if (static_cast<std::int16_t>(checkpoint - s) > 0) s = checkpoint;
}

// Bounded reads over one chapter's bytes.
struct Cursor {
    const std::uint8_t* p;
    std::uint32_t pos, end;
    bool take(std::uint32_t n) {
        if (n > end - pos) return false;
        pos += n;
        return true;
    }
    std::uint8_t at(std::uint32_t offset) const { return p[pos + offset]; }
    bool has(std::uint32_t n) const { return n <= end - pos; }
};

struct Walk {
    JournalReceiverState* j;
    RepairContext* ctx;
    bool commit;
    std::uint8_t channel = 0;
    std::uint8_t h = 0;

    void warn(std::int32_t code) { smallSetAdd(&j->warnings, static_cast<std::uint32_t>(code)); }

    // Appends a repair message to the delivery queue; false when it is full.
    bool inject(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint32_t length) {
        return injectBytes(static_cast<std::uint8_t>(status | channel), d1, d2, length);
    }
    bool injectBytes(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint32_t length) {
        if (!commit) return true;
        const std::uint8_t bytes[3] = {status, d1, d2};
        MidiMessage m;
        midiMsgInit(&m);
        midiMsgSetInline(&m, bytes, length);
        m.time = ctx->baseTime;
        m.sequence = ctx->sequence;
        if (msgRingPush(ctx->delivery, &m) != 0) {
            warn(kApiRepairQueueFull);
            warn(kApiRepairIncomplete);
            return false;
        }
        ++ctx->injected;
        journalReceiverRecord(j, ctx->sequence, &m);
        return true;
    }

    ReceivedChannel& state() { return j->channels[channel]; }

    std::int32_t sequencerError = 0;
    std::int32_t sysexError = 0;
    std::uint16_t checkpoint = 0;  // the journal's

    // Transport messages that bring the receiver's transport to the journal's.
    bool rt(std::uint8_t status) {
        if (injectBytes(status, 0, 0, 1)) return true;
        warn(kApiRepairIncomplete);
        return false;
    }
    void clocks(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) rt(0xF8);
    }
    std::int32_t songPosition(std::uint32_t clock) {
        if (clock > 98298 || clock % 6 != 0) return kApiInternal;
        const std::uint32_t p = clock / 6;
        if (!injectBytes(0xF2, static_cast<std::uint8_t>(p & 0x7F), static_cast<std::uint8_t>(p >> 7), 3))
            warn(kApiRepairIncomplete);
        return 0;
    }

    std::int32_t chapterQ(std::uint8_t n, std::uint8_t d, std::uint8_t cflag, std::uint32_t clock) {
        SequencerJournal& r = j->sequencerState;
        if (r.n == n && r.d == d && r.c == cflag && r.clock == clock) return 0;
        // Positions that a song position pointer cannot express make the repair fail before anything is sent.
        if (d == 0 && (clock > 98298 || clock % 6 != 0)) return kApiInternal;
        if (r.n == 0 && n != 0 && !r.transportSeen) rt(0xFC);
        const bool seen = r.transportSeen;
        const std::uint8_t go = cflag != 0 ? 0xFB : 0xFA;
        if (r.clock != clock) {
            constexpr std::uint32_t kHalf = 1u << 18, kWrap = 1u << 19;
            const bool journalLarger = clock > r.clock;
            const std::uint32_t raw = journalLarger ? clock - r.clock : r.clock - clock;
            bool ahead = journalLarger;
            if (raw > kHalf) {
                const bool smallerIsZeroAtStart = journalLarger ? (r.clock == 0 && r.d == 0) : (clock == 0 && d == 0);
                if (!smallerIsZeroAtStart) ahead = !journalLarger;
            }
            if (ahead) {
                if (cflag == 0) return kApiInternal;
                const std::uint32_t distance = (clock + (clock < r.clock ? kWrap : 0u) - r.clock) % 24;
                const std::uint32_t k = distance + (r.d == 0 ? 1u : 0u) - (d == 0 && distance + (r.d == 0 ? 1u : 0u) > 0 ? 1u : 0u);
                if (r.n == 0 && n != 0) rt(0xFB);
                if (r.n == 0 && n == 0 && seen) rt(0xFB);
                clocks(k);
                if (n == 0 && (r.n != 0 || seen)) rt(0xFC);
                return d == 0 ? songPosition(clock) : 0;
            }
            if (r.c == 0) return kApiInternal;
            const std::uint32_t m = clock % 24 + (d != 0 ? 1u : 0u);
            if (r.n != 0) rt(0xFC);  // restart: the start below with a leading stop
            rt(0xFA);
            if (clock == 0 && cflag != 0) {
                rt(0xFC);
                rt(0xFB);
            }
            clocks(m);
            if (n == 0) rt(0xFC);
            return d == 0 && clock != 0 ? songPosition(clock) : 0;
        }
        // Clocks equal: the first matching row for the two transport states.
        const bool rRun = r.n != 0, jRun = n != 0;
        const std::uint8_t rd = r.d, rc = r.c;
        const bool rZero = r.clock == 0;
        if (d == 0 && rd == 1 && !rZero) {
            if (rRun && !jRun) rt(0xFC);
            const std::int32_t e = songPosition(clock);
            if (!rRun && jRun) rt(0xFB);
            return e;
        }
        if (d == 0 && rd == 1 && rZero) {
            if (rRun) rt(0xFC);
            rt(go);
            if (!jRun) rt(0xFC);
            return 0;
        }
        if (d == 1 && rd == 0) {
            if (!rRun && (jRun || seen)) rt(0xFB);
            rt(0xF8);
            if (!jRun && (rRun || seen)) rt(0xFC);
            return 0;
        }
        if (!rRun && jRun && (rc == cflag || rZero)) {
            rt(go);
            if (go == 0xFA && d == 1) rt(0xF8);
            return 0;
        }
        if (rRun && !jRun && rc == cflag) {
            rt(0xFC);
            return 0;
        }
        if (rZero && rc == 1 && cflag == 0) {
            if (rRun) rt(0xFC);
            rt(0xFA);
            if (d == 1) rt(0xF8);
            if (!jRun) rt(0xFC);
            return 0;
        }
        if (rZero && rc == 0 && cflag == 1) {
            if (rRun) rt(0xFC);
            rt(0xFB);
            if (!jRun) rt(0xFC);
            return 0;
        }
        return kApiInternal;
    }

    std::int32_t chapterP(Cursor& c) {
        if (!c.has(3)) return kApiMalformed;
        const std::uint8_t program = c.at(0) & 0x7F, b = c.at(1) >> 7, msb = c.at(1) & 0x7F, lsb = c.at(2) & 0x7F;
        c.take(3);
        ReceivedChannel& r = state();
        bool bankSent = false;
        const bool hasBank = r.programValid && r.bank.bank.b != 0;
        if (b != 0 && (!hasBank || r.bank.bank.msb != msb)) {
            inject(0xB0, 0x00, msb, 3);
            inject(0xB0, 0x20, lsb, 3);
            bankSent = true;
        } else if (b != 0 && r.bank.bank.lsb != lsb) {
            inject(0xB0, 0x20, lsb, 3);
            bankSent = true;
        }
        if (bankSent || !r.programValid || r.program != program) inject(0xC0, program, 0, 2);
        return 0;
    }

    std::int32_t chapterC(Cursor& c) {
        if (!c.has(1)) return kApiMalformed;
        const std::uint32_t logs = (c.at(0) & 0x7Fu) + 1;
        c.take(1);
        if (!c.has(2 * logs)) return kApiMalformed;
        bool previousSent = false;
        for (std::uint32_t i = 0; i < logs; ++i) {
            const std::uint8_t number = c.at(0) & 0x7F, a = c.at(1) >> 7, value = c.at(1) & 0x7F;
            c.take(2);
            if (a != 0 || h != 0) {
                warn(kApiUnsupported);
                previousSent = false;
                continue;
            }
            ReceivedChannel& r = state();
            const bool differs = number == 0 || number == 32 ? !pendingBankHas(r.bank, number, value)
                                                             : !r.controllerValid[number] || r.controllerValue[number] != value;
            previousSent = (differs || previousSent) && inject(0xB0, number, value, 3);
        }
        return 0;
    }

    std::int32_t chapterM(Cursor& c) {
        if (!c.has(2)) return kApiMalformed;
        const std::uint32_t length = ((c.at(0) & 3u) << 8) | c.at(1);
        const bool p = (c.at(0) & 0x40) != 0;
        if (length < (p ? 3u : 2u) || !c.take(length)) return kApiMalformed;
        return 0;
    }

    std::int32_t chapterW(Cursor& c) {
        if (!c.has(2)) return kApiMalformed;
        const std::uint8_t first = c.at(0) & 0x7F, second = c.at(1) & 0x7F;
        c.take(2);
        const ReceivedChannel& r = state();
        if (!r.bendValid || r.bendLsb != first || r.bendMsb != second) inject(0xE0, first, second, 3);
        return 0;
    }

    std::int32_t chapterN(Cursor& c) {
        if (!c.has(2)) return kApiMalformed;
        std::uint32_t logs = c.at(0) & 0x7Fu;
        const std::uint32_t low = c.at(1) >> 4, high = c.at(1) & 15u;
        c.take(2);
        std::uint32_t offbytes = 0;
        if (low == 15 && high == 0) {
            if (logs == 127) logs = 128;
        } else if (!(low == 15 && high == 1)) {
            if (high < low) return kApiMalformed;
            offbytes = high - low + 1;
        }
        if (!c.has(2 * logs + offbytes)) return kApiMalformed;
        const std::uint32_t logStart = c.pos;
        c.take(2 * logs);
        for (std::uint32_t i = 0; i < offbytes; ++i) {
            const std::uint8_t bits = c.at(i);
            for (std::uint32_t b = 0; b < 8; ++b) {
                if ((bits & (0x80u >> b)) == 0) continue;
                const auto note = static_cast<std::uint8_t>((low + i) * 8 + b);
                const ReceivedChannel& r = state();
                if (r.noteValid[note] && r.noteVelocity[note] != 0) inject(0x80, note, 0, 3);
            }
        }
        c.take(offbytes);
        bool replay = false;
        const std::int32_t recent = static_cast<std::int32_t>(ctx->clockRate / 1000u) * 100;
        for (std::uint32_t i = 0; i < logs; ++i) {
            const std::uint8_t note = c.p[logStart + 2 * i] & 0x7F;
            const std::uint8_t y = c.p[logStart + 2 * i + 1] >> 7, velocity = c.p[logStart + 2 * i + 1] & 0x7F;
            if (velocity == 0) continue;  // not a note-on: nothing to rebuild
            const ReceivedChannel& r = state();
            const bool on = r.noteValid[note] && r.noteVelocity[note] != 0;
            if (!on) {
                replay = inject(0x90, note, velocity, 3) || replay;
                continue;
            }
            const std::int32_t age = ctx->baseTime - r.noteTime[note];
            const bool keep = !replay && r.noteVelocity[note] == velocity && (y == 0 || age <= 0 || age < recent);
            if (keep) continue;
            inject(0x80, note, 0, 3);
            inject(0x90, note, velocity, 3);
            replay = true;
        }
        return 0;
    }

    static bool skipLogs(Cursor& c, std::uint32_t twiceLenPlus3) { return c.take(twiceLenPlus3); }

    std::int32_t channelJournal(Cursor& all) {
        if (!all.has(3)) return kApiMalformed;
        channel = static_cast<std::uint8_t>((all.at(0) >> 3) & 15);
        h = (all.at(0) >> 2) & 1;
        const std::uint32_t length = ((all.at(0) & 3u) << 8) | all.at(1);
        const std::uint8_t toc = all.at(2);
        if (length < 3 || !all.has(length)) return kApiMalformed;
        Cursor c{all.p, all.pos + 3, all.pos + length};
        all.take(length);
        std::int32_t rc = 0;
        if ((toc & 0x80) != 0 && (rc = chapterP(c)) != 0) return rc;
        if ((toc & 0x40) != 0 && (rc = chapterC(c)) != 0) return rc;
        if ((toc & 0x20) != 0 && (rc = chapterM(c)) != 0) return rc;
        if ((toc & 0x10) != 0 && (rc = chapterW(c)) != 0) return rc;
        if ((toc & 0x08) != 0 && (rc = chapterN(c)) != 0) return rc;
        for (const std::uint8_t flag : {0x04, 0x01}) {  // E and A: 2 × LEN + 3 bytes
            if ((toc & flag) != 0 && (!c.has(1) || !skipLogs(c, 2u * (c.at(0) & 0x7Fu) + 3))) return kApiMalformed;
            if (flag == 0x04 && (toc & 0x02) != 0 && !c.take(1)) return kApiMalformed;  // T
        }
        return 0;
    }

    std::int32_t chapterD(Cursor& c) {
        if (!c.has(1)) return kApiMalformed;
        const std::uint8_t toc = c.at(0);
        c.take(1);
        for (const std::uint8_t flag : {0x40, 0x20, 0x10})  // B, G, H: one byte each
            if ((toc & flag) != 0 && !c.take(1)) return kApiMalformed;
        for (const std::uint8_t flag : {0x08, 0x04}) {  // J, K
            if ((toc & flag) == 0) continue;
            if (!c.has(2)) return kApiMalformed;
            const std::uint32_t length = ((c.at(0) & 3u) << 8) | c.at(1);
            if (length < ((c.at(0) & 0x40) != 0 ? 3u : 2u) || !c.take(length)) return kApiMalformed;
        }
        for (const std::uint8_t flag : {0x02, 0x01}) {  // Y, Z
            if ((toc & flag) == 0) continue;
            if (!c.has(1)) return kApiMalformed;
            const std::uint32_t length = c.at(0) & 31u;
            if (length < ((c.at(0) & 0x40) != 0 ? 2u : 1u) || !c.take(length)) return kApiMalformed;
        }
        return 0;
    }

    std::int32_t systemJournal(Cursor& all) {
        if (!all.has(2)) return kApiMalformed;
        const std::uint8_t flags = all.at(0);
        const std::uint32_t length = ((flags & 3u) << 8) | all.at(1);
        if (length < 2 || !all.has(length)) return kApiMalformed;
        // The channel journals begin where LENGTH ends, whatever the chapters say.
        Cursor c{all.p, all.pos + 2, all.pos + length};
        all.take(length);
        if ((flags & 0x40) != 0 && chapterD(c) != 0) return kApiMalformed;
        if ((flags & 0x20) != 0 && !c.take(1)) return kApiMalformed;  // V
        if ((flags & 0x10) != 0) {                                     // Q
            if (!c.has(1)) return kApiMalformed;
            const std::uint8_t q = c.at(0);
            std::uint32_t size = 1;
            if (j->sequencer) size += ((q & 0x10) != 0 ? 2u : 0u) + ((q & 0x08) != 0 ? 3u : 0u);
            if (!c.has(size)) return kApiMalformed;
            if (j->sequencer) {
                std::uint32_t clock = 0;
                if ((q & 0x10) != 0) clock = ((q & 7u) << 16) | (std::uint32_t{c.at(1)} << 8) | c.at(2);
                if ((q & 0x08) != 0) warn(kApiUnsupported);  // TIMETOOLS: not rebuilt
                const std::int32_t rc = chapterQ((q >> 6) & 1, (q >> 5) & 1, (q >> 4) & 1, clock);
                if (rc != 0 && sequencerError == 0) sequencerError = rc;
            }
            c.take(size);
        }
        if (j->sequencer && (flags & 0x08) != 0) {  // F
            if (!c.has(1)) return kApiMalformed;
            const std::uint8_t f = c.at(0);
            if (!c.take(1 + ((f & 0x40) != 0 ? 4u : 0u) + ((f & 0x20) != 0 ? 4u : 0u))) return kApiMalformed;
        }
        if (j->sysex && (flags & 0x04) != 0) return chapterX(c);
        return 0;
    }

    // ---- chapter X

    struct SysExEntry {
        std::uint8_t f = 0, d = 0, sta = 0, count = 0;
        std::uint32_t first = 0;
        std::uint32_t data = 0, dataLength = 0;  // where DATA lies in the journal
    };

    // One log; 0xfaef0008 for a form not supported (the rest of the chapter is
    // then ignored), 0xfaef0006 when it runs past the chapter.
    static std::int32_t parseLog(Cursor& c, SysExEntry& e) {
        if (!c.has(1)) return kApiMalformed;
        const std::uint8_t head = c.at(0);
        if ((head & 0x40) != 0 || (head & 0x20) == 0 || (head & 0x04) == 0) return kApiUnsupported;  // T 1, C 0, L 0
        c.take(1);
        e.f = (head >> 4) & 1;
        e.d = (head >> 3) & 1;
        e.sta = head & 3;
        if (!c.has(1)) return kApiMalformed;
        e.count = c.at(0);
        c.take(1);
        e.first = 0;
        if (e.f != 0) {
            for (std::uint32_t k = 0;; ++k) {
                if (k == 4 || !c.has(1)) return kApiMalformed;
                const std::uint8_t b = c.at(0);
                c.take(1);
                e.first = (e.first << 7) | (b & 0x7Fu);
                if ((b & 0x80) == 0) break;
            }
        }
        e.data = c.pos;
        e.dataLength = 0;
        if (e.d != 0) {
            for (;;) {
                if (!c.has(1)) return kApiMalformed;
                const std::uint8_t b = c.at(0);
                c.take(1);
                ++e.dataLength;
                if ((b & 0x80) != 0) break;
            }
        }
        return 0;
    }

    // Whether the entry's DATA equals the message's body.
    static bool sameData(const Cursor& c, const SysExEntry& e, const MidiMessage& m) {
        if (m.length < 2 || m.length - 2 != e.dataLength) return false;
        for (std::uint32_t k = 0; k < e.dataLength; ++k) {
            if ((c.p[e.data + k] & 0x7F) != midiMsgByteAt(&m, k + 1)) return false;
        }
        return true;
    }

    static bool sameLog(const Cursor& c, const SysExEntry& e, const SysExLog& log) {
        return e.f == log.f && e.d == log.d && e.sta == log.sta && e.count == log.count && e.first == log.first &&
               sameData(c, e, log.message);
    }

    // Consumes entries until one matches; false when the chapter runs out first.
    template <typename Match>
    static bool consumeUntil(Cursor& c, Match match) {
        SysExEntry e;
        while (c.has(1)) {
            if (parseLog(c, e) != 0) return false;
            if (match(e)) return true;
        }
        return false;
    }

    // Rebuilds one missed message into the delivery queue.
    std::int32_t injectSysEx(const Cursor& c, const SysExEntry& e) {
        static constexpr std::uint8_t kEnd[] = {0xF0, 0xF4, 0xF5, 0xF7};
        const std::uint8_t start = e.f != 0 ? 0xF7 : 0xF0;
        if (e.dataLength + 2 > 1212) {
            warn(kApiUnsupported);
            return 0;
        }
        if (sysexLogCount(j->x) + j->reserved >= kSysExLogs) {
            warn(kApiRepairIncomplete);
            return 0;
        }
        MidiMessage m;
        midiMsgInit(&m);
        bool written = midiMsgBeginInRing(&m, ctx->sysex) == 0 && midiMsgAppend(&m, start) == 0;
        for (std::uint32_t k = 0; written && k < e.dataLength; ++k)
            written = midiMsgAppend(&m, c.p[e.data + k] & 0x7F) == 0;
        written = written && midiMsgAppend(&m, kEnd[e.sta]) == 0;
        m.kind = midiKindOf(start, kEnd[e.sta]);
        if (written && midiMsgIsMtcFull(&m)) {  // a time code message is never journaled as System Exclusive
            midiMsgRewind(&m);
            warn(kApiUnsupported);
            return 0;
        }
        m.time = ctx->baseTime;
        m.sequence = ctx->sequence;
        if (!written || msgRingPush(ctx->delivery, &m) != 0) {
            if (m.inRing) midiMsgRewind(&m);
            warn(kApiRepairQueueFull);
            warn(kApiRepairIncomplete);
            return kApiNoRoom;
        }
        ++j->reserved;
        ++ctx->injected;
        journalReceiverRecord(j, ctx->sequence, &m);
        return 0;
    }

    std::int32_t chapterX(Cursor& c) {
        // Checked whole first: every log's DATA must end inside the chapter.
        Cursor check = c;
        SysExEntry e;
        while (check.has(1)) {
            const std::int32_t rc = parseLog(check, e);
            if (rc == kApiMalformed) return rc;
            if (rc != 0) break;
        }
        if (!commit) return 0;
        // What the receiver already holds: its logs, then what waits for delivery.
        Cursor walk = c;
        for (std::uint32_t i = j->x.head; i != j->x.tail; i = (i + 1) % (kSysExLogs + 1)) {
            const SysExLog& log = j->x.logs[i];
            if (!consumeUntil(walk, [&](const SysExEntry& x) { return sameLog(walk, x, log); })) {
                warn(kApiUnsupported);
                return 0;
            }
        }
        const std::uint32_t queued = msgRingCount(ctx->delivery);
        for (std::uint32_t i = 0; i < queued; ++i) {
            const MidiMessage* m = msgRingAt(ctx->delivery, i);
            if (!midiMsgIsSysExData(m) || seqNewer(checkpoint, m->sequence)) continue;
            if (!consumeUntil(walk, [&](const SysExEntry& x) { return sameData(walk, x, *m); })) {
                warn(kApiUnsupported);
                return 0;
            }
        }
        // Everything left was missed.
        while (walk.has(1)) {
            const std::int32_t rc = parseLog(walk, e);
            if (rc != 0) {
                warn(kApiUnsupported);
                return 0;
            }
            if (injectSysEx(walk, e) != 0) {
                sysexError = kApiNoRoom;
                return 0;
            }
        }
        return 0;
    }
};

}  // namespace

void journalReceiverInit(JournalReceiverState* j, bool sequencerChapter, bool sysexChapter) {
    j->sequencer = sequencerChapter;
    j->sysex = sysexChapter;
    j->x.head = j->x.tail = 0;
    j->x.count = 0;
    j->x.dataBytes = 0;
    j->reserved = 0;
    j->checkpointValid = false;
    j->checkpoint = 0;
    for (ReceivedChannel& c : j->channels) channelInit(c);
    j->sequencerState = SequencerJournal{};
    smallSetInit(&j->warnings);
}

std::int32_t journalReceiverRecord(JournalReceiverState* j, std::uint16_t seq, const MidiMessage* m) {
    if (j->sequencer && (m->kind == kKindRealTime || m->kind == kKindSystemCommon)) {
        sequencerRecord(j->sequencerState, seq, m);
        return 0;
    }
    if (m->kind != kKindChannel || m->length < 2) return 0;
    const std::uint8_t status = midiMsgByteAt(m, 0);
    ReceivedChannel& c = j->channels[status & 0x0F];
    const std::uint8_t d1 = midiMsgByteAt(m, 1) & 0x7F;
    const std::uint8_t d2 = m->length > 2 ? midiMsgByteAt(m, 2) & 0x7F : 0;
    switch (status & 0xF0) {
        case 0x80: case 0x90:
            c.noteValid[d1] = true;
            c.noteSequence[d1] = seq;
            c.noteVelocity[d1] = (status & 0xF0) == 0x90 ? d2 : 0;
            c.noteTime[d1] = m->time;
            break;
        case 0xB0: if (m->length == 3) recordControl(c, seq, d1, d2); break;
        case 0xC0:
            c.programValid = true;
            c.programSequence = seq;
            c.program = d1;
            bankTakeProgram(c.bank);
            break;
        case 0xE0:
            if (m->length != 3) break;
            c.bendValid = true;
            c.bendSequence = seq;
            c.bendLsb = d1;
            c.bendMsb = d2;
            break;
        default: break;
    }
    return 0;
}

namespace {

bool keepsLog(const JournalReceiverState* j, const MidiMessage* m) { return j->sysex && midiMsgIsSysExData(m); }

}  // namespace

std::int32_t journalReceiverTest(JournalReceiverState* j, const MidiMessage* m) {
    if (!keepsLog(j, m)) return 0;
    if (sysexLogCount(j->x) + j->reserved >= kSysExLogs) return kApiNoRoom;
    ++j->reserved;
    return 0;
}

void journalReceiverUndo(JournalReceiverState* j, const MidiMessage* m) {
    if (keepsLog(j, m) && j->reserved > 0) --j->reserved;
}

std::int32_t journalReceiverAfterDelivery(JournalReceiverState* j, MidiMessage* m) {
    if (!keepsLog(j, m)) {
        midiMsgRelease(m);
        return 0;
    }
    if (j->reserved > 0) --j->reserved;
    // Counted whether kept or not, as the sender counted it.
    SysExLog& log = j->x.logs[j->x.tail];
    sysexLogDescribe(j->x, log, m);
    const std::uint32_t next = (j->x.tail + 1) % (kSysExLogs + 1);
    if ((j->checkpointValid && seqNewer(j->checkpoint, m->sequence)) || next == j->x.head) {
        midiMsgInit(&log.message);
        midiMsgRelease(m);
        return 0;
    }
    log.sequence = m->sequence;
    j->x.tail = next;
    midiMsgDetach(m);  // the log holds the bytes now
    return 0;
}

void journalReceiverCheckpoint(JournalReceiverState* j, std::uint16_t checkpoint) {
    j->checkpoint = checkpoint;
    j->checkpointValid = true;
    for (ReceivedChannel& c : j->channels) {
        if (c.programValid) bringUp(c.programSequence, checkpoint);
        if (c.bendValid) bringUp(c.bendSequence, checkpoint);
        for (int n = 0; n < 128; ++n) {
            if (c.controllerValid[n]) bringUp(c.controllerSequence[n], checkpoint);
            if (c.noteValid[n]) bringUp(c.noteSequence[n], checkpoint);
        }
    }
    if (j->sequencer) bringUp(j->sequencerState.sequence, checkpoint);
    while (j->x.head != j->x.tail && seqNewer(checkpoint, j->x.logs[j->x.head].sequence)) sysexLogDropOldest(j->x);
}

std::int32_t journalApply(JournalReceiverState* j, RepairContext* ctx, const std::uint8_t* journal,
                          std::uint32_t length, bool commit) {
    if (length < 3) return kApiMalformed;
    const std::uint8_t header = journal[0];
    Walk w{j, ctx, commit};
    w.checkpoint = static_cast<std::uint16_t>((journal[1] << 8) | journal[2]);
    Cursor all{journal, 3, length};
    if ((header & 0x40) != 0 && w.systemJournal(all) != 0) return kApiMalformed;
    if ((header & 0x20) != 0) {
        const std::uint32_t channels = (header & 15u) + 1;
        for (std::uint32_t i = 0; i < channels; ++i) {
            const std::int32_t rc = w.channelJournal(all);
            if (rc != 0) return rc;
        }
    }
    return w.sequencerError != 0 ? w.sequencerError : w.sysexError;
}

}  // namespace nw::rtpmidi
