// What an event from the sequencer's System Announce port means for our
// clients: a client or port that started gives object added, one that exited
// object removed, each followed by one setup changed. Our own clients'
// announcements and subscription changes give no notice.
#pragma once

#include <alsa/asoundlib.h>

#include <vector>

#include "platform/coremidi/CoreMidi.h"

namespace nw::coremidi {

std::vector<MIDINotificationMessageID> alsaAnnounceNotices(const snd_seq_event_t& ev, const std::vector<int>& ownClients);

}  // namespace nw::coremidi
