// RTCP half of the RTP core: compound reports (sender or receiver report with
// report blocks, source description with the CNAME, further packets), parsing
// peers' compound packets, SSRC collisions, and the address text of the CNAME.
#include <cstdio>
#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpCore.h"

namespace nw::rtpmidi {

using namespace core_detail;

namespace {

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
std::uint32_t get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void putLength(std::uint8_t* packet, std::uint32_t bytes) {
    const std::uint32_t words = bytes / 4 - 1;
    packet[2] = static_cast<std::uint8_t>(words >> 8);
    packet[3] = static_cast<std::uint8_t>(words);
}

// One report block about `p` at `out` (24 bytes); keeps it as the report about the peer.
void writeReportBlock(RtpPeer& p, std::uint8_t* out, std::uint32_t nowMs) {
    const std::uint32_t extended = (std::uint32_t{p.cycles} << 16) + p.maxSeq;
    // A source on probation has no counted packet yet: nothing was expected of it.
    const std::uint32_t expected = p.state.load() == 4 ? p.received : extended - p.baseSeq + 1;
    const std::uint32_t expectedInterval = expected - p.expectedPrior;
    const std::uint32_t receivedInterval = p.received - p.receivedPrior;
    p.expectedPrior = expected;
    p.receivedPrior = p.received;
    const auto lostInterval = static_cast<std::int32_t>(expectedInterval - receivedInterval);
    std::uint32_t fraction = 0;
    if (expectedInterval != 0 && lostInterval > 0) {
        fraction = (static_cast<std::uint32_t>(lostInterval) << 8) / expectedInterval;
        if (fraction < 1) fraction = 1;
        if (fraction > 255) fraction = 255;
    }
    std::int64_t lost = static_cast<std::int64_t>(expected) - static_cast<std::int64_t>(p.received);
    if (lost > 8388607) lost = 8388607;
    if (lost < -8388607) lost = -8388608;
    const std::uint32_t packed = (fraction << 24) | (static_cast<std::uint32_t>(lost) & 0xFFFFFFu);
    const std::uint32_t lsr = p.lastSenderReport.received
                                  ? ((p.lastSenderReport.ntpSeconds << 16) | (p.lastSenderReport.ntpFraction >> 16))
                                  : 0;
    const std::uint32_t dlsr =
        p.lastSenderReport.received ? static_cast<std::uint32_t>((std::uint64_t{nowMs - p.lastSrArrivalMs} * 65536u) / 1000u)
                                    : 0;
    put32(out, p.ssrc);
    put32(out + 4, packed);
    put32(out + 8, extended);
    put32(out + 12, p.jitter >> 4);
    put32(out + 16, lsr);
    put32(out + 20, dlsr);
    RtpReportBlock& r = p.aboutPeer;
    r.lossPercent = ((fraction * 1000u / 256u) + 9u) / 10u;
    r.cumulativeLost = static_cast<std::int32_t>(lost);
    r.packedLoss = packed;
    r.extendedHighest = extended;
    r.jitter = p.jitter >> 4;
    r.lsr = lsr;
    r.dlsr = dlsr;
    r.valid = true;
}

void clearReports(RtpPeer& p) {
    p.lastSenderReport = RtpSenderReport{};
    p.aboutUs = RtpReportBlock{};
    p.aboutPeer = RtpReportBlock{};
}

std::int32_t sendByeWithSsrc(Session& s, std::uint32_t ssrc) {
    std::uint8_t b[8] = {0x81, 203, 0, 1};
    put32(b + 4, ssrc);
    for (auto& p : s.peers) {
        if (p.state.load() != 0) udpSendTo(s.controlSocket, b, 8, &p.controlAddress, 0);
    }
    return 0;
}

}  // namespace

std::int32_t ipv4ToText(const std::uint8_t* f, char* buffer, std::uint32_t size) {
    if (f == nullptr || buffer == nullptr) return kFail;
    const int n = std::snprintf(buffer, size, "%u.%u.%u.%u", f[0], f[1], f[2], f[3]);
    return n < 0 || static_cast<std::uint32_t>(n) >= size ? kFail : 0;
}

std::int32_t addressToText(const InterfaceAddress* a, char* buffer, std::uint32_t size) {
    if (a == nullptr || buffer == nullptr) return kUdpInvalid;
    if (a->family == 4) return ipv4ToText(a->address, buffer, size);
    if (a->family != 6) return kUdpInvalid;
    std::uint16_t g[8];
    for (int i = 0; i < 8; ++i) g[i] = static_cast<std::uint16_t>((a->address[2 * i] << 8) | a->address[2 * i + 1]);
    char text[64];
    int n = 0;
    if (g[0] == 0 && g[1] == 0 && g[5] == 0xFFFF) {
        n = std::snprintf(text, sizeof text, "::FFFF:%u.%u.%u.%u", a->address[12], a->address[13], a->address[14],
                          a->address[15]);
    } else {
        int bestStart = -1, bestLen = 0;
        for (int i = 0; i < 8;) {
            if (g[i] != 0) {
                ++i;
                continue;
            }
            int j = i;
            while (j < 8 && g[j] == 0) ++j;
            if (j - i >= 2 && j - i > bestLen) {
                bestStart = i;
                bestLen = j - i;
            }
            i = j;
        }
        for (int i = 0; i < 8; ++i) {
            if (i == bestStart) {
                n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "::");
                i += bestLen - 1;
                continue;
            }
            const bool afterGap = bestStart >= 0 && i == bestStart + bestLen;
            n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%s%X",
                               (i == 0 || afterGap) ? "" : ":", g[i]);
        }
    }
    if (n < 0 || static_cast<std::uint32_t>(n) >= size) return kFail;
    std::memcpy(buffer, text, static_cast<std::size_t>(n) + 1);
    return 0;
}

std::int32_t rtpResolveCollision(std::int32_t index) {
    if (!sessionUsable(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    for (int attempt = 0; attempt < 7; ++attempt) {
        stackMutexLock(gGlobalLock);
        const std::uint32_t v = hardwareHash(nextGeneratorValue());
        stackMutexUnlock(gGlobalLock);
        bool clash = v == s.local.ssrc || v == 0;
        for (auto& p : s.peers) clash = clash || (p.state.load() != 0 && p.ssrc == v);
        if (clash) continue;
        sendByeWithSsrc(s, s.local.ssrc);
        s.local.ssrc = v;
        return 0;
    }
    return kRtpInternal;
}

std::int32_t rtpSendRtcp(std::int32_t index, const RtcpItem* items, std::int32_t count) {
    if (index < 0 || index >= kRtpSessions || count < 0 || (count > 0 && items == nullptr)) return kRtpInvalid;
    if (!sessionUsable(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    stackMutexLock(s.lock);
    if (s.state.load() != 2) {
        stackMutexUnlock(s.lock);
        return kRtpNotOpen;
    }
    std::uint8_t* b = s.rtcp;
    const std::uint32_t cap = kRtcpBufferBytes;
    std::uint32_t pos = 0;
    const std::uint32_t nowMs = stackNowMs();
    // Reports: a sender report once packets went out, else a receiver report.
    RtpPeer* reported[kRtpPeers];
    int nReported = 0;
    for (auto& p : s.peers) {
        const std::uint32_t st = p.state.load();
        if (st == 4 || st == 5) reported[nReported++] = &p;
    }
    const bool sender = s.packetsSent > 0;
    std::uint32_t start = pos;
    const std::uint32_t head = sender ? 28u : 8u;
    if (pos + head + 24u * static_cast<std::uint32_t>(nReported) > cap) {
        stackMutexUnlock(s.lock);
        return kRtpInternal;
    }
    b[pos] = static_cast<std::uint8_t>(0x80 | nReported);
    b[pos + 1] = sender ? 200 : 201;
    put32(b + pos + 4, s.local.ssrc);
    pos += 8;
    if (sender) {
        std::uint32_t sec = 0, us = 0;
        stackWallClock(&sec, &us);
        const std::uint32_t frac = ((us / 1000u) * 65536u / 1000u) << 16;
        put32(b + pos, sec + 2208988800u);
        put32(b + pos + 4, frac);
        std::uint32_t rtpTime = 0;
        rtpNow(index, &rtpTime);
        put32(b + pos + 8, rtpTime);
        put32(b + pos + 12, s.packetsSent);
        put32(b + pos + 16, s.octetsSent);
        pos += 20;
    }
    for (int i = 0; i < nReported; ++i) {
        writeReportBlock(*reported[i], b + pos, nowMs);
        pos += 24;
    }
    putLength(b + start, pos - start);
    // Source description with our CNAME, then the caller's other items.
    std::int32_t first = 0;
    start = pos;
    const std::uint32_t cnameLen = static_cast<std::uint32_t>(std::strlen(s.local.cname));
    std::uint32_t sdesLen = 8 + 2 + cnameLen + 1;
    sdesLen = (sdesLen + 3) & ~3u;
    if (pos + sdesLen <= cap) {
        b[pos] = 0x81;
        b[pos + 1] = 202;
        put32(b + pos + 4, s.local.ssrc);
        std::uint32_t q = pos + 8;
        b[q++] = 1;
        b[q++] = static_cast<std::uint8_t>(cnameLen);
        std::memcpy(b + q, s.local.cname, cnameLen);
        q += cnameLen;
        if (count > 0 && items[0].type == 202) {
            // Copy the caller's items other than CNAME (type, length, text...).
            const RtcpItem& it = items[0];
            std::uint32_t k = 0;
            while (it.data != nullptr && k + 2 <= it.length && it.data[k] != 0) {
                const std::uint32_t l = it.data[k + 1];
                if (k + 2 + l > it.length) break;
                if (it.data[k] != 1 && q + 2 + l + 1 + 3 <= cap) {
                    std::memcpy(b + q, it.data + k, 2 + l);
                    q += 2 + l;
                }
                k += 2 + l;
            }
            first = 1;
        }
        b[q++] = 0;
        while (((q - start) & 3u) != 0 && q < cap) b[q++] = 0;
        pos = q;
        putLength(b + start, pos - start);
    }
    std::int32_t extra = 0;
    for (std::int32_t i = first; i < count; ++i) {
        const RtcpItem& it = items[i];
        if (it.padding != 0 && i != count - 1) {
            stackMutexUnlock(s.lock);
            return kRtpMalformed;
        }
        if (((8 + it.length) & 3u) != 0) {
            stackMutexUnlock(s.lock);
            return kRtpMalformed;
        }
        if (it.length != 0 && it.data == nullptr) {
            stackMutexUnlock(s.lock);
            return kRtpInvalid;
        }
        if (pos + 8 + it.length > cap) continue;
        b[pos] = static_cast<std::uint8_t>((it.padding != 0 ? 0xA0 : 0x80) | (it.count & 0x1F));
        b[pos + 1] = it.type;
        put32(b + pos + 4, s.local.ssrc);
        if (it.length != 0) std::memcpy(b + pos + 8, it.data, it.length);
        putLength(b + pos, 8 + it.length);
        pos += 8 + it.length;
        ++extra;
    }
    for (auto& p : s.peers) {
        if (p.state.load() != 0) udpSendTo(s.controlSocket, b, pos, &p.controlAddress, 0);
    }
    stackMutexUnlock(s.lock);
    return extra;
}

std::int32_t rtpReceiveRtcp(std::int32_t index, RtcpItem* items, std::int32_t capacity, std::uint32_t* peerId) {
    if (index < 0 || index >= kRtpSessions) return kRtpInvalid;
    if (!sessionUsable(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    const std::uint8_t* d = nullptr;
    std::uint32_t len = 0;
    StackAddress from;
    if (udpReceive(s.controlSocket, &d, &len, &from) < 0) return kFail;
    auto foreign = [&]() {
        if (s.foreignControl != nullptr) s.foreignControl(index, d, len, &from);
        return kRtpMalformed;
    };
    if (len < 8 || (len & 3u) != 0 || (d[0] >> 6) != 2 || (d[1] != 200 && d[1] != 201)) return foreign();
    RtpPeer* peer = nullptr;
    for (auto& p : s.peers) {
        if (p.state.load() != 0 && p.controlPort == from.port && rtpAddressEqual(&p.address, &from)) peer = &p;
    }
    if (peer == nullptr) return kRtpNotPeer;
    const std::uint32_t ssrc = get32(d + 4);
    if (ssrc == s.local.ssrc) {
        if (!rtpIsOwnAddress(&from)) rtpResolveCollision(index);
        return kRtpCollision;
    }
    // Work on a copy; write it back with the state last.
    RtpSenderReport sr = peer->lastSenderReport;
    RtpReportBlock aboutUs = peer->aboutUs;
    std::uint32_t srArrival = peer->lastSrArrivalMs;
    char cname[64];
    std::memcpy(cname, peer->cname, sizeof cname);
    if (peer->ssrc != ssrc) {
        sr = RtpSenderReport{};
        aboutUs = RtpReportBlock{};
    }
    std::uint32_t pos = 0;
    bool firstReport = true;
    bool namedUs = false;
    bool collision = false;
    // Reports: the first, and the receiver reports that follow.
    while (pos + 4 <= len) {
        const std::uint8_t* p = d + pos;
        const std::uint32_t size = ((std::uint32_t{p[2]} << 8 | p[3]) + 1u) * 4u;
        if (!(firstReport || p[1] == 201)) break;
        if ((p[0] >> 6) != 2 || pos + size > len) return foreign();
        if ((p[0] & 0x20) != 0 && pos + size != len) return foreign();
        const std::uint32_t rc = p[0] & 0x1Fu;
        const std::uint32_t fixed = p[1] == 200 ? 28u : 8u;
        if (size < fixed + rc * 24u) return foreign();
        if ((p[0] & 0x20) == 0 && size != fixed + rc * 24u) return foreign();
        if (p[1] == 200) {
            sr.ntpSeconds = get32(p + 8);
            sr.ntpFraction = get32(p + 12);
            sr.rtpTimestamp = get32(p + 16);
            sr.packets = get32(p + 20);
            sr.octets = get32(p + 24);
            sr.received = true;
            srArrival = stackNowMs();
        }
        for (std::uint32_t k = 0; k < rc; ++k) {
            const std::uint8_t* blk = p + fixed + 24u * k;
            if (get32(blk) != s.local.ssrc) continue;
            if (namedUs) {
                collision = true;
                continue;
            }
            namedUs = true;
            const std::uint32_t packed = get32(blk + 4);
            const std::uint32_t fraction = packed >> 24;
            aboutUs.lossPercent = ((fraction * 1000u / 256u) + 9u) / 10u;
            std::uint32_t cum = packed & 0xFFFFFFu;
            if ((cum & 0x800000u) != 0) cum |= 0xFF000000u;
            aboutUs.cumulativeLost = static_cast<std::int32_t>(cum);
            aboutUs.packedLoss = packed;
            aboutUs.extendedHighest = get32(blk + 8);
            aboutUs.jitter = get32(blk + 12);
            aboutUs.lsr = get32(blk + 16);
            aboutUs.dlsr = get32(blk + 20);
            aboutUs.valid = true;
        }
        firstReport = false;
        pos += size;
    }
    // Bytes after the reports that are no packet: the report did not fit its length.
    if (pos < len && (len - pos < 8 || (d[pos] >> 6) != 2)) return foreign();
    if (collision) {
        rtpResolveCollision(index);
        return kRtpCollision;
    }
    std::int32_t nItems = 0;
    bool sdesSeen = false, goodbye = false, byeNamesPeer = false;
    while (pos + 8 <= len) {
        const std::uint8_t* p = d + pos;
        const std::uint32_t size = ((std::uint32_t{p[2]} << 8 | p[3]) + 1u) * 4u;
        if ((p[0] >> 6) != 2 || pos + size > len) break;
        const bool padded = (p[0] & 0x20) != 0;
        if (padded && pos + size != len) break;
        const std::uint32_t cnt = p[0] & 0x1Fu;
        if (p[1] == 202) {
            if (sdesSeen || cnt != 1 || get32(p + 4) != ssrc) break;
            std::uint32_t q = 8;
            bool ok = false;
            while (q < size) {
                if (p[q] == 0) {
                    ok = true;
                    break;
                }
                if (q + 2 > size || q + 2 + p[q + 1] > size) break;
                if (p[q] == 1) {
                    const std::uint32_t l = p[q + 1] < 63 ? p[q + 1] : 63;
                    std::memcpy(cname, p + q + 2, l);
                    cname[l] = 0;
                }
                q += 2u + p[q + 1];
            }
            if (!ok) break;
            sdesSeen = true;
            if (!goodbye && items != nullptr && nItems < capacity) {
                items[nItems++] = RtcpItem{static_cast<std::uint8_t>(padded), static_cast<std::uint8_t>(cnt), 202,
                                           size - 8, p + 8};
            }
        } else if (p[1] == 203) {
            if (4 + 4 * cnt > size) break;
            for (std::uint32_t k = 0; k < cnt; ++k) byeNamesPeer = byeNamesPeer || get32(p + 4 + 4 * k) == ssrc;
            const std::uint32_t after = 4 + 4 * cnt;
            if (after < size && after + 1u + p[after] > size) break;
            goodbye = true;
        } else if (p[1] == 204) {
            if (size < 12 || get32(p + 4) != ssrc) break;
            if (!goodbye && items != nullptr && nItems < capacity) {
                items[nItems++] = RtcpItem{static_cast<std::uint8_t>(padded), static_cast<std::uint8_t>(cnt), 204,
                                           size - 8, p + 8};
            }
        } else {
            break;
        }
        pos += size;
    }
    peer->lastSenderReport = sr;
    peer->aboutUs = aboutUs;
    peer->lastSrArrivalMs = srArrival;
    std::memcpy(peer->cname, cname, sizeof cname);
    peer->ssrc = ssrc;
    if (byeNamesPeer) {
        peer->ssrc = 0;
        clearReports(*peer);
        peer->state.store(2);
    } else if (peer->state.load() == 2) {
        peer->state.store(3);
    }
    if (peerId != nullptr) *peerId = peer->id;
    return nItems;
}

}  // namespace nw::rtpmidi
