#include "midi/rtpmidi/JournalStandIn.h"

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"

namespace nw::rtpmidi::standin {

void journalSenderInit(JournalSenderStandIn* j) { *j = JournalSenderStandIn{}; }

void journalSenderStart(JournalSenderStandIn* j, std::uint16_t sequence) {
    j->started = true;
    j->checkpoint = sequence;
}

std::int32_t journalSenderOffer(JournalSenderStandIn*, const MidiMessage*) { return 0; }
void journalSenderRecord(JournalSenderStandIn*, std::uint16_t, const MidiMessage*) {}

std::int32_t journalEncode(const JournalSenderStandIn* j, std::uint8_t* dst, std::uint32_t capacity) {
    // S 1 (single packet loss), Y 0, A 0, H 0, TOTCHAN 0, checkpoint.
    return packByFormat(dst, capacity, "b11114s", {1, 0, 0, 0, 0, j->checkpoint});
}

void journalCheckpoint(JournalSenderStandIn* j, std::uint16_t sequence) {
    if (j->started) j->checkpoint = sequence;
}

std::int32_t journalTrimOldest(JournalSenderStandIn*) { return kApiEmpty; }

void journalReceiverInit(JournalReceiverStandIn* j) { *j = JournalReceiverStandIn{}; }
std::int32_t journalReceiverTest(JournalReceiverStandIn*, const MidiMessage*) { return 0; }
void journalReceiverUndo(JournalReceiverStandIn*, const MidiMessage*) {}
std::int32_t journalReceiverRecord(JournalReceiverStandIn*, std::uint16_t, const MidiMessage*) { return 0; }
std::int32_t journalReceiverAfterDelivery(JournalReceiverStandIn*, MidiMessage* m) {
    midiMsgRelease(m);
    return 0;
}

}  // namespace nw::rtpmidi::standin
