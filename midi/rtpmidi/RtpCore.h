// The RTP session core (RTP and RTCP after RFC 3550): up to four sessions, each
// with one local source, up to three peers and its data and control sockets;
// RTP headers, sequence and jitter accounting, RTCP statistics, and the 2 ms
// timer that fires each session's periodic jobs. It never reads payloads: it
// posts RtpCommand records (1 data ready, 2 control ready, or a job's code)
// into the event queue its opener gives, and the command layer calls back.
//
// Threads: operations run on the command thread; rtpSocketEvent on the socket
// layer's poll thread; rtpCoreTimerTick on the timer thread. The global lock
// guards allocation, ports, the SSRC generator and jobs; each session lock
// guards sending, RTCP building and peer removal.
#pragma once

#include <atomic>
#include <cstdint>

#include "midi/rtpmidi/RtpCommand.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/UdpSocket.h"

namespace nw::rtpmidi {

inline constexpr int kRtpSessions = 4;
inline constexpr int kRtpPeers = 3;
inline constexpr std::uint32_t kRtcpBufferBytes = 1200;

using RtpForeignHandler = void (*)(std::int32_t session, const std::uint8_t* bytes, std::uint32_t length,
                                   const StackAddress* from);

struct RtpEndpoint {
    std::int32_t familyKind = 4;  // 0 dual-stack, 4 IPv4, 6 IPv6 only
    std::uint8_t bindAddress[16] = {};
    std::uint32_t scope = 0;
    std::uint16_t dataPort = 0;
    std::uint16_t controlPort = 0;
};

struct RtpLocalSource {
    std::uint32_t reserved = 0;
    std::uint32_t ssrc = 0;
    RtpEndpoint endpoint;
    char cname[64] = {};
};

struct RtpSenderReport {
    std::uint32_t ntpSeconds = 0, ntpFraction = 0, rtpTimestamp = 0, packets = 0, octets = 0;
    bool received = false;
};
struct RtpReportBlock {
    std::uint32_t lossPercent = 0;
    std::int32_t cumulativeLost = 0;
    std::uint32_t packedLoss = 0;
    std::uint32_t extendedHighest = 0, jitter = 0, lsr = 0, dlsr = 0;
    bool valid = false;  // received (about us) or computed (about the peer)
};

struct RtpPeer {
    std::atomic<std::uint32_t> state{0};  // 0 free, 2 added, 3 RTCP heard, 4 on probation, 5 valid
    std::uint32_t probation = 0, jitter = 0, received = 0, octetsReceived = 0;
    std::uint16_t maxSeq = 0, cycles = 0;
    std::uint32_t badSeq = 0, baseSeq = 0;
    std::uint32_t id = 0;
    std::uint32_t ssrc = 0;
    StackAddress address;  // port unused; data and control ports below
    std::uint16_t dataPort = 0, controlPort = 0;
    char cname[64] = {};
    bool reportsValid = false;
    RtpSenderReport lastSenderReport;
    RtpReportBlock aboutUs;
    RtpReportBlock aboutPeer;
    std::uint32_t transitArrival = 0, transitTimestamp = 0;
    bool transitValid = false;
    std::uint32_t lastSrArrivalMs = 0;
    std::uint32_t expectedPrior = 0, receivedPrior = 0;
    StackAddress dataAddress, controlAddress;
};

// One source as rtpGetSources lists it: the local source or a peer.
struct RtpSourceRef {
    RtpLocalSource* local = nullptr;
    RtpPeer* peer = nullptr;
};

struct RtpSessionParams {
    StackQueue* eventQueue = nullptr;
    std::int32_t mode = 0;
    RtpEndpoint endpoint;
    std::uint8_t payloadType = 97;
    std::uint32_t clockRate = 10000;
    std::uint32_t ssrc = 0;
    RtpForeignHandler foreignData = nullptr;
    RtpForeignHandler foreignControl = nullptr;
};

struct RtpOutPacket {
    bool padding = false, marker = false;
    std::uint8_t* buffer = nullptr;  // the first 12 bytes are overwritten with the header
    std::uint32_t length = 0;        // including the header
    std::uint32_t timestamp = 0;
    std::uint16_t sequence = 0;      // out: the number used
};

struct RtpInPacket {
    bool padding = false, marker = false;
    const std::uint8_t* data = nullptr;  // the whole datagram, header included
    std::uint32_t length = 0;
    std::uint32_t timestamp = 0;
    std::uint16_t sequence = 0;
    std::uint32_t peerId = 0;
};

struct RtcpItem {
    std::uint8_t padding = 0;
    std::uint8_t count = 0;  // count or subtype, 5 bits
    std::uint8_t type = 0;
    std::uint32_t length = 0;  // data bytes
    const std::uint8_t* data = nullptr;
};

std::int32_t rtpCoreInit();
std::int32_t rtpCoreShutdown(std::int32_t code);
// The pair starting at `dataPort` is left out when ports are allocated, while
// another session of the process holds it (0: none). Kept across init. Any thread.
void rtpCoreSkipPair(std::uint16_t dataPort);
bool rtpCoreInitialised();

std::int32_t rtpSessionOpen(const RtpSessionParams* params, RtpEndpoint* outEndpoint);
std::int32_t rtpSessionClose(std::int32_t index);
std::int32_t rtpGetSockets(std::int32_t index, std::uint64_t* out);  // data slot << 32 | control slot
std::int32_t rtpNow(std::int32_t index, std::uint32_t* out);
std::int32_t rtpGetSources(std::int32_t index, std::int32_t which, RtpSourceRef** outList);
std::int32_t rtpLocalSsrc(std::int32_t index, std::uint32_t* out);
// The next value of the core's generator (SSRCs and tokens); any thread.
std::uint32_t rtpGeneratorNext();
std::int32_t rtpUnsupported();

std::int32_t rtpAddPeer(std::int32_t index, const RtpPeer* peer, std::int32_t flag);
std::int32_t rtpRemovePeer(std::int32_t index, std::int32_t id);

std::int32_t rtpAddTimerJob(std::int32_t index, std::uint32_t code, std::uint32_t periodMs);
std::int32_t rtpRemoveTimerJob(std::int32_t index, std::int32_t job);

std::int32_t rtpSendPacket(std::int32_t index, RtpOutPacket* packet);
std::int32_t rtpReceivePacket(std::int32_t index, RtpInPacket* out);

std::int32_t rtpSendRtcp(std::int32_t index, const RtcpItem* items, std::int32_t count);
std::int32_t rtpReceiveRtcp(std::int32_t index, RtcpItem* items, std::int32_t capacity, std::uint32_t* peerId);
std::int32_t rtpResolveCollision(std::int32_t index);

std::uint32_t rtpMediaClock(std::uint32_t seconds, std::uint32_t microseconds, std::uint32_t rate);
bool rtpAddressEqual(const StackAddress* a, const StackAddress* b);
bool rtpIsOwnAddress(const StackAddress* a);
std::int32_t addressToText(const InterfaceAddress* a, char* buffer, std::uint32_t size);
std::int32_t ipv4ToText(const std::uint8_t* four, char* buffer, std::uint32_t size);
// The CNAME for the device: hardware address as 12 hex digits, "@", first address.
void rtpWriteCname(char out[64]);

// Counters for tests: datagrams the socket layer dropped on a data socket, and
// event records that could not be posted because the last was still in use.
std::uint32_t rtpReceiveDrops(std::int32_t index);

// Internal to the core's two files.
namespace core_detail {
struct Job {
    std::atomic<std::uint32_t> code{0};
    std::uint32_t periodMs = 0;
    std::uint32_t dueMs = 0;
    RtpCommand events[4];
    std::uint32_t write = 0;
    std::uint32_t overruns = 0;
};

struct Session {
    std::atomic<std::uint8_t> state{0};  // 0 free, 1 opening, 2 open, 3 closing
    std::uint8_t payloadType = 0;
    StackQueue* eventQueue = nullptr;
    std::uint32_t clockRate = 0;
    std::uint32_t sequenceBase = 0;
    StackMutex* lock = nullptr;
    RtpLocalSource local;
    RtpPeer peers[kRtpPeers];
    RtpSourceRef sourceRefs[4];
    RtpSourceRef* sourceList[4] = {};
    std::uint32_t packetsSent = 0, octetsSent = 0;
    std::uint32_t sequence = 0;
    std::int32_t mode = 0;
    std::int32_t dataSocket = -1, controlSocket = -1;
    RtpCommand receiveEvents[32];
    std::uint32_t receiveWrite = 0;
    std::uint32_t receiveOverruns = 0;
    Job jobs[2];
    std::uint32_t receiveDrops = 0;
    std::uint8_t rtcp[kRtcpBufferBytes] = {};
    RtpForeignHandler foreignData = nullptr, foreignControl = nullptr;
};

extern Session gSessions[kRtpSessions];
extern StackMutex* gGlobalLock;
std::uint32_t nextGeneratorValue();  // caller holds the global lock
std::uint32_t hardwareHash(std::uint32_t seed);
bool sessionUsable(std::int32_t index);
}  // namespace core_detail

}  // namespace nw::rtpmidi
