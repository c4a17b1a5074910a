#include "midi/rtpmidi/JournalStandIn.h"


namespace nw::rtpmidi::standin {

void journalReceiverInit(JournalReceiverStandIn* j) { *j = JournalReceiverStandIn{}; }
std::int32_t journalReceiverTest(JournalReceiverStandIn*, const MidiMessage*) { return 0; }
void journalReceiverUndo(JournalReceiverStandIn*, const MidiMessage*) {}
std::int32_t journalReceiverRecord(JournalReceiverStandIn*, std::uint16_t, const MidiMessage*) { return 0; }
std::int32_t journalReceiverAfterDelivery(JournalReceiverStandIn*, MidiMessage* m) {
    midiMsgRelease(m);
    return 0;
}

}  // namespace nw::rtpmidi::standin
