// The MIDI port hub: the CoreMIDI transport's ports first, then one network
// port while the RTP-MIDI transport has a session; one parser per source port
// and active-sensing supervision with a 0.5 s timer per port; transport
// changes announced by notifications.
//
// Threads: input arrives on the transports' input threads; status changes on
// the reporting thread; the active-sensing time-outs fire on the main queue.
// The parser lock and the (re-entrant) timer lock are never held together.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "midi/ApplicationNotifications.h"
#include "midi/CoreMidiIO.h"
#include "midi/MidiIO.h"
#include "midi/MidiParser.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::midi {

// Notification names and the keys of their user information. The posting hub
// is the notification's object; the connection-type dictionary and the port
// number travel in the user information.
inline constexpr const char* kMidiPortStatusChangeNotification = "MidiPort_StatusChangeNotification";
inline constexpr const char* kMidiPortActiveSensBeginReceivingNotification =
    "MidiPort_ActiveSensBeginReceivingNotification";
inline constexpr const char* kMidiPortActiveSensTimedOutNotification = "MidiPort_ActiveSensTimedOutNotification";
inline constexpr const char* kMidiPortConnectionType = "MidiPort_ConnectionType";
inline constexpr const char* kMidiPortConnectionTypeCable = "MidiPort_ConnectionType_Cable";
inline constexpr const char* kMidiPortConnectionTypeNetwork = "MidiPort_ConnectionType_Network";
inline constexpr const char* kMidiPortSourcePortKey = "port";

inline constexpr const char* kRtpMidiPortName = "Zelvar RTP-MIDI Port";
inline constexpr double kActiveSensingTimeout = 0.5;

class MidiPort : public MidiIODelegate, public MidiParserDelegate {
public:
    // The app reaches the hub through NoteweaveMidiPort::instance(); tests
    // build their own.
    MidiPort();
    ~MidiPort() override;
    MidiPort(const MidiPort&) = delete;
    MidiPort& operator=(const MidiPort&) = delete;

    // Tests put their own transport in the RTP-MIDI transport's place.
    static void setRtpMidiIOFactory(std::function<std::unique_ptr<MidiIO>()> factory);

    // ---- sending (any thread) ----
    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port);
    virtual void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length);

    // ---- port queries ----
    std::int32_t numberOfSourcePorts() const;
    std::int32_t numberOfDestinationPorts() const;
    std::optional<std::string> nameOfSourcePort(std::int32_t port) const;
    std::optional<std::string> nameOfDestinationPort(std::int32_t port) const;
    bool isNetworkSourcePort(std::int32_t port) const;
    bool isNetworkDestinationPort(std::int32_t port) const;
    bool isVirtualDestinationPort(std::int32_t port) const;
    std::int32_t basePortOfDestinationFromSourcePort(std::int32_t port) const;
    std::int32_t basePortOfSourcePort(std::int32_t port) const;
    std::int32_t deviceIdOfSourcePort(std::int32_t port) const;
    std::int32_t deviceIdOfDestinationPort(std::int32_t port) const;
    coremidi::MIDIEndpointRef endpointOfDestinationPort(std::int32_t port) const;
    bool isReceivingActiveSensWithSourcePort(std::int32_t port);

    // ---- transport control ----
    void resetupMidiPorts();
    void createVirtualDestinationEndpointWithName(const std::string& name);
    void createVirtualSourceEndpointWithName(const std::string& name);
    void disposeVirtualDestinationEndpoint();
    void disposeVirtualSourceEndpoint();
    // protocol 0: the platform's network session; 1: the RTP-MIDI transport; others: NO.
    bool connectNetworkPortWithAddress(const std::string& address, std::uint64_t port, std::int32_t protocol);
    // On a global queue; the completion runs on the main queue.
    void connectNetworkPortWithAddressCompletion(const std::string& address, std::uint64_t port,
                                                 std::int32_t protocol, std::function<void(bool)> completion);
    void disconnectAllNetworkPorts();
    void setEnableAutoDisconnectWhenAppResignActive(bool on) { autoDisconnect_.store(on); }
    bool enableAutoDisconnectWhenAppResignActive() const { return autoDisconnect_.load(); }
    std::string connectedHostIp() const;
    std::uint64_t connectedHostPort() const;

    // ---- MidiIODelegate ----
    void midiIORecvMessage(MidiIO* io, const std::uint8_t* bytes, std::uint16_t length, std::uint8_t port,
                           std::uint64_t timestamp) override;
    void midiIOStatusChanged(MidiIO* io) override;
    void midiIONetworkStatusChanged(MidiIO* io) override;

    // Main queue (or a rebuild, under the timer lock): `fired`, the timer of
    // port `key`, fired. Acts only while the table still holds that very timer:
    // a firing already handed to the main queue when a rebuild timed the port
    // out (and fresh input made a new timer) is stale and does nothing.
    void onTimer_ActiveSensTimedOut(std::uint8_t key, const dispatch::Timer* fired);
    void handleApplicationWillResignActiveNotification();

    CoreMidiIO& coreMidiIO() { return *coreMidiIO_; }

protected:
    void rebuildParsers();
    // Main queue: a port's timer fired and the hub is about to act on it, with
    // no lock held. Does nothing; tests use it to reach into that gap.
    virtual void activeSensTimerWillFire(std::uint8_t /*key*/) {}

private:
    MidiIO* rtpMidiIO() const { return rtpMidiIO_.load(std::memory_order_acquire); }
    std::int32_t coreSources() const { return coreMidiIO_->sources(); }
    std::int32_t coreDestinations() const { return coreMidiIO_->destinations(); }
    void postStatusChange(const char* connectionType);

    std::unique_ptr<CoreMidiIO> coreMidiIO_;
    std::mutex rtpCreateMutex_;
    std::unique_ptr<MidiIO> rtpOwner_;
    std::atomic<MidiIO*> rtpMidiIO_{nullptr};

    std::mutex parserMutex_;
    std::vector<std::unique_ptr<MidiParser>> parsers_;

    std::recursive_mutex timerMutex_;
    std::map<std::uint8_t, std::shared_ptr<dispatch::Timer>> timers_;

    std::atomic<bool> autoDisconnect_{true};
    mutable std::mutex hostMutex_;
    std::string connectedHostIp_;
    std::uint64_t connectedHostPort_ = 0;
    std::vector<int> observerTokens_;
    std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace nw::midi
