// Inside the command layer: the session slot with its sender and receiver
// blocks (all rings embedded, so nothing is allocated once a session is open),
// and the functions its files share. Only the command thread touches a slot,
// except the sender's tokenizer and send queue, which the host's send call
// fills (one producer at a time).
#pragma once

#include <atomic>
#include <cstdint>

#include "midi/rtpmidi/JournalSender.h"
#include "midi/rtpmidi/JournalReceiver.h"
#include "midi/rtpmidi/MidiMessage.h"
#include "midi/rtpmidi/RtpApi.h"
#include "midi/rtpmidi/RtpCommand.h"

namespace nw::rtpmidi::api_detail {

inline constexpr std::uint32_t kPacketBytes = 1212;
inline constexpr std::uint32_t kPayloadBytes = 1200;
inline constexpr std::uint32_t kSendQueueRecords = 513;
inline constexpr std::uint32_t kDeliveryRecords = 1025;
inline constexpr std::uint32_t kSysExRingBytes = 32768;
inline constexpr std::uint32_t kSmallRingBytes = 256;

struct Tokenizer {
    std::int32_t state = 0;
    MidiMessage message;
    std::uint8_t runningStatus = 0;
};

struct Profile;

struct SenderBlock {
    std::atomic<std::int32_t> state{0};  // 0 stopped, 1 started, 2 journaling
    std::atomic<std::int32_t> inSend{0}; // host calls inside rtpApiSend
    std::int32_t slot = -1;
    std::uint32_t intervalMs = 0, nextSendMs = 0, keepAliveMs = 0, nextKeepAliveMs = 0;
    std::uint32_t silenceMs = 0, silenceDeadlineMs = 0;
    const RtpSendLink* link = nullptr;
    Tokenizer tokenizer;
    MidiMessage queueRecords[kSendQueueRecords];
    MidiMessageRing queue;
    std::uint8_t sysexData[kSysExRingBytes];
    ByteRing sysex;
    std::uint8_t mtcData[kSmallRingBytes];
    ByteRing mtc;
    JournalSenderState journal;
    std::uint8_t packet[kPacketBytes];
    std::uint8_t journalScratch[kPayloadBytes];
    RtpCommand eventRecords[20];
    std::atomic<std::uint32_t> eventWrite{0};
};

struct ReceiverBlock {
    std::int32_t state = 0;  // 0 stopped, 1 waiting for the first packet, 2 running
    std::int32_t latency = 0;
    std::int32_t mode = 0;
    std::int32_t estimate = 0;
    bool estimateValid = false;
    std::uint32_t vendorCount = 0;
    std::uint32_t nextFeedbackMs = 0;
    std::uint16_t lastSequence = 0;
    MidiMessage deliveryRecords[kDeliveryRecords];
    MidiMessageRing delivery;
    std::uint8_t sysexData[kSysExRingBytes];
    ByteRing sysex;
    std::uint8_t mtcData[kSmallRingBytes];
    ByteRing mtc;
    std::uint8_t f4f5Data[kSmallRingBytes];
    ByteRing f4f5;
    JournalReceiverState journal;
    std::uint8_t deliveryBuffer[kPacketBytes];
};

struct Slot {
    bool free = true;
    std::int32_t handle = -1;  // the core's session index
    std::int32_t dataSocket = -1, controlSocket = -1;
    const Profile* profile = nullptr;
    std::uint32_t clockRate = 0;
    RtpEventCallback eventCallback = nullptr;
    void* eventUser = nullptr;
    RtpSessionRequest request;
    RtpHostCallbacks host;
    RtpSendLink link;
    std::uint32_t peerId = 0;
    SenderBlock sender;
    ReceiverBlock receiver;
    std::uint32_t nextCkMs = 0;
    std::uint32_t ckIntervalMs = 2;
    bool senderRegistered = false;
};

struct Profile {
    std::int32_t kind, variant;
    std::uint32_t clockRate;
    bool appleMidi;           // "CK" clock exchange and "RS" feedback
    std::uint32_t silenceMs;
};

extern Slot gSlots[4];
Slot* slotOfHandle(std::int32_t handle);
void raiseEvent(Slot& s, std::int32_t event);  // command thread
std::int32_t slotRtpNow(const Slot& s, std::uint32_t* out);
inline bool timeReached(std::uint32_t now, std::uint32_t t) { return static_cast<std::int32_t>(now - t) >= 0; }

// Packet assembly (command section) and the tokenizer.
void tokenizerReset(SenderBlock& b);
std::int32_t tokenizerFeed(Slot& s, const std::uint8_t* bytes, std::uint32_t length, std::uint32_t timestamp,
                           std::uint32_t* taken);
std::int32_t buildAndSend(Slot& s);

struct SectionHeader {
    std::uint8_t b = 0, j = 0, z = 0, p = 0;
    std::uint32_t len = 0;
    std::uint32_t listOffset = 0;  // from the start of the packet
    std::uint32_t journalOffset = 0;
    bool hasJournal = false;
    std::uint8_t s = 0, y = 0, a = 0, h = 0, totchan = 0;
    std::uint16_t checkpoint = 0;
};
std::int32_t parseHeader(const std::uint8_t* packet, std::uint32_t length, SectionHeader* out);
std::int32_t decodeList(Slot& s, const std::uint8_t* packet, const SectionHeader& h, std::uint32_t timestamp,
                        std::uint16_t sequence);
// Decides whether an arriving packet is taken, repairs losses from its journal
// ahead of its own commands, and queues them (command thread).
std::int32_t receivePacket(Slot& s, const std::uint8_t* packet, std::uint32_t length, std::uint32_t timestamp,
                                  std::uint16_t sequence);
// Posts an event from the host's send path (a ring of 20 records).
void postSenderEvent(Slot& s, std::int32_t event);

// Session transport operations (the session protocol's packets while a session is open).
void transportData(Slot& s, const std::uint8_t* bytes, std::uint32_t length, const StackAddress* from);
void transportControl(Slot& s, const std::uint8_t* bytes, std::uint32_t length, const StackAddress* from);
void transportClockTick(Slot& s, std::uint32_t nowMs);
void transportFeedback(Slot& s, std::uint32_t nowMs);
void clockSample(Slot& s, std::int32_t sample);

}  // namespace nw::rtpmidi::api_detail
