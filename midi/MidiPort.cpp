/*
 * Joins two MIDI transports into one run of port numbers and feeds their input through one parser
 * per source port. Numbers below the CoreMIDI count belong to that transport and the next one is
 * the RTP-MIDI port, so sends and lookups compare the port with a count read at that moment. Input
 * enters at midiIORecvMessage, which tends the port's active-sensing timer and then hands the
 * chunk to its parser, whose receiver is the hub itself. A transport change posts a notification,
 * rebuilds the parsers and times out the supervised ports.
 */
#include "midi/MidiPort.h"

#include "midi/RtpMidiIO.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::midi {

namespace {
std::mutex gFactoryMutex;
std::function<std::unique_ptr<MidiIO>()> gRtpFactory;

foundation::NotificationCenter& center() { return foundation::NotificationCenter::defaultCenter(); }
}  // namespace

// Takes effect only for a hub that has no RTP-MIDI transport yet, since
// connectNetworkPortWithAddress makes it once and keeps it. An empty function brings back
// RtpMidiIO.
void MidiPort::setRtpMidiIOFactory(std::function<std::unique_ptr<MidiIO>()> factory) {
    std::lock_guard lock(gFactoryMutex);
    gRtpFactory = std::move(factory);
}

MidiPort::MidiPort() : coreMidiIO_(std::make_unique<CoreMidiIO>()), alive_(std::make_shared<std::atomic<bool>>(true)) {
    // The parsers must stand before setDelegate lets input in, as midiIORecvMessage drops a chunk
    // whose port has no parser.
    rebuildParsers();
    coreMidiIO_->setDelegate(this);
    for (const char* name : {kApplicationWillResignActiveNotification, kApplicationWillTerminateNotification}) {
        observerTokens_.push_back(
            center().addObserver(name, [this](const foundation::Notification&) {
                handleApplicationWillResignActiveNotification();
            }));
    }
}

MidiPort::~MidiPort() {
    // Cleared first, because timer and connect blocks already queued test this flag before they
    // touch the hub. Observers and delegates are then detached before the timers are cancelled.
    alive_->store(false);
    for (int token : observerTokens_) center().removeObserver(token);
    coreMidiIO_->setDelegate(nullptr);
    if (MidiIO* rtp = rtpMidiIO()) rtp->setDelegate(nullptr);
    std::lock_guard lock(timerMutex_);
    for (auto& [key, timer] : timers_) timer->cancel();
    timers_.clear();
}

// ---- sending ----

void MidiPort::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) {
    // Negative numbers belong to the CoreMIDI side too, which sends them
    // nowhere: -1 ("no such port") must not reach the network peer.
    if (port < coreDestinations()) {
        coreMidiIO_->sendMidiMessage(bytes, length, port);
        return;
    }
    MidiIO* rtp = rtpMidiIO();
    // The network side is addressed as its own port 0: with 2 CoreMIDI destinations, port 2 goes
    // out as 0, and so does any higher number.
    if (rtp != nullptr && rtp->destinations() > 0) rtp->sendMidiMessage(bytes, length, 0);
}

void MidiPort::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length) {
    for (std::int32_t port = 0; port < numberOfDestinationPorts(); ++port) sendMidiMessage(bytes, length, port);
}

// ---- queries ----

std::int32_t MidiPort::numberOfSourcePorts() const {
    MidiIO* rtp = rtpMidiIO();
    return coreSources() + (rtp ? rtp->sources() : 0);
}

std::int32_t MidiPort::numberOfDestinationPorts() const {
    MidiIO* rtp = rtpMidiIO();
    return coreDestinations() + (rtp ? rtp->destinations() : 0);
}

std::optional<std::string> MidiPort::nameOfSourcePort(std::int32_t port) const {
    if (port >= 0 && port < coreSources()) return coreMidiIO_->nameOfSourcePort(port);
    // The equality test is needed because isNetworkSourcePort says yes to every number outside the
    // CoreMIDI range while the RTP-MIDI transport has a source; without it port 9 could get the
    // network name too.
    if (port == coreSources() && isNetworkSourcePort(port)) return std::string(kRtpMidiPortName);
    return std::nullopt;
}

std::optional<std::string> MidiPort::nameOfDestinationPort(std::int32_t port) const {
    if (port >= 0 && port < coreDestinations()) return coreMidiIO_->nameOfDestinationPort(port);
    if (port == coreDestinations() && isNetworkDestinationPort(port)) return std::string(kRtpMidiPortName);
    return std::nullopt;
}

bool MidiPort::isNetworkSourcePort(std::int32_t port) const {
    if (port >= 0 && port < coreSources()) return coreMidiIO_->isNetworkSourcePort(port);
    MidiIO* rtp = rtpMidiIO();
    return rtp != nullptr && rtp->sources() > 0;
}

bool MidiPort::isNetworkDestinationPort(std::int32_t port) const {
    if (port >= 0 && port < coreDestinations()) return coreMidiIO_->isNetworkDestinationPort(port);
    MidiIO* rtp = rtpMidiIO();
    return rtp != nullptr && rtp->destinations() > 0;
}

bool MidiPort::isVirtualDestinationPort(std::int32_t port) const {
    return port >= 0 && port < coreDestinations() && coreMidiIO_->isVirtualDestinationPort(port);
}

std::int32_t MidiPort::basePortOfDestinationFromSourcePort(std::int32_t port) const {
    if (port >= 0 && port < coreSources()) return coreMidiIO_->basePortOfDestinationFromSourcePort(port);
    MidiIO* rtp = rtpMidiIO();
    // The network destination follows the CoreMIDI ones: with 3 CoreMIDI sources and 2
    // destinations, source 3 maps to destination 2.
    return rtp != nullptr && rtp->sources() > 0 ? coreDestinations() : -1;
}

std::int32_t MidiPort::basePortOfSourcePort(std::int32_t port) const {
    if (port >= 0 && port < coreSources()) return coreMidiIO_->basePortOfSourcePort(port);
    MidiIO* rtp = rtpMidiIO();
    return rtp != nullptr && rtp->sources() > 0 ? coreSources() : -1;
}

std::int32_t MidiPort::deviceIdOfSourcePort(std::int32_t port) const {
    return port >= 0 && port < coreSources() ? coreMidiIO_->deviceIdOfSourcePort(port) : -1;
}

std::int32_t MidiPort::deviceIdOfDestinationPort(std::int32_t port) const {
    return port >= 0 && port < coreDestinations() ? coreMidiIO_->deviceIdOfDestinationPort(port) : -1;
}

coremidi::MIDIEndpointRef MidiPort::endpointOfDestinationPort(std::int32_t port) const {
    // 0 is CoreMIDI's null endpoint; the network port gets it too.
    return port >= 0 && port < coreDestinations() ? coreMidiIO_->endpointOfDestinationPort(port) : 0;
}

bool MidiPort::isReceivingActiveSensWithSourcePort(std::int32_t port) {
    std::lock_guard lock(timerMutex_);
    // An entry in timers_ is the whole state: the port's first 0xFE makes it, a time-out or a
    // rebuild removes it.
    return timers_.count(static_cast<std::uint8_t>(port)) > 0;
}

// ---- transport control ----

void MidiPort::resetupMidiPorts() { coreMidiIO_->resetupMidiPorts(); }
void MidiPort::createVirtualDestinationEndpointWithName(const std::string& name) {
    coreMidiIO_->createVirtualDestinationEndpointWithName(name);
}
void MidiPort::createVirtualSourceEndpointWithName(const std::string& name) {
    coreMidiIO_->createVirtualSourceEndpointWithName(name);
}
void MidiPort::disposeVirtualDestinationEndpoint() { coreMidiIO_->disposeVirtualDestinationEndpoint(); }
void MidiPort::disposeVirtualSourceEndpoint() { coreMidiIO_->disposeVirtualSourceEndpoint(); }

bool MidiPort::connectNetworkPortWithAddress(const std::string& address, std::uint64_t port, std::int32_t protocol) {
    bool ok = false;
    if (protocol == 0) {
        ok = coreMidiIO_->startSession("session1", address, port);
    } else if (protocol == 1) {
        MidiIO* rtp = nullptr;
        {
            // Held through creation so that two connects at once can't build two transports. The
            // factory is copied out first and runs without gFactoryMutex, so it may itself call
            // setRtpMidiIOFactory.
            std::lock_guard lock(rtpCreateMutex_);
            if (!rtpOwner_) {
                std::function<std::unique_ptr<MidiIO>()> factory;
                {
                    std::lock_guard f(gFactoryMutex);
                    factory = gRtpFactory;
                }
                rtpOwner_ = factory ? factory() : std::make_unique<RtpMidiIO>();
                rtpOwner_->setDelegate(this);
                // Published last, with release order, so a thread that loads the pointer finds the
                // transport built and its delegate set. The owner is not replaced while the hub
                // lives, so the raw pointer stays good outside the lock.
                rtpMidiIO_.store(rtpOwner_.get(), std::memory_order_release);
            }
            rtp = rtpOwner_.get();
        }
        ok = rtp->startSession("session1", address, port);
    }
    std::lock_guard lock(hostMutex_);
    connectedHostIp_ = address;
    connectedHostPort_ = port;
    return ok;
}

void MidiPort::connectNetworkPortWithAddressCompletion(const std::string& address, std::uint64_t port,
                                                       std::int32_t protocol, std::function<void(bool)> completion) {
    auto alive = alive_;
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, alive, address, port, protocol, completion] {
        // With the hub gone the block ends here and the completion is not called. The completion's
        // own block uses nothing of the hub, so it needs no such test.
        if (!alive->load()) return;
        const bool ok = connectNetworkPortWithAddress(address, port, protocol);
        if (completion) dispatch::mainQueue()->async([completion, ok] { completion(ok); });
    });
}

void MidiPort::disconnectAllNetworkPorts() {
    {
        std::lock_guard lock(hostMutex_);
        connectedHostIp_.clear();
        connectedHostPort_ = 0;
    }
    coreMidiIO_->removeAllSession();
    if (MidiIO* rtp = rtpMidiIO()) rtp->removeAllSession();
}

std::string MidiPort::connectedHostIp() const {
    std::lock_guard lock(hostMutex_);
    return connectedHostIp_;
}

std::uint64_t MidiPort::connectedHostPort() const {
    std::lock_guard lock(hostMutex_);
    return connectedHostPort_;
}

void MidiPort::handleApplicationWillResignActiveNotification() {
    if (enableAutoDisconnectWhenAppResignActive()) disconnectAllNetworkPorts();
}

// ---- input ----

void MidiPort::midiIORecvMessage(MidiIO* io, const std::uint8_t* bytes, std::uint16_t length, std::uint8_t port,
                                 std::uint64_t timestamp) {
    // The transport's own number is replaced by the first one after the CoreMIDI sources, the slot
    // rebuildParsers gives it: 3 when there are 3 sources.
    if (io != nullptr && io == rtpMidiIO()) port = static_cast<std::uint8_t>(coreSources());
    const std::uint8_t key = port;
    {
        std::lock_guard lock(timerMutex_);
        auto it = timers_.find(key);
        // Input of any kind restarts the time-out, but only an 0xFE starts supervision.
        if (it != timers_.end()) it->second->fireAfter(kActiveSensingTimeout);
        for (std::uint16_t i = 0; i < length; ++i) {
            // A raw scan is enough, since MIDI data bytes stay below 0x80. The count test allows
            // one timer per port: in F8 FE FE the first FE makes the timer and posts the notice,
            // and the second is skipped.
            if (bytes[i] != 0xFE || timers_.count(key)) continue;
            auto alive = alive_;
            timers_[key] = dispatch::scheduleTimer(dispatch::mainQueue(), kActiveSensingTimeout, false,
                                                   [this, alive, key](dispatch::Timer& fired) {
                                                       if (!alive->load()) return;
                                                       activeSensTimerWillFire(key);
                                                       onTimer_ActiveSensTimedOut(key, &fired);
                                                   });
            center().post(kMidiPortActiveSensBeginReceivingNotification, this, {{kMidiPortSourcePortKey, int{key}}});
        }
    }
    if (length == 0) return;  // nothing to parse, and the pre-parse hook reads the first byte
    std::lock_guard lock(parserMutex_);
    // parsers_ is indexed by port number. Before a rebuild catches up with a new port, its number
    // can lie past the end, and the chunk is dropped.
    if (key < parsers_.size()) parsers_[key]->setMidiData(bytes, length, timestamp);
}

void MidiPort::onTimer_ActiveSensTimedOut(std::uint8_t key, const dispatch::Timer* fired) {
    // The check, the notice and the removal share one hold of the timer lock,
    // so a rebuild on another thread either fires this timer itself or finds
    // the port already unsupervised; never both.
    std::lock_guard lock(timerMutex_);
    auto own = [&] {
        auto it = timers_.find(key);
        return it != timers_.end() && it->second.get() == fired ? it : timers_.end();
    };
    if (own() == timers_.end()) return;
    center().post(kMidiPortActiveSensTimedOutNotification, this, {{kMidiPortSourcePortKey, int{key}}});
    // Looked up again instead of reusing the first iterator: the lock is re-entrant, so an
    // observer run by the post on this thread could have changed the table.
    if (auto it = own(); it != timers_.end()) timers_.erase(it);
}

void MidiPort::postStatusChange(const char* connectionType) {
    center().post(kMidiPortStatusChangeNotification, this, {{kMidiPortConnectionType, connectionType}});
}

void MidiPort::midiIOStatusChanged(MidiIO*) {
    postStatusChange(kMidiPortConnectionTypeCable);
    rebuildParsers();
}

void MidiPort::midiIONetworkStatusChanged(MidiIO*) {
    postStatusChange(kMidiPortConnectionTypeNetwork);
    rebuildParsers();
}

void MidiPort::rebuildParsers() {
    {
        // The port count is read under the parser lock: two rebuilds at once
        // (one the app asked for, one a device notice started) may each read
        // it, and one reading it while the other's ports were torn down must
        // not store its empty list after the other stored the full one.
        std::lock_guard lock(parserMutex_);
        std::vector<std::unique_ptr<MidiParser>> fresh;
        const std::int32_t sc = coreSources();
        auto add = [&](std::int32_t port) {
            auto p = std::make_unique<MidiParser>();
            p->setMidiReceiver(this);
            p->setPort(static_cast<std::uint8_t>(port));
            fresh.push_back(std::move(p));
        };
        for (std::int32_t i = 0; i < sc; ++i) add(i);
        MidiIO* rtp = rtpMidiIO();
        if (rtp != nullptr && rtp->sources() > 0) add(sc);
        // Port i sits at index i, with the network port last. A running status or half-collected
        // System Exclusive in the old parsers does not carry over.
        parsers_ = std::move(fresh);
    }
    std::lock_guard lock(timerMutex_);
    // The loop walks a copy because onTimer_ActiveSensTimedOut erases from timers_. That call
    // locks timerMutex_ again, which works only because the mutex is recursive. Every supervised
    // port is timed out, since a key is just a number: when a third CoreMIDI source appears, the
    // network port moves from 2 to 3.
    const auto snapshot = timers_;
    for (const auto& [key, timer] : snapshot) {
        timer->cancel();
        onTimer_ActiveSensTimedOut(key, timer.get());
    }
    timers_.clear();
}

}  // namespace nw::midi
