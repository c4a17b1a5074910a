// The transport the default network session runs on. The MIDI library installs
// one over its RTP-MIDI stack; with none installed the session refuses every
// connection.
//
// Threads: listen, stopListening, invite and end run on the thread that changes
// the session (they may block: invite for up to about 7 s). send runs on any
// thread that sends to the session's destination, never the render thread.
// The events run on the transport's own threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace nw::coremidi {

class NetworkSessionEvents {
public:
    virtual ~NetworkSessionEvents() = default;
    // A peer's invitation was answered and its session opened (address text, control port).
    virtual void networkPeerConnected(const std::string& address, std::uint16_t controlPort) = 0;
    // The peer ended the connection, fell silent, or end() finished.
    virtual void networkPeerDisconnected() = 0;
    virtual void networkReceived(const std::uint8_t* bytes, std::size_t length) = 0;
};

class NetworkSessionDriver {
public:
    virtual ~NetworkSessionDriver() = default;
    // Opens the listening session `name` on `controlPort` (data port one above)
    // and reports to `events` until stopListening. False, with the reason,
    // when the ports cannot be bound.
    virtual bool listen(const std::string& name, std::uint16_t controlPort, NetworkSessionEvents* events,
                        std::string& whyNot) = 0;
    virtual void stopListening() = 0;
    // Invites the host at `address`, control port `controlPort`; true once its
    // session is open, false when it refuses or never answers.
    virtual bool invite(const std::string& address, std::uint16_t controlPort) = 0;
    // Lets queued messages leave, then ends the connection.
    virtual void end() = 0;
    // False while there is no connection (the bytes are dropped).
    virtual bool send(const std::uint8_t* bytes, std::size_t length) = 0;
};

inline constexpr std::uint16_t kNetworkSessionControlPort = 5004;

// Any thread; replaces the driver (nullptr: none). Takes effect at the next enable.
void installNetworkSessionDriver(std::shared_ptr<NetworkSessionDriver> driver);
std::shared_ptr<NetworkSessionDriver> networkSessionDriver();

}  // namespace nw::coremidi
