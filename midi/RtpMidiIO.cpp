#include "midi/RtpMidiIO.h"

#include <chrono>
#include <thread>

#include "midi/MidiPort.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "platform/coremidi/CoreMidi.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::midi {

namespace {
// The transport the stack's callbacks reach (the last one created); cleared
// under the lock when it goes, so no callback runs into a destroyed transport.
std::mutex gTargetMutex;
RtpMidiIO* gTarget = nullptr;
}  // namespace

RtpMidiIO::RtpMidiIO() : RtpMidiIO(rtpmidi::kRtpMidiControlPort) {}

RtpMidiIO::RtpMidiIO(std::uint16_t controlPort) {
    liveness_->io = this;
    {
        std::lock_guard lock(gTargetMutex);
        gTarget = this;
    }
    _sid = rtpmidi::rtpMidiStartOn(rtpMidiReceiveCallback, controlPort, sessionNotice);
}

RtpMidiIO::~RtpMidiIO() {
    {
        std::unique_lock lock(liveness_->mutex);
        liveness_->io = nullptr;
    }
    removeAllSession();
    {
        std::lock_guard lock(gTargetMutex);
        if (gTarget == this) gTarget = nullptr;
    }
    if (_sid >= 0) rtpmidi::rtpMidiStop(_sid);
}

void RtpMidiIO::rtpMidiReceiveCallback(const std::uint8_t* bytes, std::uint32_t length) {
    std::lock_guard lock(gTargetMutex);
    if (gTarget == nullptr) return;
    if (MidiIODelegate* d = gTarget->delegate()) {
        d->midiIORecvMessage(gTarget, bytes, static_cast<std::uint16_t>(length), 0, coremidi::MIDIGetCurrentHostTime());
    }
}

void RtpMidiIO::sessionNotice(bool connected) {
    if (connected) return;
    std::lock_guard lock(gTargetMutex);
    if (gTarget != nullptr) gTarget->sessionEnded();
}

// A session the app invited has gone (its peer ended it, went silent, or the
// app ended it): the hub's network port goes with it.
void RtpMidiIO::sessionEnded() {
    std::int32_t n = _sessions.load();
    while (n > 0 && !_sessions.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0) return;
    if (MidiIODelegate* d = delegate()) d->midiIONetworkStatusChanged(this);
}

bool RtpMidiIO::parseIPv4(const std::string& text, std::uint8_t out[4]) {
    int part = 0;
    std::size_t i = 0;
    while (part < 4) {
        unsigned value = 0;
        std::size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        out[part++] = static_cast<std::uint8_t>(value);
        if (part < 4) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
    }
    return i == text.size();
}

void RtpMidiIO::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t) {
    if (_sessions.load() <= 0) return;
    std::lock_guard lock(sendMutex_);
    rtpmidi::rtpMidiSend(_sid, bytes, length);
}

bool RtpMidiIO::startSession(const std::string&, const std::string& address, std::uint64_t port) {
    rtpmidi::RtpMidiInviteAddress a;
    // Refused before anything is sent: a malformed address or a port whose data
    // port (+1) does not exist would invite a host nobody named.
    if (!parseIPv4(address, a.octets) || port == 0 || port > 65534) return false;
    a.controlPort = static_cast<std::uint16_t>(port);
    a.dataPort = static_cast<std::uint16_t>(port + 1);
    std::lock_guard lock(sessionMutex_);
    if (_sid < 0 || rtpmidi::rtpMidiInvite(_sid, &a) != 0) return false;
    _sessions.fetch_add(1);
    if (MidiIODelegate* d = delegate()) d->midiIONetworkStatusChanged(this);
    return true;
}

void RtpMidiIO::startSessionCompletion(const std::string& name, const std::string& address, std::uint64_t port,
                                       std::function<void(bool)> completion) {
    dispatch::globalQueue(dispatch::Priority::Default)->async([life = liveness_, name, address, port, completion] {
        bool ok = false;
        {
            std::shared_lock lock(life->mutex);
            if (life->io != nullptr) ok = life->io->startSession(name, address, port);
        }
        // Outside the lock: the completion may end this transport.
        if (completion) completion(ok);
    });
}

void RtpMidiIO::removeAllSession() {
    std::lock_guard lock(sessionMutex_);
    const std::int32_t before = _sessions.load();
    if (before <= 0) return;
    rtpmidi::rtpMidiEndSession(_sid);
    // Ending the session normally reports it through the stack's notice; count
    // it here only when that did not happen, so it is counted once.
    if (_sessions.load() == before) sessionEnded();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::optional<std::string> RtpMidiIO::nameOfDestinationPort(std::int32_t) const { return std::string(kRtpMidiPortName); }
std::optional<std::string> RtpMidiIO::nameOfSourcePort(std::int32_t) const { return std::string(kRtpMidiPortName); }

}  // namespace nw::midi
