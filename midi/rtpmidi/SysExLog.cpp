/*
 * Counts, fills and drops logs in a ring whose indices run modulo kSysExLogs + 1; head == tail
 * means empty.
 */
#include "midi/rtpmidi/SysExLog.h"

namespace nw::rtpmidi {

std::uint32_t sysexLogCount(const SysExLogRing& r) {
    // Adding the ring size keeps the unsigned difference from wrapping: head 1020 and tail 5 give
    // (5 + 1025 - 1020) % 1025 = 10.
    return (r.tail + (kSysExLogs + 1) - r.head) % (kSysExLogs + 1);
}

void sysexLogDescribe(SysExLogRing& r, SysExLog& log, const MidiMessage* m) {
    const std::uint8_t start = midiMsgByteAt(m, 0);
    const std::uint8_t end = midiMsgByteAt(m, m->length - 1);
    if (start == 0xF0) r.dataBytes = 0;  // a new command
    log.s = 0;
    log.f = start == 0xF7 ? 1 : 0;
    // A continuation after a 12-byte opening segment gets first = 10, as both end bytes are left
    // out.
    log.first = log.f != 0 ? r.dataBytes : 0;
    const std::uint32_t body = m->length >= 2 ? static_cast<std::uint32_t>(m->length - 2) : 0;
    log.d = body > 0 ? 1 : 0;
    switch (end) {
        case 0xF7: log.sta = 3; break;
        case 0xF5: log.sta = 2; break;
        case 0xF4: log.sta = 1; break;
        default: log.sta = 0; break;
    }
    log.count = r.count;
    r.count = static_cast<std::uint8_t>(r.count + 1);
    r.dataBytes += body;
    log.message = *m;
}

void sysexLogDropOldest(SysExLogRing& r) {
    if (r.head == r.tail) return;
    midiMsgRelease(&r.logs[r.head].message);
    r.head = (r.head + 1) % (kSysExLogs + 1);
}

}  // namespace nw::rtpmidi
