// The receiving side of the recovery journal: what this session has received
// per channel (program with bank, controller values, pitch bend, notes) and
// its transport state and System Exclusive messages (vendor sessions), and
// the journal walk that compares a packet's journal with it after a loss and
// injects the missing messages ahead of the packet's own commands.
//
// Threads: the command thread alone.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/BankSelect.h"
#include "midi/rtpmidi/JournalSender.h"
#include "midi/rtpmidi/MidiMessage.h"

namespace nw::rtpmidi {

struct ReceivedChannel {
    bool programValid = false;
    std::uint16_t programSequence = 0;
    std::uint8_t program = 0;
    ProgramBank bank;
    bool controllerValid[128];
    std::uint16_t controllerSequence[128];
    std::uint8_t controllerValue[128];
    bool bendValid = false;
    std::uint16_t bendSequence = 0;
    std::uint8_t bendLsb = 0, bendMsb = 0;
    bool noteValid[128];
    std::uint16_t noteSequence[128];
    std::uint8_t noteVelocity[128];
    std::int32_t noteTime[128];
};

struct JournalReceiverState {
    bool sequencer = false;  // vendor sessions carry system chapters Q and F ...
    bool sysex = false;      // ... and X
    bool checkpointValid = false;
    std::uint16_t checkpoint = 0;
    ReceivedChannel channels[16];
    SequencerJournal sequencerState;  // vendor sessions: the transport as received
    SysExLogRing x;                   // vendor sessions: System Exclusive messages delivered
    std::uint32_t reserved = 0;       // logs promised to messages in the delivery queue
    SmallValueSet warnings;
};

// Where repairs go: the delivery queue, at the packet's playout base time,
// with the sequence number before the packet's.
struct RepairContext {
    MidiMessageRing* delivery = nullptr;
    ByteRing* sysex = nullptr;  // where rebuilt System Exclusive messages are written
    std::int32_t baseTime = 0;
    std::uint16_t sequence = 0;
    std::uint32_t clockRate = 0;
    std::uint32_t injected = 0;
};

void journalReceiverInit(JournalReceiverState* j, bool sequencerChapter, bool sysexChapter);
// Every message put into the delivery queue, received or injected.
std::int32_t journalReceiverRecord(JournalReceiverState* j, std::uint16_t sequence, const MidiMessage* m);
// Hooks around the delivery queue. Test reserves a log for a System Exclusive
// message about to be queued (0xfaef0002 when all 1024 are taken; the message
// is then dropped), undo gives the reservation back, and after delivery the
// message becomes a log (its bytes stay) unless it is older than the
// checkpoint; any other message only has its ring bytes given back.
std::int32_t journalReceiverTest(JournalReceiverState* j, const MidiMessage* m);
void journalReceiverUndo(JournalReceiverState* j, const MidiMessage* m);
std::int32_t journalReceiverAfterDelivery(JournalReceiverState* j, MidiMessage* m);
// A newer checkpoint: older entries take its sequence number, older System
// Exclusive logs are dropped.
void journalReceiverCheckpoint(JournalReceiverState* j, std::uint16_t checkpoint);
// Walks the journal (from its 3-byte header, length bytes); with commit the
// repairs are injected. 0xfaef0006 for a malformed journal (nothing injected
// when commit is false); warnings collect in j->warnings.
std::int32_t journalApply(JournalReceiverState* j, RepairContext* ctx, const std::uint8_t* journal,
                          std::uint32_t length, bool commit);

}  // namespace nw::rtpmidi
