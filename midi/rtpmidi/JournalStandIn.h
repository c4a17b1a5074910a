// Stand-in for the recovery journal, until the journal work ("MIDI
// connectivity, part 3") replaces it with the real sender and receiver
// chapters. The sender records nothing and writes only the 3-byte journal
// header (S 1, Y 0, A 0, TOTCHAN 0) with its checkpoint, which "RS" and
// reception reports move. The receiver takes each newer packet as one without
// a journal; its hooks accept everything and only release ring bytes.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/MidiMessage.h"

namespace nw::rtpmidi::standin {

struct JournalSenderStandIn {
    bool started = false;
    std::uint16_t checkpoint = 0;
};

void journalSenderInit(JournalSenderStandIn* j);
void journalSenderStart(JournalSenderStandIn* j, std::uint16_t sequence);
// Records a sent message (nothing kept) and offers a queued one (always accepted).
std::int32_t journalSenderOffer(JournalSenderStandIn* j, const MidiMessage* m);
void journalSenderRecord(JournalSenderStandIn* j, std::uint16_t sequence, const MidiMessage* m);
// Writes the journal into dst; the byte count, or 0xfaef0002 when it does not fit.
std::int32_t journalEncode(const JournalSenderStandIn* j, std::uint8_t* dst, std::uint32_t capacity);
void journalCheckpoint(JournalSenderStandIn* j, std::uint16_t sequence);
// Moves the checkpoint past the oldest packet covered; 0xfaef0003 when no history is left.
std::int32_t journalTrimOldest(JournalSenderStandIn* j);

struct JournalReceiverStandIn {
    std::uint16_t checkpoint = 0;
};
void journalReceiverInit(JournalReceiverStandIn* j);
std::int32_t journalReceiverTest(JournalReceiverStandIn* j, const MidiMessage* m);
void journalReceiverUndo(JournalReceiverStandIn* j, const MidiMessage* m);
std::int32_t journalReceiverRecord(JournalReceiverStandIn* j, std::uint16_t sequence, const MidiMessage* m);
std::int32_t journalReceiverAfterDelivery(JournalReceiverStandIn* j, MidiMessage* m);

}  // namespace nw::rtpmidi::standin
