// A transport in the RTP-MIDI transport's place, for the network route's
// tests: a session "starts" with any peer and shows the single network port;
// what the hub sends over it goes to the instrument attached by the test, and
// the instrument's output comes back as the network port's input.
//
// Threads: the hub owns the transport and may call it from any thread; the
// test thread attaches and detaches the instrument; deliver() runs on the
// simulator's reader thread and plays the session's input thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/MidiIO.h"

namespace nw::instrument::oxa::testing {

class SimNetworkTransport : public midi::MidiIO {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Sink = std::function<void(const Bytes&)>;

    // Puts a factory of this transport in place of the RTP-MIDI transport's
    // (once per process: the hub keeps the transport it made).
    static void install();
    // The transport the hub made, or nullptr before its first protocol-1 session.
    static SimNetworkTransport* current();

    // What the hub sends over any session goes to `sink` while one is
    // attached (before the transport exists too); none drops it.
    static void attach(Sink sink);
    // The instrument's output, as input of the network port.
    void deliver(const Bytes& message);

    // "start ADDRESS:PORT" (with " +platform" while the platform's network
    // session still had a connection), "end", "identity" (an identity request sent) and
    // "sysex" (any other message sent), in order.
    std::vector<std::string> log() const;
    void clearLog();

    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) override;
    bool startSession(const std::string& name, const std::string& address, std::uint64_t port) override;
    void startSessionCompletion(const std::string& name, const std::string& address, std::uint64_t port,
                                std::function<void(bool)> completion) override;
    void removeAllSession() override;
    std::optional<std::string> nameOfDestinationPort(std::int32_t) const override;
    std::optional<std::string> nameOfSourcePort(std::int32_t) const override;
    std::int32_t destinations() const override { return sessions_.load(); }
    std::int32_t sources() const override { return sessions_.load(); }
    std::int32_t sessions() const override { return sessions_.load(); }

private:
    std::atomic<std::int32_t> sessions_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

}  // namespace nw::instrument::oxa::testing
