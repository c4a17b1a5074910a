#include "midi/rtpmidi/PlatformSessionDriver.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/UdpSocket.h"

namespace nw::rtpmidi {

namespace {

class StackSessionDriver final : public coremidi::NetworkSessionDriver {
public:
    StackSessionDriver() {
        link_ = RtpSendLink{this, registerSender, unregisterSender};
        callbacks_ = RtpHostCallbacks{this, onConnected, onDisconnected, deliver, deliver};
    }

    bool listen(const std::string& name, std::uint16_t controlPort, coremidi::NetworkSessionEvents* events,
                std::string& whyNot) override {
        std::lock_guard lock(mutex_);
        if (slot_ >= 0) {
            whyNot = "it is listening already";
            return false;
        }
        if (name.size() >= 64) {
            whyNot = "the network name is longer than 63 bytes";
            return false;
        }
        if (rtpMidiLayersStart() != 0) {
            whyNot = "the RTP-MIDI stack does not start";
            return false;
        }
        setEvents(events);
        const std::int32_t slot = appleMidiOpenSession(&link_, &callbacks_, name.c_str(), controlPort);
        if (slot < 0) {
            setEvents(nullptr);
            rtpMidiLayersStop();
            whyNot = "the ports are in use or cannot be bound";
            return false;
        }
        slot_ = slot;
        rtpCoreSkipPair(controlPort);
        return true;
    }

    void stopListening() override {
        std::lock_guard lock(mutex_);
        if (slot_ < 0) return;
        appleMidiCloseSession(slot_);
        rtpCoreSkipPair(0);
        slot_ = -1;
        // The session's end was reported above; once this returns, no event
        // reaches the events object, which its owner may then destroy.
        setEvents(nullptr);
        sendFn_.store(nullptr);
        rtpMidiLayersStop();
    }

    bool invite(const std::string& address, std::uint16_t controlPort) override {
        std::int32_t slot = -1;
        {
            std::lock_guard lock(mutex_);
            slot = slot_;
        }
        std::uint8_t a[4] = {};
        if (slot < 0 || ::inet_pton(AF_INET, address.c_str(), a) != 1) return false;
        const StackAddress peer = ipv4Address(a[0], a[1], a[2], a[3], controlPort);
        return appleMidiInviteAppleMidi(slot, &peer) == 0;
    }

    void end() override {
        std::int32_t slot = -1;
        {
            std::lock_guard lock(mutex_);
            slot = slot_;
        }
        if (slot < 0 || appleMidiState(slot) != 2) return;
        // What is queued leaves with the next packets (a few ms); bounded wait.
        for (int i = 0; i < 1000 && rtpApiSendQueued(sendHandle_.load()) > 0; ++i) stackSleepMs(1);
        stackSleepMs(10);
        appleMidiBye(slot);
    }

    bool send(const std::uint8_t* bytes, std::size_t length) override {
        std::lock_guard lock(sendMutex_);  // callers' sends leave one at a time
        if (!connected_.load() || bytes == nullptr) return false;
        if (length == 0) return true;
        return rtpMidiSendAll(sendFn_.load(), sendHandle_.load(), bytes, static_cast<std::uint32_t>(length)) == 0;
    }

private:
    // Any thread but the command thread: waits for an event being delivered.
    void setEvents(coremidi::NetworkSessionEvents* events) {
        std::lock_guard lock(eventsMutex_);
        events_ = events;
    }
    // Command thread: the events object is called under eventsMutex_, so
    // stopListening cannot return while a delivery to it is in flight.
    template <class F>
    void withEvents(F call) {
        std::lock_guard lock(eventsMutex_);
        if (events_ != nullptr) call(*events_);
    }
    static StackSessionDriver* self(void* user) { return static_cast<StackSessionDriver*>(user); }
    static std::int32_t registerSender(RtpSendFunction fn, void* handle, void* user) {
        self(user)->sendHandle_.store(handle);
        self(user)->sendFn_.store(fn);
        return 0;
    }
    static std::int32_t unregisterSender(void*, void*) { return 0; }
    // Command thread.
    static std::int32_t onConnected(void* user) {
        StackSessionDriver* d = self(user);
        d->connected_.store(true);
        StackAddress peer;
        char text[INET_ADDRSTRLEN] = {};
        if (appleMidiPeer(d->slot_.load(), &peer) == 0 && peer.family == 4)
            ::inet_ntop(AF_INET, peer.address, text, sizeof text);
        d->withEvents([&](coremidi::NetworkSessionEvents& e) { e.networkPeerConnected(text, peer.port); });
        return 0;
    }
    static std::int32_t onDisconnected(void* user) {
        StackSessionDriver* d = self(user);
        d->connected_.store(false);
        d->withEvents([](coremidi::NetworkSessionEvents& e) { e.networkPeerDisconnected(); });
        return 0;
    }
    static std::int32_t deliver(const std::uint8_t* bytes, std::uint32_t length, void* user) {
        self(user)->withEvents([&](coremidi::NetworkSessionEvents& e) { e.networkReceived(bytes, length); });
        return 0;
    }

    std::mutex mutex_;      // listen, stop and the slot
    std::mutex sendMutex_;  // one send at a time
    std::atomic<std::int32_t> slot_{-1};
    std::mutex eventsMutex_;  // the events object and every call into it
    coremidi::NetworkSessionEvents* events_ = nullptr;
    std::atomic<RtpSendFunction> sendFn_{nullptr};
    std::atomic<void*> sendHandle_{nullptr};
    std::atomic<bool> connected_{false};
    RtpSendLink link_;
    RtpHostCallbacks callbacks_;
};

}  // namespace

std::shared_ptr<coremidi::NetworkSessionDriver> platformSessionDriver() {
    // Never destroyed: the stack's threads may call it until the process ends.
    static const auto* driver = new std::shared_ptr<StackSessionDriver>(std::make_shared<StackSessionDriver>());
    return *driver;
}

}  // namespace nw::rtpmidi
