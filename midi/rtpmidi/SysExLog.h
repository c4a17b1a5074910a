// Logs of System Exclusive messages and segments, as chapter X of the
// recovery journal describes them, in a fixed ring (oldest first). Both sides
// of the journal keep one: the sender for what it sent, the receiver for what
// it delivered. A log keeps its message's bytes in their byte ring until it is
// dropped, so logs are dropped oldest first, in the order the bytes were written.
//
// Threads: the command thread alone.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/MidiMessage.h"

namespace nw::rtpmidi {

// One System Exclusive message or segment as chapter X describes it (T 0, C 1, L 1).
struct SysExLog {
    std::uint16_t sequence = 0;
    std::uint8_t s = 0, f = 0, d = 0, sta = 0;
    std::uint8_t count = 0;
    std::uint32_t first = 0;
    MidiMessage message;  // its bytes stay in the System Exclusive ring while the log lives
};

inline constexpr std::uint32_t kSysExLogs = 1024;

// A ring of System Exclusive logs, oldest first (one entry stays free).
struct SysExLogRing {
    SysExLog logs[kSysExLogs + 1];
    std::uint32_t head = 0, tail = 0;
    std::uint8_t count = 0;       // running COUNT of recorded messages, modulo 256
    std::uint32_t dataBytes = 0;  // data bytes of the current command so far (FIRST)
};
std::uint32_t sysexLogCount(const SysExLogRing& r);
// Fills the log's fields from the message's form and the ring's running counts.
void sysexLogDescribe(SysExLogRing& r, SysExLog& log, const MidiMessage* m);
// Drops the oldest log and gives its bytes back to their ring.
void sysexLogDropOldest(SysExLogRing& r);

}  // namespace nw::rtpmidi
