// The abstract MIDI transport under the port hub, and how a transport reports
// input, port changes and network-session changes to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nw::midi {

class MidiIO;

class MidiIODelegate {
public:
    virtual ~MidiIODelegate() = default;
    // Input, on the transport's input thread.
    virtual void midiIORecvMessage(MidiIO* io, const std::uint8_t* bytes, std::uint16_t length, std::uint8_t port,
                                   std::uint64_t timestamp) = 0;
    // The transport's port set changed.
    virtual void midiIOStatusChanged(MidiIO* io) = 0;
    // A network session was started or ended.
    virtual void midiIONetworkStatusChanged(MidiIO* io) = 0;
};

class MidiIO {
public:
    virtual ~MidiIO() = default;

    void setDelegate(MidiIODelegate* d) { delegate_.store(d, std::memory_order_release); }
    MidiIODelegate* delegate() const { return delegate_.load(std::memory_order_acquire); }

    // Any thread.
    virtual void sendMidiMessage(const std::uint8_t*, std::uint16_t, std::int32_t /*port*/) {}
    virtual bool startSession(const std::string&, const std::string&, std::uint64_t) { return false; }
    virtual void startSessionCompletion(const std::string&, const std::string&, std::uint64_t,
                                        std::function<void(bool)>) {}
    virtual void removeAllSession() {}
    virtual std::optional<std::string> nameOfDestinationPort(std::int32_t) const { return std::nullopt; }
    virtual std::optional<std::string> nameOfSourcePort(std::int32_t) const { return std::nullopt; }
    virtual std::int32_t destinations() const { return 0; }
    virtual std::int32_t sources() const { return 0; }
    virtual std::int32_t sessions() const { return 0; }

private:
    std::atomic<MidiIODelegate*> delegate_{nullptr};
};

}  // namespace nw::midi
