/*
 * Sends fixed queries to the instrument and turns each matching reply into one call of a stored
 * block. Requests go through send() into the audio engine's queue. Replies enter at
 * recvSysExMessage(), which matches a prefix, checks lengths and takes the block out of its slot;
 * a reply that finds the slot empty is dropped. The derived class looks for the mode-off reply
 * first, leaves other messages to the base, and lets that reply compete with a timer for the same
 * block.
 */
#include "instrument/oxa/MIDISysExIO.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "instrument/oxa/OxaCodec.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace nw::instrument::oxa {
namespace {

constexpr std::uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
constexpr std::uint8_t kModelNameRequest[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x07, 0x01, 0xF7};
constexpr std::uint8_t kModelVersionRequest[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x08, 0x01, 0xF7};
constexpr std::uint8_t kFlowCancel[] = {0xF0, 0x43, 0x50, 0x00, 0x03, 0x04, 0xF7};
constexpr std::uint8_t kModeOff[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x01, 0x00, 0x00, 0xF7};

constexpr std::uint8_t kIdentityReply[] = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43};
constexpr std::uint8_t kModelNameReply[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x07, 0x02};
constexpr std::uint8_t kModelVersionReply[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x08, 0x02};
constexpr std::uint8_t kModeOffReply[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x01, 0x02, 0x00, 0xF7};
// The identity parse reads up to byte 9: a shorter claimed reply is dropped.
constexpr std::size_t kIdentityReplyMinimum = 10;

template <std::size_t N>
bool startsWith(const std::uint8_t* bytes, std::size_t length, const std::uint8_t (&prefix)[N]) {
    // The length test comes first, so memcmp does not read past a short message.
    return length >= N && std::memcmp(bytes, prefix, N) == 0;
}

// Empties the slot in the same step that reads it, so of two threads only one gets the block. The
// slot is already free when the block runs, so the block may set its own successor.
template <class F>
std::shared_ptr<F> take(std::atomic<std::shared_ptr<F>>& slot) {
    return slot.exchange(nullptr);
}

}  // namespace

MIDISysExIO::MIDISysExIO(midi::NoteweaveMidiPort& port) : port_(port) { port_.setSysexReceiver(this); }

MIDISysExIO::~MIDISysExIO() {
    // Another object may have registered since; its registration is left alone.
    if (port_.sysexReceiver() == this) port_.setSysexReceiver(nullptr);
}

void MIDISysExIO::send(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) {
    // The engine's file-transfer queue copies the message; its render cycle
    // hands it to the output thread, which sends it through the hub.
    sequencer::MultiChannelAUPlayer::instance().outMidiForOxaWithMessage(bytes, length, port);
}

void MIDISysExIO::sendToPorts(const std::uint8_t* bytes, std::uint16_t length, bool local, bool network) {
    // With local true and network false, and port 1 of three a network port, the message goes to
    // ports 0 and 2. With no ports nothing is sent.
    for (std::int32_t p = 0; p < port_.numberOfDestinationPorts(); ++p) {
        const bool isNetwork = port_.isNetworkDestinationPort(p);
        if ((isNetwork && network) || (!isNetwork && local)) send(bytes, length, p);
    }
}

void MIDISysExIO::sendIdentityRequest() { send(kIdentityRequest, sizeof kIdentityRequest, kInstrumentPort); }
void MIDISysExIO::sendIdentityRequestToLocalPort() { sendToPorts(kIdentityRequest, sizeof kIdentityRequest, true, false); }
void MIDISysExIO::sendIdentityRequestToNetworkPort() {
    sendToPorts(kIdentityRequest, sizeof kIdentityRequest, false, true);
}
void MIDISysExIO::sendModelNameRequestToPort(std::uint8_t port) { send(kModelNameRequest, sizeof kModelNameRequest, port); }
void MIDISysExIO::sendModelVersionRequestToPort(std::uint8_t port) {
    send(kModelVersionRequest, sizeof kModelVersionRequest, port);
}

bool MIDISysExIO::respondsToMIDIMessage(const std::uint8_t* bytes, std::uint16_t length) {
    if (bytes == nullptr || length < 6) return false;
    if (startsWith(bytes, length, kIdentityReply)) return true;
    if (length < 7) return false;
    return startsWith(bytes, length, kModelNameReply) || startsWith(bytes, length, kModelVersionReply);
}

void MIDISysExIO::parseNamed(const std::uint8_t* bytes, std::uint8_t length,
                             std::atomic<std::shared_ptr<TextBlock>>& slot) {
    // The caller has checked that byte 7 exists. It holds the count n of encoded bytes; 8 bytes
    // before them and 1 after make n + 9, so n = 8 needs a length of 17. A mismatch returns before
    // take(), which leaves the block for a later reply.
    const std::size_t n = bytes[7];
    if (length != n + 9) return;
    std::array<std::uint8_t, 256 + 16> text{};
    oxaDecode7bit(bytes + 8, static_cast<std::uint32_t>(n), text.data());
    // The buffer starts zeroed, so the string ends after the decoded text, or at the first zero
    // within it.
    if (auto block = take(slot)) (*block)(std::string(reinterpret_cast<const char*>(text.data())));
}

void MIDISysExIO::recvSysExMessage(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port) {
    if (bytes == nullptr || length < 7) return;
    if (startsWith(bytes, length, kIdentityReply)) {
        if (length < kIdentityReplyMinimum) return;
        // The prefix match has already fixed byte 5, so this is 0x43 here.
        const std::uint8_t manufacturer = bytes[5] & 0x7F;
        // The low seven bits come first: 0x05, 0x02 give 2 * 128 + 5 = 261. The largest value,
        // 16383, fits 16 bits.
        const auto family = static_cast<std::uint16_t>((bytes[7] & 0x7F) * 128 + (bytes[6] & 0x7F));
        const auto member = static_cast<std::uint16_t>((bytes[9] & 0x7F) * 128 + (bytes[8] & 0x7F));
        // When several ports answer, the first reply takes the block and the others find none.
        if (auto block = take(onIdentify_)) (*block)(manufacturer, family, member, port);
        return;
    }
    if (length < 8) return;
    if (startsWith(bytes, length, kModelNameReply)) {
        parseNamed(bytes, length, onModelName_);
    } else if (startsWith(bytes, length, kModelVersionReply)) {
        parseNamed(bytes, length, onModelVersion_);
    }
}

void MIDISysExIO::recvMessage(const std::uint8_t* bytes, std::uint8_t length) {
    // Loaded, not taken, so this block stays for further messages. The shared_ptr copy keeps it
    // alive if another thread replaces it during the call.
    if (auto block = onMessage_.load()) (*block)(bytes, length);
}

// ---- NoteweaveMIDISysExIO ----

NoteweaveMIDISysExIO::~NoteweaveMIDISysExIO() {
    // The slot is emptied before the watch is cancelled, so a report made in between finds no
    // block to call.
    onModeOff_.store(nullptr);
    clearTimer(nullptr);
}

void NoteweaveMIDISysExIO::sendFlowControlCancel() { send(kFlowCancel, sizeof kFlowCancel, kInstrumentPort); }

void NoteweaveMIDISysExIO::sendModeOffWithTimeout(bool timeout, bool onlyLocalPorts) {
    sendFlowControlCancel();
    sendToPorts(kModeOff, sizeof kModeOff, true, !onlyLocalPorts);
    // An earlier watch is not touched on this path and keeps running.
    if (!timeout) return;
    // The messages are already queued, so the reply may come before the watch exists. It then
    // takes the block, and this watch has none left to call.
    std::lock_guard lock(timerMutex_);
    // A second watch replaces the first: the newer request's reply is the one awaited.
    if (timer_) timer_->cancel();
    // timerMutex_ stays held until timer_ is assigned, so the callback cannot compare itself with
    // the old value.
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kModeOffReplyWatch, false, [this](dispatch::Timer& t) {
        if (clearTimer(&t)) report(1);  // a replaced watch's late firing reports nothing
    });
}

std::shared_ptr<dispatch::Timer> NoteweaveMIDISysExIO::theTimer_modeOffReply() const {
    std::lock_guard lock(timerMutex_);
    return timer_;
}

// Null clears whatever watch is set; a pointer clears only that one. The result tells whether this
// call did the clearing, which decides if a time-out may report.
bool NoteweaveMIDISysExIO::clearTimer(const dispatch::Timer* only) {
    std::lock_guard lock(timerMutex_);
    if (!timer_ || (only != nullptr && timer_.get() != only)) return false;
    timer_->cancel();
    timer_.reset();
    return true;
}

void NoteweaveMIDISysExIO::report(int result) {
    if (auto block = take(onModeOff_)) (*block)(result);
}

bool NoteweaveMIDISysExIO::respondsToMIDIMessage(const std::uint8_t* bytes, std::uint16_t length) {
    // Claimed only while a block waits. Otherwise the base decides, and none of its prefixes match
    // this message.
    if (bytes != nullptr && startsWith(bytes, length, kModeOffReply) && hasOnModeOffReplyReceived()) return true;
    return MIDISysExIO::respondsToMIDIMessage(bytes, length);
}

void NoteweaveMIDISysExIO::recvSysExMessage(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port) {
    if (bytes != nullptr && startsWith(bytes, length, kModeOffReply)) {
        // Cleared before the block runs, because the block may start a new mode off whose watch
        // must survive. timerMutex_ is free again by then, so that call does not deadlock.
        clearTimer(nullptr);
        report(0);
        return;
    }
    MIDISysExIO::recvSysExMessage(bytes, length, port);
}

}  // namespace nw::instrument::oxa
