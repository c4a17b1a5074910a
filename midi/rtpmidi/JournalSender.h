// The sending side of the recovery journal: per session, a compact history of
// what the sent MIDI messages changed (program with bank, controller values,
// pitch bend, note states per channel; transport state, clock position and
// the System Exclusive messages sent in vendor sessions), written into every packet after the first and cut back as
// the receiver acknowledges packets (the checkpoint).
//
// Threads: everything here runs on the command thread, except journalReserve
// and journalUnreserve, which the host's send path calls: they touch the
// System Exclusive reservation count alone.
#pragma once

#include <atomic>
#include <cstdint>

#include "midi/rtpmidi/BankSelect.h"
#include "midi/rtpmidi/MidiMessage.h"
#include "midi/rtpmidi/SysExLog.h"

namespace nw::rtpmidi {

inline constexpr std::uint8_t kNoLink = 0xFF;

// A list of at most 128 entries (one per controller or note number), ordered
// by last change: an intrusive doubly linked list over fixed arrays.
struct NumberList {
    std::uint8_t head = kNoLink, tail = kNoLink;
    std::uint8_t count = 0;
    std::uint8_t next[128], prev[128];
    bool present[128];
    std::uint16_t sequence[128];
    std::uint8_t s[128];
    std::uint8_t value[128];
};

struct ParameterTracking {
    std::uint8_t msb = 0, lsb = 0, halves = 0;  // halves: bit 0 LSB seen, bit 1 MSB seen
};

struct ChannelJournal {
    // Chapter P.
    bool programPresent = false;
    std::uint16_t programSequence = 0;
    std::uint8_t programS = 0, program = 0;
    ProgramBank bank;
    // Chapter C.
    NumberList controllers;
    // Chapter M, tracked only: which parameter is selected and which got a data entry.
    ParameterTracking registered, nonRegistered;
    std::uint8_t selected = 0;  // 0 none, 1 registered, 2 non-registered
    std::uint8_t registeredMarked = 0;  // bits 0-5
    std::uint8_t nonRegisteredMarked[16384 / 8];
    // Chapter W.
    bool bendPresent = false;
    std::uint16_t bendSequence = 0;
    std::uint8_t bendS = 0, bendFirst = 0, bendSecond = 0;
    // Chapter N (velocity 0 records a note-off).
    NumberList notes;
};

struct SequencerJournal {  // chapter Q
    bool present = false;
    std::uint16_t sequence = 0;
    std::uint8_t s = 0, n = 0, d = 0, c = 0;
    std::uint32_t clock = 0;  // 19 bits
    bool transportSeen = false;
    bool runningAfterContinue = false;
};

struct JournalSenderState {
    bool started = false;
    bool sequencer = false;  // chapter Q switch (vendor sessions)
    bool sysex = false;      // chapter X switch (vendor sessions)
    std::uint16_t lastSequence = 0;
    std::uint16_t checkpoint = 0;
    ChannelJournal channels[16];
    SequencerJournal q;
    SysExLogRing x;
    // Logs held or promised to queued messages: the host's send path adds, the command thread takes away.
    std::atomic<std::uint32_t> reserved{0};
};

// Keeps a transport state and clock position by the rules of chapter Q from
// one message (song position, clock, start, continue, stop); false for others.
bool sequencerRecord(SequencerJournal& q, std::uint16_t sequence, const MidiMessage* m);

// True when a is newer than b (16-bit serial comparison).
inline bool seqNewer(std::uint16_t a, std::uint16_t b) { return static_cast<std::int16_t>(a - b) > 0; }

void journalSenderInit(JournalSenderState* j, bool sequencerChapter, bool sysexChapter);
// After the session's first packet has left.
void journalSenderStart(JournalSenderState* j, std::uint16_t sequence);
// Host's send path: a message is about to be queued / was not queued after all.
// A System Exclusive message reserves a chapter X log (0xfaef0002 when all
// 1024 are taken); other messages, or chapter X switched off, always succeed.
std::int32_t journalReserve(JournalSenderState* j, const MidiMessage* m);
void journalUnreserve(JournalSenderState* j, const MidiMessage* m);
// Records the first count messages of the send queue as sent in packet sequence.
// A System Exclusive message kept by chapter X is detached from its queue
// record (its bytes are given back when the log is dropped).
// 0xfaef0002 when a chapter had no room, else 0.
std::int32_t journalRecord(JournalSenderState* j, std::uint16_t sequence, MidiMessageRing* queue, std::uint32_t count);
// Writes the journal; its length, or 0xfaef0002 when it does not fit in capacity.
std::int32_t journalEncode(const JournalSenderState* j, std::uint8_t* dst, std::uint32_t capacity);
// The receiver holds everything up to sequence: history of it and older is dropped.
// 0xfaef0000 when sequence is newer than the last recorded packet; a sequence
// older than the checkpoint changes nothing. -1 when no chapter held anything, else 0.
std::int32_t journalCheckpoint(JournalSenderState* j, std::uint16_t sequence);
// The oldest sequence number any chapter still covers; negative when none.
std::int32_t journalOldest(const JournalSenderState* j);

}  // namespace nw::rtpmidi
