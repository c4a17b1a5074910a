/*
 * Plays a network MIDI transport without opening a connection: a session is a flag held as 0 or 1,
 * and messages pass directly between the hub and a sink. install() registers a factory that
 * publishes the transport it makes, so the simulator's side can find it and call deliver().
 * Without a session, messages are dropped in both directions. The sink is kept outside the object,
 * under its own mutex, so it can be attached before a transport exists.
 */
#include "instrument/oxa/testing/SimNetworkTransport.h"

#include <iterator>

#include "midi/MidiPort.h"
#include "platform/coremidi/NetworkSession.h"

namespace nw::instrument::oxa::testing {
namespace {
// Does not own the transport: the factory's caller does, and the pointer is good only as long as
// that owner keeps it.
std::atomic<SimNetworkTransport*> gCurrent{nullptr};
std::mutex gSinkMutex;
SimNetworkTransport::Sink gSink;
constexpr std::uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
}  // namespace

void SimNetworkTransport::install() {
    midi::MidiPort::setRtpMidiIOFactory([] {
        auto t = std::make_unique<SimNetworkTransport>();
        gCurrent.store(t.get());
        return std::unique_ptr<midi::MidiIO>(std::move(t));
    });
}

SimNetworkTransport* SimNetworkTransport::current() { return gCurrent.load(); }

void SimNetworkTransport::attach(Sink sink) {
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}

void SimNetworkTransport::deliver(const Bytes& message) {
    if (sessions_.load() == 0) return;  // no session: nothing reaches the app
    if (midi::MidiIODelegate* d = delegate()) {
        d->midiIORecvMessage(this, message.data(), static_cast<std::uint16_t>(message.size()), 0, 0);
    }
}

std::vector<std::string> SimNetworkTransport::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void SimNetworkTransport::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void SimNetworkTransport::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t) {
    if (sessions_.load() == 0) return;
    const Bytes message(bytes, bytes + length);
    {
        std::lock_guard lock(mutex_);
        log_.push_back(message == Bytes(std::begin(kIdentityRequest), std::end(kIdentityRequest)) ? "identity"
                                                                                                  : "sysex");
    }
    Sink sink;
    {
        std::lock_guard lock(gSinkMutex);
        // Copied so that the sink runs with the mutex free; a slow write to the simulator then
        // does not hold up attach().
        sink = gSink;
    }
    if (sink) sink(message);
}

bool SimNetworkTransport::startSession(const std::string&, const std::string& address, std::uint64_t port) {
    {
        std::lock_guard lock(mutex_);
        // Whether the platform's own session still had its connection then.
        const bool platform = !coremidi::MIDINetworkSession::defaultSession().connections().empty();
        log_.push_back("start " + address + ":" + std::to_string(port) + (platform ? " +platform" : ""));
    }
    // Set, not counted up, so a second start still leaves one session and one port. It comes
    // before the notice so that a delegate asking for the ports in its callback already sees them.
    sessions_.store(1);
    if (midi::MidiIODelegate* d = delegate()) d->midiIONetworkStatusChanged(this);
    return true;
}

void SimNetworkTransport::startSessionCompletion(const std::string& name, const std::string& address,
                                                 std::uint64_t port, std::function<void(bool)> completion) {
    const bool ok = startSession(name, address, port);
    // Called on the caller's thread, before this function returns.
    if (completion) completion(ok);
}

void SimNetworkTransport::removeAllSession() {
    // The exchange lets one caller through per session, so a repeated or simultaneous end logs and
    // notifies once.
    if (sessions_.exchange(0) == 0) return;
    {
        std::lock_guard lock(mutex_);
        log_.push_back("end");
    }
    if (midi::MidiIODelegate* d = delegate()) d->midiIONetworkStatusChanged(this);
}

std::optional<std::string> SimNetworkTransport::nameOfDestinationPort(std::int32_t) const {
    // The port number is ignored: during a session every number gets the same name, and without
    // one there is none.
    return sessions_.load() > 0 ? std::optional<std::string>(midi::kRtpMidiPortName) : std::nullopt;
}

std::optional<std::string> SimNetworkTransport::nameOfSourcePort(std::int32_t) const {
    return nameOfDestinationPort(0);
}

}  // namespace nw::instrument::oxa::testing
