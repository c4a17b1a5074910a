// nw-rtpmidi [--port P] [--invite ADDRESS:PORT [--applemidi]] [--loopback-peers]
//
// Runs the RTP-MIDI stack with one session on control port P (default 5014,
// data port P + 1). With --invite it invites ADDRESS:PORT by "KI" first (a
// vendor session), or with --applemidi by "IN" as AppleMIDI peers expect. Each
// line of hex bytes on standard input is sent through the session; received
// MIDI prints as one upper-case hex line per chunk, session events as
// "event N", and the session's start and end as "connected" and "ended";
// "listening" once the session's ports are open. End of input ends the
// session and the program.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/TestInterfaces.h"

namespace {

using namespace nw::rtpmidi;

const char* kUsage = "usage: nw-rtpmidi [--port P] [--invite ADDRESS:PORT [--applemidi]] [--loopback-peers]\n";

std::mutex gOut;
bool gWriteFailed = false;

void line(const std::string& text) {
    std::lock_guard lock(gOut);
    if (std::fputs(text.c_str(), stdout) < 0 || std::fputc('\n', stdout) < 0 || std::fflush(stdout) != 0)
        gWriteFailed = true;
}

void received(const std::uint8_t* bytes, std::uint32_t length) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (i != 0) s += ' ';
        s += hex[bytes[i] >> 4];
        s += hex[bytes[i] & 15];
    }
    line(s);
}

void notice(bool connected) { line(connected ? "connected" : "ended"); }
void event(std::int32_t, std::int32_t code) { line("event " + std::to_string(code)); }

bool parsePort(const char* text, std::uint16_t* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v < 1 || v > 65534) return false;
    *out = static_cast<std::uint16_t>(v);
    return true;
}

bool parseInvite(const std::string& text, RtpMidiInviteAddress* a) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    unsigned o[4];
    char tail = 0;
    if (std::sscanf(text.substr(0, colon).c_str(), "%3u.%3u.%3u.%3u%c", &o[0], &o[1], &o[2], &o[3], &tail) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (o[i] > 255) return false;
        a->octets[i] = static_cast<std::uint8_t>(o[i]);
    }
    if (!parsePort(text.substr(colon + 1).c_str(), &a->controlPort)) return false;
    a->dataPort = static_cast<std::uint16_t>(a->controlPort + 1);
    return true;
}

bool parseHex(const std::string& text, std::vector<std::uint8_t>* out) {
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits += c;
    }
    if (digits.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out->push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = kRtpMidiControlPort;
    bool invite = false, loopback = false, appleMidi = false;
    RtpMidiInviteAddress peer;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--port" && i + 1 < argc && parsePort(argv[i + 1], &port)) {
            ++i;
        } else if (a == "--invite" && i + 1 < argc && parseInvite(argv[i + 1], &peer)) {
            invite = true;
            ++i;
        } else if (a == "--loopback-peers") {
            loopback = true;
        } else if (a == "--applemidi") {
            appleMidi = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (appleMidi && !invite) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (loopback) installLoopbackPeersInterfaces();
    rtpApiSetEventObserver(event);
    const std::int32_t slot = rtpMidiStartOn(received, port, notice);
    if (slot < 0) {
        std::fprintf(stderr, "nw-rtpmidi: cannot start the session on UDP ports %u and %u\n", port, port + 1u);
        return 1;
    }
    line("listening");
    const StackAddress inPeer = ipv4Address(peer.octets[0], peer.octets[1], peer.octets[2], peer.octets[3], peer.controlPort);
    if (invite && (appleMidi ? appleMidiInviteAppleMidi(slot, &inPeer) : rtpMidiInvite(slot, &peer)) != 0) {
        std::fprintf(stderr, "nw-rtpmidi: %u.%u.%u.%u:%u did not accept the invitation\n", peer.octets[0],
                     peer.octets[1], peer.octets[2], peer.octets[3], peer.controlPort);
        rtpMidiStop(slot);
        return 1;
    }
    std::string text;
    int rc = 0;
    while (std::getline(std::cin, text)) {
        std::vector<std::uint8_t> bytes;
        if (!parseHex(text, &bytes)) {
            std::fprintf(stderr, "nw-rtpmidi: standard input: not a line of hex bytes: %s\n", text.c_str());
            rc = 1;
            break;
        }
        if (!bytes.empty()) rtpMidiSend(slot, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    rtpMidiEndSession(slot);
    stackSleepMs(50);  // the "BY" leaves before the sockets close
    rtpMidiStop(slot);
    if (gWriteFailed) {
        std::fprintf(stderr, "nw-rtpmidi: standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return rc;
}
