// The session protocol's packets while a session is open, run by the command
// layer on its thread: "BY", "IN", "KI" and "RS" on the control port, the "CK"
// clock exchange on the data port, the "CK" sender and the "RS" feedback.
#include <cstring>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"
#include "midi/rtpmidi/RtpApiSession.h"
#include "midi/rtpmidi/RtpCore.h"

namespace nw::rtpmidi::api_detail {

namespace {

bool fromAddress(const StackAddress* from, const StackAddress& expected) {
    return from != nullptr && from->port == expected.port && rtpAddressEqual(from, &expected);
}

bool command(const std::uint8_t* b, std::uint32_t len, const char* two) {
    return len >= 4 && b[0] == 0xFF && b[1] == 0xFF && b[2] == static_cast<std::uint8_t>(two[0]) &&
           b[3] == static_cast<std::uint8_t>(two[1]);
}

std::uint32_t ownSsrc(const Slot& s) {
    std::uint32_t v = 0;
    rtpLocalSsrc(s.handle, &v);
    return v;
}

void sendCk(Slot& s, std::uint8_t count, std::uint32_t ts1High, std::uint32_t ts1, std::uint32_t ts2High,
            std::uint32_t ts2, std::uint32_t ts3) {
    std::uint8_t b[36];
    packByFormat(b, sizeof b, "ccccl", {0xFF, 0xFF, 'C', 'K', ownSsrc(s)});
    packByFormat(b + 8, sizeof b - 8, "cccc", {count, 0, 0, 0});
    packByFormat(b + 12, sizeof b - 12, "llllll", {ts1High, ts1, ts2High, ts2, 0, ts3});
    udpSendTo(s.dataSocket, b, sizeof b, &s.request.peerData, 0);
}

// The lengths the protocol gives "IN" and "BY": 16 bytes, or a name ending in NUL.
bool sessionPacketLength(const std::uint8_t* b, std::uint32_t len) { return len == 16 || (len >= 17 && b[len - 1] == 0); }

// An open session is busy: another peer's "IN", on either port, is refused
// with "NO" at once rather than left unanswered until the session ends.
void refuseOtherInviter(Slot& s, std::int32_t socket, const std::uint8_t* b, std::uint32_t len, const StackAddress* from) {
    if (from == nullptr || !command(b, len, "IN") || !sessionPacketLength(b, len)) return;
    std::uint32_t token = 0;
    unpackByFormat(b + 8, 4, "l", {&token});
    appleMidiRefuse(socket, token, ownSsrc(s), from);
}

}  // namespace

void transportControl(Slot& s, const std::uint8_t* b, std::uint32_t len, const StackAddress* from) {
    if (!fromAddress(from, s.request.peerControl)) {
        refuseOtherInviter(s, s.controlSocket, b, len, from);
        return;
    }
    if (len == 20 && command(b, len, "KI")) {
        raiseEvent(s, kEventInvitedWhileOpen);
        return;
    }
    if (sessionPacketLength(b, len)) {
        if (command(b, len, "BY")) {
            raiseEvent(s, kEventBye);
            return;
        }
        if (command(b, len, "IN")) {
            raiseEvent(s, kEventInvitedWhileOpen);
            return;
        }
    }
    if (s.profile->appleMidi && len == 12 && command(b, len, "RS") && s.sender.state.load() == 2) {
        std::uint16_t seq = 0;
        unpackByFormat(b + 8, 2, "s", {&seq});
        journalCheckpoint(&s.sender.journal, seq);  // "RS" names the last packet received
    }
}

void transportData(Slot& s, const std::uint8_t* b, std::uint32_t len, const StackAddress* from) {
    if (!fromAddress(from, s.request.peerData)) {
        refuseOtherInviter(s, s.dataSocket, b, len, from);
        return;
    }
    if (!s.profile->appleMidi || len != 36 || !command(b, len, "CK")) return;
    std::uint32_t t = 0;
    if (slotRtpNow(s, &t) != 0) return;
    std::uint32_t ssrc = 0, h1 = 0, t1 = 0, h2 = 0, t2 = 0, h3 = 0, t3 = 0;
    std::uint8_t count = 0;
    unpackByFormat(b + 4, len - 4, "lc", {&ssrc, &count});
    unpackByFormat(b + 12, len - 12, "llllll", {&h1, &t1, &h2, &t2, &h3, &t3});
    std::int32_t sample;
    if (count == 0) {
        sendCk(s, 1, h1, t1, 0, t, 0);
        sample = static_cast<std::int32_t>(t - t1);
    } else if (count == 1) {
        sendCk(s, 2, h1, t1, h2, t2, t);
        sample = static_cast<std::int32_t>(t - t2);
    } else if (count == 2) {
        sample = static_cast<std::int32_t>(t - t3);
    } else {
        return;
    }
    clockSample(s, sample);
    if (s.sender.state.load() != 0) s.sender.silenceDeadlineMs = stackNowMs() + 15000;
}

void transportClockTick(Slot& s, std::uint32_t now) {
    if (!timeReached(now, s.nextCkMs)) return;
    std::uint32_t t = 0;
    if (slotRtpNow(s, &t) != 0) return;
    sendCk(s, 0, 0, t, 0, 0, 0);
    s.nextCkMs = now + s.ckIntervalMs;
    s.ckIntervalMs = s.ckIntervalMs <= 2500 ? s.ckIntervalMs * 2 : 5000;
}

void transportFeedback(Slot& s, std::uint32_t now) {
    ReceiverBlock& r = s.receiver;
    if (r.state != 2 || !timeReached(now, r.nextFeedbackMs)) return;
    r.nextFeedbackMs = now + 100;
    std::uint8_t b[12];
    packByFormat(b, sizeof b, "cccclss", {0xFF, 0xFF, 'R', 'S', ownSsrc(s), r.lastSequence, 0});
    udpSendTo(s.controlSocket, b, sizeof b, &s.request.peerControl, 0);
}

}  // namespace nw::rtpmidi::api_detail
