// The RTP-MIDI command layer: up to four open sessions, every operation on
// them run by one command thread (rtpApiCommandThread, priority 10). Callers
// post commands: synchronous ones (open, close, start and stop of sender and
// receiver, shut down) wait for their result; the core's socket events and
// timer ticks arrive as asynchronous ones. The host sends through the function
// it receives by register-sender (on its own thread: tokenizer and send queue
// only, one producer at a time) and receives through RtpHostCallbacks on the
// command thread, at each message's playout time.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/UdpSocket.h"

namespace nw::rtpmidi {

// The host's side of a session: what receives its MIDI (command thread).
struct RtpHostCallbacks {
    void* userData = nullptr;
    std::int32_t (*onConnected)(void* user) = nullptr;
    std::int32_t (*onDisconnected)(void* user) = nullptr;
    std::int32_t (*deliver)(const std::uint8_t* bytes, std::uint32_t length, void* user) = nullptr;
    std::int32_t (*deliverSysEx)(const std::uint8_t* bytes, std::uint32_t length, void* user) = nullptr;
};

// Sends bytes through a session's sender; `taken` tells how many it consumed.
using RtpSendFunction = std::int32_t (*)(void* handle, const std::uint8_t* bytes, std::uint32_t length,
                                         std::uint32_t* taken);

// How the host learns the send function of a started sender.
struct RtpSendLink {
    void* userData = nullptr;
    std::int32_t (*registerSender)(RtpSendFunction fn, void* handle, void* user) = nullptr;
    std::int32_t (*unregisterSender)(void* user, void* handle) = nullptr;
};

using RtpEventCallback = void (*)(std::int32_t handle, std::int32_t event, void* user);

// Profiles: kind 1 variant 1 the AppleMIDI profile (10 kHz, payload type 97,
// "CK" clock exchange, "RS" feedback, 15 s silence time-out); kind 0 variant 1
// the vendor profile (32 kHz, RTCP feedback, 30 s).
struct RtpSessionRequest {
    std::int32_t kind = 1;
    std::int32_t variant = 1;
    std::uint8_t payloadType = 97;
    std::uint32_t ssrc = 0;
    RtpEventCallback eventCallback = nullptr;
    void* eventUser = nullptr;
    const RtpSendLink* sendLink = nullptr;
    const RtpHostCallbacks* hostCallbacks = nullptr;
    std::uint16_t localDataPort = 0;
    std::uint16_t localControlPort = 0;
    StackAddress peerData;     // family 4
    StackAddress peerControl;  // family 4
};

enum RtpApiEvent : std::int32_t {
    kEventSendFailed = 0,
    kEventTokenizerRefused = 1,
    kEventJournalTooBig = 2,
    kEventQueueFailed = 3,
    kEventSilence = 4,
    kEventJournalLostHistory = 5,
    kEventPeerReportsLoss = 6,
    kEventOffsetBeyondLatency = 7,
    kEventDeliveryOverflow = 8,
    kEventDeliverFailed = 9,
    kEventJournalApplyFailed = 10,
    kEventSequenceJump = 11,
    kEventJournalApplied = 12,
    kEventLossNotRepaired = 13,
    kEventMessageRejected = 14,
    kEventOwnReportShowsLoss = 15,
    kEventBye = 16,
    kEventInvitedWhileOpen = 17,
};

std::int32_t rtpApiInit();
std::int32_t rtpApiShutdown();
bool rtpApiRunning();
std::int32_t rtpApiOpenSession(const RtpSessionRequest* request);
std::int32_t rtpApiCloseSession(std::int32_t handle);
std::int32_t rtpApiStartSender(std::int32_t handle, std::int32_t intervalMs);
std::int32_t rtpApiStopSender(std::int32_t handle);
std::int32_t rtpApiStartReceiver(std::int32_t handle, std::int32_t latencyMs, std::int32_t offsetMode);
std::int32_t rtpApiStopReceiver(std::int32_t handle);
std::int32_t rtpApiPostEvent(std::int32_t handle, std::int32_t event);
std::int32_t rtpApiMapError(std::int32_t coreCode);

// The send function handed out by register-sender (handle: the sender block).
std::int32_t rtpApiSend(void* handle, const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* taken);

// Messages queued in a sender and not sent yet (handle: the sender block). Any thread.
std::uint32_t rtpApiSendQueued(void* handle);

// Clock offset estimators, as pure steps on the estimate (RTP clock units).
std::int32_t rtpAppleMidiEstimateStep(std::int32_t estimate, std::int32_t sample);
std::int32_t rtpVendorEstimateStep(std::int32_t estimate, std::int32_t sample);

// Hears every session event of every session, on the command thread (tools and tests).
using RtpEventObserver = void (*)(std::int32_t handle, std::int32_t event);
void rtpApiSetEventObserver(RtpEventObserver observer);

// For tests: the receiver's estimate and latency of a session, read on the
// command thread. Any other thread.
struct RtpApiReceiverView {
    std::int32_t state = 0;
    std::int32_t latency = 0;
    std::int32_t estimate = 0;
    bool estimateValid = false;
};
std::int32_t rtpApiReceiverView(std::int32_t handle, RtpApiReceiverView* out);

// Returns once the command thread has run every command queued before the call
// (0), so a test sees the work of the ticks it waited for. Any thread but the
// command thread.
std::int32_t rtpApiDrain();

}  // namespace nw::rtpmidi
