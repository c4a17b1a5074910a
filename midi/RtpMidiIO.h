// The RTP-MIDI transport under the port hub: runs the stack of midi/rtpmidi/
// with one local session, invites one peer by "KI" and shows it as the single
// network port "Zelvar RTP-MIDI Port" while a session the app invited is open.
//
// Threads: sendMidiMessage may sleep (the stack's throttle and 1 ms retries),
// so it is never called from the render thread; concurrent sends are
// serialised here. Input and session notices arrive on the stack's command
// thread. Invitations and ends block the caller (an invitation up to ~3 s).
// startSessionCompletion's block runs on a global queue and may run after
// the transport is gone: it then reports false and touches nothing of it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "midi/MidiIO.h"

namespace nw::midi {

class RtpMidiIO : public MidiIO {
public:
    RtpMidiIO();
    // On another control port (data port + 1), for tests and the harness.
    explicit RtpMidiIO(std::uint16_t controlPort);
    ~RtpMidiIO() override;
    RtpMidiIO(const RtpMidiIO&) = delete;
    RtpMidiIO& operator=(const RtpMidiIO&) = delete;

    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) override;
    bool startSession(const std::string& name, const std::string& address, std::uint64_t port) override;
    void startSessionCompletion(const std::string& name, const std::string& address, std::uint64_t port,
                                std::function<void(bool)> completion) override;
    void removeAllSession() override;
    std::optional<std::string> nameOfDestinationPort(std::int32_t) const override;
    std::optional<std::string> nameOfSourcePort(std::int32_t) const override;
    std::int32_t destinations() const override { return _sessions.load(); }
    std::int32_t sources() const override { return _sessions.load(); }
    std::int32_t sessions() const override { return _sessions.load(); }
    std::int32_t sid() const { return _sid; }

    // "a.b.c.d" with four decimal parts 0..255, or false.
    static bool parseIPv4(const std::string& text, std::uint8_t out[4]);

private:
    static void rtpMidiReceiveCallback(const std::uint8_t* bytes, std::uint32_t length);
    static void sessionNotice(bool connected);
    void sessionEnded();

    // What a queued invitation holds instead of `this`. An invitation block
    // holds `mutex` shared while it runs; the destructor clears `io` under it
    // exclusively, so it waits for a block already inside and every later
    // block finds null.
    struct Liveness {
        std::shared_mutex mutex;
        RtpMidiIO* io = nullptr;
    };

    std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
    std::int32_t _sid = -1;
    std::atomic<std::int32_t> _sessions{0};
    std::mutex sendMutex_;     // one producer for the stack's tokenizer and send queue
    std::mutex sessionMutex_;  // one invitation or end at a time
};

}  // namespace nw::midi
