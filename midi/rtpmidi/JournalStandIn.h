// Stand-in for the receiving side of the recovery journal, until the journal
// receiver (chapter walk and repairs) replaces it. The receiver takes each
// newer packet as one without a journal; its hooks accept everything and only
// release ring bytes.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/MidiMessage.h"

namespace nw::rtpmidi::standin {

struct JournalReceiverStandIn {
    std::uint16_t checkpoint = 0;
};
void journalReceiverInit(JournalReceiverStandIn* j);
std::int32_t journalReceiverTest(JournalReceiverStandIn* j, const MidiMessage* m);
void journalReceiverUndo(JournalReceiverStandIn* j, const MidiMessage* m);
std::int32_t journalReceiverRecord(JournalReceiverStandIn* j, std::uint16_t sequence, const MidiMessage* m);
std::int32_t journalReceiverAfterDelivery(JournalReceiverStandIn* j, MidiMessage* m);

}  // namespace nw::rtpmidi::standin
