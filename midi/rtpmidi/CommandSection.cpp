// The MIDI command section: the sender's tokenizer (host thread), packet
// assembly (command thread), and on the receiving side the header parse and
// the list decode into the delivery queue (command thread).
#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"
#include "midi/rtpmidi/RtpApiSession.h"
#include "midi/rtpmidi/RtpCore.h"

namespace nw::rtpmidi::api_detail {

namespace {

struct Snapshot {
    Tokenizer tokenizer;
    std::uint64_t sysexWrite = 0, mtcWrite = 0;
};

void take(const SenderBlock& b, Snapshot& s) {
    s.tokenizer = b.tokenizer;
    s.sysexWrite = b.sysex.write.load(std::memory_order_relaxed);
    s.mtcWrite = b.mtc.write.load(std::memory_order_relaxed);
}

void restore(SenderBlock& b, const Snapshot& s) {
    b.tokenizer = s.tokenizer;
    b.sysex.write.store(s.sysexWrite, std::memory_order_release);
    b.mtc.write.store(s.mtcWrite, std::memory_order_release);
}

std::int32_t emit(Slot& s, MidiMessage& m) {
    SenderBlock& b = s.sender;
    m.kind = midiKindOf(midiMsgByteAt(&m, 0), midiMsgByteAt(&m, m.length - 1));
    if (m.inRing && midiMsgIsMtcFull(&m) && midiMsgMoveToRing(&m, &b.mtc) != 0) {
        postSenderEvent(s, kEventQueueFailed);
        return kApiNoRoom;
    }
    if (journalReserve(&b.journal, &m) != 0) {
        postSenderEvent(s, kEventQueueFailed);
        return kApiNoRoom;
    }
    if (msgRingPush(&b.queue, &m) != 0) {
        journalUnreserve(&b.journal, &m);
        postSenderEvent(s, kEventQueueFailed);
        return kApiNoRoom;
    }
    return 0;
}

void startShort(Tokenizer& t, std::uint8_t status, std::int32_t state, std::uint32_t ts, std::uint8_t implied) {
    midiMsgInit(&t.message);
    t.message.storage.inlineBytes[0] = status;
    t.message.length = 1;
    t.message.flag = implied;
    t.message.time = static_cast<std::int32_t>(ts);
    t.state = state;
}

std::int32_t startSysEx(SenderBlock& b, std::uint8_t first, std::uint32_t ts) {
    Tokenizer& t = b.tokenizer;
    midiMsgInit(&t.message);
    if (midiMsgBeginInRing(&t.message, &b.sysex) != 0 || midiMsgAppend(&t.message, first) != 0) return kApiNoRoom;
    t.message.time = static_cast<std::int32_t>(ts);
    t.state = 7;
    return 0;
}

// One byte. Emitting in the middle of a byte (a closed segment before the rest)
// commits: `snap` then holds the state to go back to on a later failure.
std::int32_t feedByte(Slot& s, std::uint8_t byte, std::uint32_t ts, Snapshot& snap) {
    SenderBlock& b = s.sender;
    Tokenizer& t = b.tokenizer;
    MidiMessage& m = t.message;
    if (byte == 0xF9 || byte == 0xFD) return 0;
    if (byte >= 0xF8) {
        if (t.state == 7 && m.length > 15) {
            // The real-time byte travels between two segments.
            if (midiMsgAppend(&m, 0xF0) != 0) return kApiNoRoom;
            std::int32_t rc = emit(s, m);
            if (rc != 0) return rc;
            rc = startSysEx(b, 0xF7, ts);
            if (rc != 0) return rc;
            take(b, snap);
        }
        MidiMessage rt;
        midiMsgSetInline(&rt, &byte, 1);
        rt.time = static_cast<std::int32_t>(ts);
        return emit(s, rt);
    }
    if (t.state == 7) {
        if (byte < 0x80) {
            if (m.length == 62) {
                if (midiMsgAppend(&m, byte) != 0 || midiMsgAppend(&m, 0xF0) != 0) return kApiNoRoom;
                const std::int32_t rc = emit(s, m);
                if (rc != 0) return rc;
                return startSysEx(b, 0xF7, ts);
            }
            return midiMsgAppend(&m, byte);
        }
        if (byte == 0xF7) {
            if (midiMsgAppend(&m, 0xF7) != 0) return kApiNoRoom;
            const std::int32_t rc = emit(s, m);
            if (rc != 0) return rc;
            midiMsgInit(&m);
            t.state = 0;
            return 0;
        }
        // A status byte inside System Exclusive: close it as having dropped data.
        if (midiMsgAppend(&m, 0xF5) != 0) return kApiNoRoom;
        const std::int32_t rc = emit(s, m);
        if (rc != 0) return rc;
        midiMsgInit(&m);
        t.state = 0;
        take(b, snap);
    }
    if (byte >= 0x80) {
        if (byte < 0xF0) {
            const bool two = byte >= 0xC0 && byte <= 0xDF;
            startShort(t, byte, two ? 3 : 1, ts, 0);
            t.runningStatus = byte;
            return 0;
        }
        switch (byte) {
            case 0xF0: return startSysEx(b, 0xF0, ts);
            case 0xF1: case 0xF3: startShort(t, byte, 6, ts, 0); return 0;
            case 0xF2: startShort(t, byte, 4, ts, 0); return 0;
            case 0xF6: {
                MidiMessage one;
                midiMsgSetInline(&one, &byte, 1);
                one.time = static_cast<std::int32_t>(ts);
                const std::int32_t rc = emit(s, one);
                if (rc == 0) {
                    midiMsgInit(&m);
                    t.state = 0;
                }
                return rc;
            }
            default:  // F4, F5, F7 outside System Exclusive
                midiMsgInit(&m);
                t.state = 0;
                return 0;
        }
    }
    // A data byte.
    switch (t.state) {
        case 1: midiMsgAppend(&m, byte); t.state = 2; return 0;
        case 4: midiMsgAppend(&m, byte); t.state = 5; return 0;
        case 2: case 3: {
            midiMsgAppend(&m, byte);
            const std::int32_t next = t.state == 2 ? 1 : 3;
            const std::int32_t rc = emit(s, m);
            if (rc != 0) return rc;
            startShort(t, t.runningStatus, next, ts, 1);
            return 0;
        }
        case 5: case 6: {
            midiMsgAppend(&m, byte);
            const std::int32_t rc = emit(s, m);
            if (rc != 0) return rc;
            midiMsgInit(&m);
            t.state = 0;
            return 0;
        }
        default: midiMsgInit(&m); t.state = 0; return 0;
    }
}

}  // namespace

void tokenizerReset(SenderBlock& b) {
    b.tokenizer.state = 0;
    midiMsgInit(&b.tokenizer.message);
    b.tokenizer.runningStatus = 0;
}

std::int32_t tokenizerFeed(Slot& s, const std::uint8_t* bytes, std::uint32_t length, std::uint32_t ts,
                           std::uint32_t* taken) {
    SenderBlock& b = s.sender;
    Tokenizer& t = b.tokenizer;
    MidiMessage& m = t.message;
    if (((t.state == 1 || t.state == 3) && m.length == 1 && m.flag != 0) ||
        (t.state == 7 && m.length == 1 && midiMsgByteAt(&m, 0) == 0xF7))
        m.time = static_cast<std::int32_t>(ts);
    for (std::uint32_t i = 0; i < length; ++i) {
        Snapshot snap;
        take(b, snap);
        const std::int32_t rc = feedByte(s, bytes[i], ts, snap);
        if (rc != 0) {
            restore(b, snap);
            *taken = i;
            postSenderEvent(s, kEventTokenizerRefused);
            return rc;
        }
    }
    *taken = length;
    return 0;
}

namespace {

// How many queued messages (from the oldest) fit with a journal of jlen bytes, and their list length.
std::uint32_t fitMessages(SenderBlock& b, std::uint32_t remaining, std::int32_t jlen, std::uint32_t* listLen) {
    std::uint32_t len = 0, k = 0;
    std::int32_t prev = 0;
    std::uint8_t vlq[4];
    for (; k < remaining; ++k) {
        const MidiMessage* m = msgRingAt(&b.queue, k);
        std::int32_t delta = k == 0 ? 0 : m->time - prev;
        if (delta < 0) delta = 0;
        const std::int32_t vl = vlqEncode(static_cast<std::uint32_t>(delta), vlq, sizeof vlq);
        const std::uint32_t next = len + static_cast<std::uint32_t>(vl) + static_cast<std::uint32_t>(m->length);
        const std::uint32_t header = next >= 16 ? 2 : 1;
        if (12 + header + next + static_cast<std::uint32_t>(jlen) > kPacketBytes || next > 4095) break;
        len = next;
        prev = m->time;
    }
    *listLen = len;
    return k;
}

// Encodes the journal into the room left beside the oldest queued message
// alone, moving the checkpoint past the oldest covered packet until it fits.
std::int32_t encodeShrunk(SenderBlock& b, std::uint32_t remaining) {
    std::uint32_t section = 1;
    if (remaining > 0) {
        const std::uint32_t list = 1 + static_cast<std::uint32_t>(msgRingAt(&b.queue, 0)->length);
        section = (list >= 16 ? 2 : 1) + list;
    }
    for (;;) {
        const std::int32_t jlen = journalEncode(&b.journal, b.journalScratch, kPayloadBytes - section);
        if (jlen != kApiNoRoom) return jlen;
        const std::int32_t oldest = journalOldest(&b.journal);
        if (oldest < 0) return kApiNoRoom;
        journalCheckpoint(&b.journal, static_cast<std::uint16_t>(oldest));
    }
}

}  // namespace

std::int32_t buildAndSend(Slot& s) {
    SenderBlock& b = s.sender;
    std::uint32_t remaining = msgRingCount(&b.queue);
    do {
        const bool journal = b.state.load() == 2;
        std::int32_t jlen = 0;
        bool cut = false;
        if (journal) {
            jlen = journalEncode(&b.journal, b.journalScratch, kPayloadBytes);
            if (jlen == kApiNoRoom) {
                jlen = encodeShrunk(b, remaining);
                cut = true;
            }
            if (jlen < 0) {
                raiseEvent(s, jlen == kApiNoRoom ? kEventJournalTooBig : kEventSendFailed);
                return jlen;
            }
        }
        // As many messages as fit with the header and the journal.
        std::uint32_t listLen = 0;
        std::uint32_t k = fitMessages(b, remaining, jlen, &listLen);
        if (k == 0 && remaining > 0 && journal) {
            jlen = encodeShrunk(b, remaining);
            cut = true;
            if (jlen >= 0) k = fitMessages(b, remaining, jlen, &listLen);
        }
        if (k == 0 && remaining > 0) {
            raiseEvent(s, kEventJournalTooBig);
            return journal ? kApiNoRoom : kFail;
        }
        if (cut) raiseEvent(s, kEventJournalLostHistory);
        std::int32_t prev = 0;
        std::uint8_t* pkt = b.packet;
        std::uint32_t pos = 12;
        std::uint8_t pbit = 0;
        for (std::uint32_t i = 0; i < k; ++i) {
            const MidiMessage* m = msgRingAt(&b.queue, i);
            if (m->kind == kKindChannel) {
                pbit = m->flag != 0 ? 1 : 0;
                break;
            }
        }
        std::int32_t rc;
        if (listLen < 16) {
            rc = packByFormat(pkt + pos, kPacketBytes - pos, "b11114", {0, journal ? 1u : 0u, 1, pbit, listLen});
        } else {
            rc = packByFormat(pkt + pos, kPacketBytes - pos, "b11114c",
                              {1, journal ? 1u : 0u, 1, pbit, listLen >> 8, listLen & 0xFFu});
        }
        if (rc < 0) {
            raiseEvent(s, kEventSendFailed);
            return rc;
        }
        pos += static_cast<std::uint32_t>(rc);
        for (std::uint32_t i = 0; i < k; ++i) {
            const MidiMessage* m = msgRingAt(&b.queue, i);
            std::int32_t delta = i == 0 ? 0 : m->time - prev;
            if (i == 0) delta = 0;
            if (delta < 0) delta = 0;
            prev = m->time;
            pos += static_cast<std::uint32_t>(vlqEncode(static_cast<std::uint32_t>(delta), pkt + pos, kPacketBytes - pos));
            midiMsgCopyOut(m, pkt + pos, kPacketBytes - pos);
            pos += static_cast<std::uint32_t>(m->length);
        }
        if (journal) {
            std::memcpy(pkt + pos, b.journalScratch, static_cast<std::size_t>(jlen));
            pos += static_cast<std::uint32_t>(jlen);
        }
        RtpOutPacket out;
        out.buffer = pkt;
        out.length = pos;
        if (k > 0) {
            out.timestamp = static_cast<std::uint32_t>(msgRingAt(&b.queue, 0)->time);
        } else {
            slotRtpNow(s, &out.timestamp);
        }
        if (rtpSendPacket(s.handle, &out) != 0) raiseEvent(s, kEventSendFailed);
        if (b.state.load() == 1) {
            journalSenderStart(&b.journal, out.sequence);
            b.state.store(2);
        }
        if (journalRecord(&b.journal, out.sequence, &b.queue, k) != 0) raiseEvent(s, kEventJournalLostHistory);
        for (std::uint32_t i = 0; i < k; ++i) {
            MidiMessage* m = msgRingPeek(&b.queue);
            midiMsgRelease(m);  // chapter X detached the System Exclusive messages it keeps
            msgRingDrop(&b.queue);
        }
        remaining -= k;
    } while (remaining > 0);
    return 0;
}

std::int32_t parseHeader(const std::uint8_t* p, std::uint32_t len, SectionHeader* h) {
    if (len < 12) return kApiTooShort;
    if (len == 12) return kApiMalformed;
    *h = SectionHeader{};
    std::uint8_t lenHigh = 0;
    unpackByFormat(p + 12, len - 12, "b11114", {&h->b, &h->j, &h->z, &h->p, &lenHigh});
    std::uint32_t pos = 13;
    h->len = lenHigh;
    if (h->b != 0) {
        if (len < 14) return kApiMalformed;
        h->len = (std::uint32_t{lenHigh} << 8) | p[13];
        pos = 14;
    }
    if (pos + h->len > len) return kApiMalformed;
    h->listOffset = pos;
    pos += h->len;
    if (h->j != 0) {
        if (pos + 3 > len) return kApiMalformed;
        unpackByFormat(p + pos, len - pos, "b11114s", {&h->s, &h->y, &h->a, &h->h, &h->totchan, &h->checkpoint});
        h->journalOffset = pos;
        pos += 3;
        h->hasJournal = true;
        if (h->y != 0) {
            if (pos + 2 > len) return kApiMalformed;
            std::uint8_t fs, fd, fv, fq, ff, fx, hi, lo;
            unpackByFormat(p + pos, len - pos, "b1111112c", {&fs, &fd, &fv, &fq, &ff, &fx, &hi, &lo});
            const std::uint32_t length = (std::uint32_t{hi} << 8) | lo;
            const bool anyFlag = (fd | fv | fq | ff | fx) != 0;
            if (length == 2) {
                if (anyFlag) return kApiMalformed;
            } else if (length < 3 || !anyFlag) {
                return kApiMalformed;
            }
            if (pos + length > len) return kApiMalformed;
            pos += length;
        }
        if (h->a != 0 && len - pos < 3) return kApiMalformed;
    }
    return 0;
}

namespace {

// Walks the list; with `commit` the messages go into the delivery queue.
std::int32_t walkList(Slot& s, const std::uint8_t* p, const SectionHeader& h, std::uint32_t ts, std::uint16_t seq,
                      bool commit) {
    ReceiverBlock& r = s.receiver;
    std::uint32_t pos = h.listOffset;
    const std::uint32_t end = h.listOffset + h.len;
    std::uint32_t deltaSum = 0;
    std::uint8_t running = 0;
    bool first = true, rejected = false;
    while (pos < end) {
        if (!(first && h.z == 0)) {
            std::uint32_t d = 0;
            const std::int32_t n = vlqDecode(p + pos, end - pos, &d);
            if (n < 0) return kApiMalformed;
            pos += static_cast<std::uint32_t>(n);
            deltaSum += d;
        }
        first = false;
        if (pos >= end) return kApiMalformed;
        std::uint8_t status = p[pos];
        bool implied = false;
        if (status >= 0x80) {
            ++pos;
        } else {
            if (running == 0) return kApiMalformed;
            status = running;
            implied = true;
        }
        MidiMessage m;
        midiMsgInit(&m);
        if (status == 0xF0 || status == 0xF4 || status == 0xF5 || status == 0xF7) {
            std::uint32_t j = pos;
            while (j < end && p[j] < 0x80) ++j;
            if (j >= end || !isSysExFramePair(status, p[j])) return kApiMalformed;
            if (commit) {
                ByteRing* ring = (status == 0xF4 || status == 0xF5) ? &r.f4f5 : &r.sysex;
                if (midiMsgBeginInRing(&m, ring) != 0) return kApiNoRoom;
                for (std::uint32_t k = pos - 1; k <= j; ++k) {
                    if (midiMsgAppend(&m, p[k]) != 0) {
                        midiMsgRewind(&m);
                        return kApiNoRoom;
                    }
                }
                m.kind = midiKindOf(status, p[j]);
                if (midiMsgIsMtcFull(&m) && midiMsgMoveToRing(&m, &r.mtc) != 0) {
                    midiMsgRewind(&m);
                    return kApiNoRoom;
                }
            }
            pos = j + 1;
            running = 0;
        } else {
            const std::uint32_t total = midiLengthOf(status);
            if (total == 0 || pos + (total - 1) > end) return kApiMalformed;
            for (std::uint32_t k = 0; k + 1 < total; ++k) {
                if (p[pos + k] >= 0x80) return kApiMalformed;
            }
            if (commit) {
                std::uint8_t bytes[3] = {status, 0, 0};
                for (std::uint32_t k = 0; k + 1 < total; ++k) bytes[k + 1] = p[pos + k];
                midiMsgSetInline(&m, bytes, total);
                m.flag = implied ? 1 : 0;
            }
            pos += total - 1;
            if (status < 0xF0) {
                running = status;
            } else if (status < 0xF8) {
                running = 0;
            }
        }
        if (!commit) continue;
        m.time = static_cast<std::int32_t>(ts + deltaSum + static_cast<std::uint32_t>(r.latency) +
                                           static_cast<std::uint32_t>(r.estimate));
        m.sequence = seq;
        if (journalReceiverTest(&r.journal, &m) != 0) {
            if (!rejected) raiseEvent(s, kEventMessageRejected);
            rejected = true;
            if (m.inRing) midiMsgRewind(&m);  // the newest bytes of their ring, behind any kept ones
            continue;
        }
        if (msgRingPush(&r.delivery, &m) != 0) {
            journalReceiverUndo(&r.journal, &m);
            if (m.inRing) midiMsgRewind(&m);
            return kApiNoRoom;
        }
        if (journalReceiverRecord(&r.journal, seq, &m) != 0 && !rejected) {
            rejected = true;
            raiseEvent(s, kEventMessageRejected);
        }
    }
    return 0;
}

void raiseForError(Slot& s, std::int32_t rc) {
    if (rc == 0 || rc == kApiMalformed) return;
    if (rc == kApiNoRoom || rc == kApiRepairQueueFull) {
        raiseEvent(s, kEventDeliveryOverflow);
    } else if (rc == kApiUnsupported) {
        raiseEvent(s, kEventLossNotRepaired);
    } else if (rc == kApiRepairIncomplete) {
        raiseEvent(s, kEventMessageRejected);
    } else {
        raiseEvent(s, kEventJournalApplyFailed);
    }
}

}  // namespace

std::int32_t decodeList(Slot& s, const std::uint8_t* p, const SectionHeader& h, std::uint32_t ts,
                        std::uint16_t seq) {
    // Checked whole first: a malformed command drops the packet, nothing of it is queued.
    const std::int32_t rc = walkList(s, p, h, ts, seq, false);
    if (rc != 0) return rc;
    return walkList(s, p, h, ts, seq, true);
}

namespace {

// Checks the journal whole, then injects its repairs; the journal runs to the packet's end.
std::int32_t applyJournal(Slot& s, const std::uint8_t* p, std::uint32_t len, const SectionHeader& h,
                          std::uint32_t ts, std::uint16_t seq) {
    ReceiverBlock& r = s.receiver;
    RepairContext ctx;
    ctx.delivery = &r.delivery;
    ctx.sysex = &r.sysex;
    ctx.baseTime = static_cast<std::int32_t>(ts + static_cast<std::uint32_t>(r.latency) +
                                             static_cast<std::uint32_t>(r.estimate));
    ctx.sequence = static_cast<std::uint16_t>(seq - 1);
    ctx.clockRate = s.clockRate;
    smallSetInit(&r.journal.warnings);
    const std::int32_t rc = journalApply(&r.journal, &ctx, p + h.journalOffset, len - h.journalOffset, false);
    if (rc == kApiMalformed) return rc;
    smallSetInit(&r.journal.warnings);
    return journalApply(&r.journal, &ctx, p + h.journalOffset, len - h.journalOffset, true);
}

}  // namespace

std::int32_t receivePacket(Slot& s, const std::uint8_t* p, std::uint32_t len, std::uint32_t ts, std::uint16_t seq) {
    ReceiverBlock& r = s.receiver;
    JournalReceiverState& jr = r.journal;
    if (r.state == 0) return kApiEmpty;
    if (len > kPacketBytes) return kApiMalformed;
    SectionHeader h;
    std::int32_t rc = parseHeader(p, len, &h);
    if (rc != 0) return rc;
    bool apply = false;
    if (r.state == 1) {
        if (h.hasJournal && (h.y != 0 || h.a != 0)) {
            journalReceiverCheckpoint(&jr, h.checkpoint);
            apply = true;
        }
    } else {
        const auto back = static_cast<std::int16_t>(r.lastSequence - seq);
        if (back >= 0) {
            if (back >= 100) raiseEvent(s, kEventSequenceJump);
            return kApiMalformed;
        }
        const auto gap = static_cast<std::int16_t>(seq - r.lastSequence);
        if (h.hasJournal) {
            if (gap > 100) raiseEvent(s, kEventSequenceJump);
            // A checkpoint after the packet itself, or before one already seen, is not to be trusted.
            if (seqNewer(h.checkpoint, seq) || (jr.checkpointValid && seqNewer(jr.checkpoint, h.checkpoint)))
                return kApiMalformed;
            journalReceiverCheckpoint(&jr, h.checkpoint);
            if (gap == 1 || (gap == 2 && h.s != 0)) {
                // nothing lost that matters
            } else if (!seqNewer(h.checkpoint, static_cast<std::uint16_t>(r.lastSequence + 1))) {
                apply = true;
            } else {
                raiseEvent(s, kEventLossNotRepaired);
            }
        } else if (gap > 100) {
            raiseEvent(s, kEventSequenceJump);
            raiseEvent(s, kEventLossNotRepaired);
        } else if (gap >= 2) {
            raiseEvent(s, kEventLossNotRepaired);
        }
    }
    if (apply) {
        rc = applyJournal(s, p, len, h, ts, seq);
        if (rc == kApiMalformed) return rc;
        if (rc != 0) {
            raiseForError(s, rc);
        } else if (smallSetCount(&jr.warnings) == 0) {
            raiseEvent(s, kEventJournalApplied);
        } else {
            bool drop = false;
            for (std::uint64_t i = 0; i < smallSetCount(&jr.warnings); ++i) {
                std::uint32_t w = 0;
                smallSetGet(&jr.warnings, i, &w);
                if (static_cast<std::int32_t>(w) == kApiMalformed) drop = true;
                raiseForError(s, static_cast<std::int32_t>(w));
            }
            if (drop) return kApiMalformed;
        }
    }
    r.state = 2;
    r.lastSequence = seq;
    if (h.len == 0) return 0;
    rc = decodeList(s, p, h, ts, seq);
    raiseForError(s, rc);
    return rc;
}

}  // namespace nw::rtpmidi::api_detail
