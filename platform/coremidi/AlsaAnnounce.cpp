/*
 * Turns one announce event into either no notices or exactly two, judging by the event type and
 * client number alone.
 */
#include "platform/coremidi/AlsaAnnounce.h"

#include <algorithm>

namespace nw::coremidi {

std::vector<MIDINotificationMessageID> alsaAnnounceNotices(const snd_seq_event_t& ev,
                                                           const std::vector<int>& ownClients) {
    int client = -1;
    switch (ev.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
        client = ev.data.addr.client;
        break;
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
        client = ev.data.addr.client;
        break;
    default:
        return {};  // subscriptions, changes of name or capability
    }
    // Matching by client covers our ports as well. The driver re-enumerates only when the result
    // is not empty, so our own events cost no rescan.
    if (std::find(ownClients.begin(), ownClients.end(), client) != ownClients.end()) return {};
    const bool started = ev.type == SND_SEQ_EVENT_CLIENT_START || ev.type == SND_SEQ_EVENT_PORT_START;
    return {started ? kMIDIMsgObjectAdded : kMIDIMsgObjectRemoved, kMIDIMsgSetupChanged};
}

}  // namespace nw::coremidi
