// A scripted instrument behind the module's platform hooks: every sent request
// is recorded and handed to a responder, whose replies the receive hook gives
// back one by one; with nothing queued the receive hook times out (and may
// move a manual clock by the wait). Tests on one thread, no MIDI.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "instrument/oxa/OxaTransaction.h"
#include "platform/clock/Clock.h"

namespace nw::instrument::oxa::testing {

using Bytes = std::vector<std::uint8_t>;

class ScriptedHooks {
public:
    using Responder = std::function<std::vector<Bytes>(const Bytes& request)>;
    ScriptedHooks();
    ~ScriptedHooks();

    void setResponder(Responder r) { responder_ = std::move(r); }
    // Replies the instrument gives after the next request (a command may
    // clear the receive buffer before it sends).
    void queue(const Bytes& reply) { script_.push_back(reply); }
    // A message already waiting in the receive buffer.
    void arrive(const Bytes& message) { replies_.push_back(message); }
    // Each time-out moves this clock by the wait's time-out.
    void setClock(platform::ManualClock* c) { clock_ = c; }

    std::vector<Bytes> sent;
    int receives = 0;
    int clears = 0;
    bool cancelled = false;       // the receive side's cancel flag
    std::function<void()> onReceive;  // runs before each receive

private:
    static ScriptedHooks* current_;
    static void send(const std::uint8_t* b, std::uint32_t n);
    static const std::uint8_t* receive(std::uint32_t timeout, std::int32_t* status, std::uint32_t* length);
    Responder responder_;
    std::deque<Bytes> replies_, script_;
    Bytes held_;
    platform::ManualClock* clock_ = nullptr;
    OxaPlatformHooks saved_;
};

// Reply builders.
Bytes statusReply(std::uint8_t code, std::uint64_t error = 0, const Bytes& text = {});
Bytes numberField(std::uint64_t value);
Bytes packedField(const Bytes& text);  // 14-bit length and the packed bytes
Bytes packetMessage(const Bytes& payload, std::uint8_t counter);
Bytes cat(std::initializer_list<Bytes> parts);

}  // namespace nw::instrument::oxa::testing
