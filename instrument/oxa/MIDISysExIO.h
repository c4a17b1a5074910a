// The fixed System Exclusive messages that find a connected instrument: the
// universal identity request and the model name and version requests, and the
// recognising and parsing of their replies. NoteweaveMIDISysExIO, the class the
// app creates, adds the flow-control cancel and mode off with its reply watch.
//
// Threads: requests may be sent from any thread (they go to the audio engine's
// file-transfer queue, which copies them). Replies arrive on the MIDI input
// thread, and the reply blocks are called there; the mode-off time-out is
// called on the main queue. Every block is taken by an atomic exchange, so a
// reply and a time-out never both report.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "midi/NoteweaveMidiPort.h"
#include "midi/NoteweaveMidiPortDelegates.h"

namespace nw::instrument::oxa {

// The instrument's port: the hub replaces it by the file sender's base port.
inline constexpr std::int32_t kInstrumentPort = 0x7FFFFFFF;

class MIDISysExIO : public midi::MidiPortSysExRecvDelegate {
public:
    using MessageBlock = std::function<void(const std::uint8_t*, std::uint8_t)>;
    using IdentifyBlock = std::function<void(std::uint8_t manufacturer, std::uint16_t family, std::uint16_t member,
                                             std::uint8_t port)>;
    using TextBlock = std::function<void(const std::string&)>;

    // Becomes the hub's System Exclusive receiver.
    explicit MIDISysExIO(midi::NoteweaveMidiPort& port = midi::NoteweaveMidiPort::instance());
    ~MIDISysExIO() override;
    MIDISysExIO(const MIDISysExIO&) = delete;
    MIDISysExIO& operator=(const MIDISysExIO&) = delete;

    midi::NoteweaveMidiPort& midiPort() const { return port_; }

    void sendIdentityRequest();
    void sendIdentityRequestToLocalPort();
    void sendIdentityRequestToNetworkPort();
    void sendModelNameRequestToPort(std::uint8_t port);
    void sendModelVersionRequestToPort(std::uint8_t port);

    // ---- MidiPortSysExRecvDelegate (input thread) ----
    bool respondsToMIDIMessage(const std::uint8_t* bytes, std::uint16_t length) override;
    void recvSysExMessage(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port) override;
    void recvMessage(const std::uint8_t* bytes, std::uint8_t length);

    // Blocks. The identify, model name and version blocks are one shot: set
    // before the request, called once by its reply and cleared.
    void setOnMessageReceived(MessageBlock b) { store(onMessage_, std::move(b)); }
    void setOnIdentifyReplyReceived(IdentifyBlock b) { store(onIdentify_, std::move(b)); }
    void setOnModelNameReplyReceived(TextBlock b) { store(onModelName_, std::move(b)); }
    void setOnModelVersionReplyReceived(TextBlock b) { store(onModelVersion_, std::move(b)); }
    bool hasOnIdentifyReplyReceived() const { return onIdentify_.load() != nullptr; }
    bool hasOnModelNameReplyReceived() const { return onModelName_.load() != nullptr; }
    bool hasOnModelVersionReplyReceived() const { return onModelVersion_.load() != nullptr; }

protected:
    template <class F>
    static void store(std::atomic<std::shared_ptr<F>>& slot, F block) {
        slot.store(block ? std::make_shared<F>(std::move(block)) : nullptr);
    }
    void send(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port);
    // Sends to every hub destination, network sessions included or not, in
    // index order, re-reading the port count after every port.
    void sendToPorts(const std::uint8_t* bytes, std::uint16_t length, bool local, bool network);

private:
    void parseNamed(const std::uint8_t* bytes, std::uint8_t length, std::atomic<std::shared_ptr<TextBlock>>& slot);

    midi::NoteweaveMidiPort& port_;
    std::atomic<std::shared_ptr<MessageBlock>> onMessage_;
    std::atomic<std::shared_ptr<IdentifyBlock>> onIdentify_;
    std::atomic<std::shared_ptr<TextBlock>> onModelName_;
    std::atomic<std::shared_ptr<TextBlock>> onModelVersion_;
};

class NoteweaveMIDISysExIO : public MIDISysExIO {
public:
    // 0: the reply came; 1: no reply within the watch.
    using ModeOffBlock = std::function<void(int result)>;
    static constexpr double kModeOffReplyWatch = 1.0;

    using MIDISysExIO::MIDISysExIO;
    ~NoteweaveMIDISysExIO() override;

    void sendFlowControlCancel();
    // Any thread. Flow cancel to the instrument, then mode off to every
    // destination (without network sessions when onlyLocalPorts); with
    // `timeout`, a 1.0 s main-queue watch reports 1 unless the reply came.
    void sendModeOffWithTimeout(bool timeout, bool onlyLocalPorts = false);

    void setOnModeOffReplyReceived(ModeOffBlock b) { store(onModeOff_, std::move(b)); }
    bool hasOnModeOffReplyReceived() const { return onModeOff_.load() != nullptr; }
    std::shared_ptr<dispatch::Timer> theTimer_modeOffReply() const;

    bool respondsToMIDIMessage(const std::uint8_t* bytes, std::uint16_t length) override;
    void recvSysExMessage(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port) override;

private:
    void report(int result);
    bool clearTimer(const dispatch::Timer* only);

    std::atomic<std::shared_ptr<ModeOffBlock>> onModeOff_;
    mutable std::mutex timerMutex_;
    std::shared_ptr<dispatch::Timer> timer_;
};

}  // namespace nw::instrument::oxa
