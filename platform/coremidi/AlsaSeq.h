// The ALSA sequencer as the ALSA driver uses it, behind one interface so the
// driver runs in tests without /dev/snd. The real one holds three clients:
// the input client (the reader thread's alone), the output client (sends,
// never blocking) and the control client (queries and subscriptions), so a
// receiver that stops reading can hold up neither input nor enumeration.
#pragma once

#include <alsa/asoundlib.h>
#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/coremidi/AlsaTopology.h"

namespace nw::coremidi {

class AlsaSeq {
public:
    virtual ~AlsaSeq() = default;

    // Any thread: our own clients (left out of the devices) and our input port.
    virtual std::vector<int> ownClients() const = 0;
    virtual int inputClient() const = 0;
    virtual int inputPort() const = 0;

    // ---- the reader thread only ----
    virtual std::vector<pollfd> inputPollDescriptors() = 0;
    // 1 with the next event (valid until the next call), 0 when none is
    // waiting, a negative errno on failure.
    virtual int readEvent(snd_seq_event_t** event) = 0;

    // ---- sends, one at a time ----
    // Delivers `event` (its source set to our output port) without blocking:
    // -EAGAIN when the receiver's queue is full, another negative errno on
    // failure, 0 or more when sent.
    virtual int writeEvent(snd_seq_event_t* event) = 0;

    // ---- control, one at a time ----
    virtual std::vector<AlsaClientInfo> clients() = 0;
    // Subscribes our input port to (or unsubscribes it from) the sender at
    // `address` (client << 8 | port); 0 or a negative errno.
    virtual int subscribe(std::int32_t address, bool on) = 0;
};

// The real sequencer, or nullptr with the reason.
std::unique_ptr<AlsaSeq> openAlsaSeq(std::string& whyNot);

}  // namespace nw::coremidi
