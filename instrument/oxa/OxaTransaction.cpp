// The transaction record, the hook table, the receive loop and the reply checks.
#include "instrument/oxa/OxaTransaction.h"

#include <cstring>

#include "platform/clock/Clock.h"

namespace nw::instrument::oxa {

OxaTransaction& oxaTransaction() {
    static OxaTransaction record;
    return record;
}

OxaPlatformHooks& oxaHooks() {
    static OxaPlatformHooks hooks;
    return hooks;
}

const char* oxaResultName(OxaResult r) {
    switch (r) {
    case kOxaOk: return "OK";
    case 2: return "STATUS_2";
    case 3: return "STATUS_3";
    case 4: return "STATUS_4";
    case 5: return "STATUS_5";
    case kOxaFlowPacketRequest: return "FLOW_PACKET_REQUEST";
    case kOxaFlow01: return "FLOW_01";
    case kOxaFlowEndOfFile: return "FLOW_END_OF_FILE";
    case kOxaFlowConfirm: return "FLOW_CONFIRM";
    case kOxaFlowCancel: return "FLOW_CANCEL";
    case kOxaFlowError: return "FLOW_ERROR";
    case kOxaStopped: return "STOPPED";
    case kOxaCancelled: return "CANCELLED";
    case kOxaNoReply: return "NO_REPLY";
    case kOxaBadReply: return "BAD_REPLY";
    case kOxaModeUnchanged: return "MODE_UNCHANGED";
    case kOxaInstrumentError: return "INSTRUMENT_ERROR";
    case kOxaBadPacketReply: return "BAD_PACKET_REPLY";
    case kOxaBadChecksum: return "BAD_CHECKSUM";
    case kOxaBadCounter: return "BAD_COUNTER";
    case kOxaBadProtocolKind: return "BAD_PROTOCOL_KIND";
    default: return "UNKNOWN";
    }
}

void oxaSend(const std::uint8_t* bytes, std::uint32_t length) {
    if (oxaHooks().sendMessage) oxaHooks().sendMessage(bytes, length);
}
void oxaClearReceived() {
    if (oxaHooks().clearReceived) oxaHooks().clearReceived();
}
bool oxaIsCancelled() { return oxaHooks().isCancelled ? oxaHooks().isCancelled() : false; }
void oxaClearCancel() {
    if (oxaHooks().clearCancel) oxaHooks().clearCancel();
}
void oxaProgress(std::uint32_t bytes) {
    if (oxaHooks().progress) oxaHooks().progress(bytes);
}

bool oxaReadNumberField(const std::uint8_t* msg, std::uint32_t length, std::uint32_t at, unsigned bits,
                        std::uint64_t* value, std::uint32_t* next) {
    if (at >= length) return false;
    const std::uint32_t n = msg[at] & 0x7F;
    if (n > length - at - 1) return false;
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (bits < 64 ? (v >> (bits - 7)) != 0 : (v >> 57) != 0) return false;
        v = v << 7 | (msg[at + 1 + i] & 0x7F);
    }
    if (bits < 64 && (v >> bits) != 0) return false;
    *value = v;
    if (next) *next = at + 1 + n;
    return true;
}

namespace {

bool isWaitNotice(const std::uint8_t* m, std::uint32_t n) {
    return n >= 7 && m[3] == 0x00 && m[4] == 0x00 && m[5] == 0x05 && m[6] == 0x02;
}

bool isStatusReply(const std::uint8_t* m, std::uint32_t n) {
    return n >= 7 && m[3] == 0x00 && m[4] == 0x05 && m[5] == 0x7F && m[6] == 0x01;
}

// Maps the status reply in `reply` (already known to be one).
OxaResult mapStatus() {
    OxaTransaction& t = oxaTransaction();
    if (t.replyLength < 8) return kOxaBadReply;
    const std::uint8_t code = t.reply[7];
    if (!oxaReadErrorInfo(8)) return kOxaBadReply;
    switch (code) {
    case 0: return kOxaOk;
    case 1: return kOxaInstrumentError;
    case 2: case 3: case 4: case 5: return code;
    default: return kOxaBadReply;
    }
}

bool echoes(std::uint32_t p, std::uint8_t v) {
    OxaTransaction& t = oxaTransaction();
    if (p >= kOxaRequestBytes) return false;
    t.requestBytes[p] = v;
    return t.replyLength > p && std::memcmp(t.reply, t.requestBytes, p + 1) == 0;
}

}  // namespace

void oxaClearErrorInfo() {
    OxaTransaction& t = oxaTransaction();
    t.errorNumber = 0;
    t.errorTextLength = 0;
    std::memset(t.errorText, 0, sizeof t.errorText);
}

bool oxaReadErrorInfo(std::uint32_t position) {
    OxaTransaction& t = oxaTransaction();
    t.errorNumber = 0;
    if (position == 0 || position > t.replyLength) return false;
    if (t.reply[position - 1] == 0) return true;
    std::uint64_t number = 0;
    std::uint32_t at = 0;
    if (!oxaReadNumberField(t.reply, t.replyLength, position, 64, &number, &at)) return false;
    if (at + 2 > t.replyLength) return false;
    const std::uint32_t textLength = oxaRead14(t.reply + at);
    at += 2;
    if (textLength > t.replyLength - at) return false;
    t.errorNumber = static_cast<std::int64_t>(number);
    const std::uint32_t kept = textLength < kOxaErrorTextBytes - 1 ? textLength : kOxaErrorTextBytes - 1;
    std::memcpy(t.errorText, t.reply + at, kept);
    t.errorText[kept] = 0;
    t.errorTextLength = kept;
    return true;
}

OxaResult oxaReceiveReply() {
    OxaTransaction& t = oxaTransaction();
    int timeouts = 0;
    bool noticed = false;
    double firstNotice = 0.0;
    for (;;) {
        if (timeouts >= 2) return kOxaNoReply;
        if (noticed && platform::clock().now() - firstNotice >= kOxaWaitNoticeLimit) return kOxaNoReply;
        std::int32_t status = kOxaNoReply;
        std::uint32_t length = 0;
        const std::uint8_t* bytes =
            oxaHooks().receiveMessage ? oxaHooks().receiveMessage(t.replyTimeout, &status, &length) : nullptr;
        t.reply = bytes;
        t.replyLength = bytes ? length : 0;
        if (status == static_cast<std::int32_t>(kOxaCancelled)) return kOxaCancelled;
        if (status != 1 || bytes == nullptr) {
            ++timeouts;  // a time-out, or anything else the hook answers: both count
            continue;
        }
        if (isWaitNotice(t.reply, t.replyLength)) {
            if (!noticed) firstNotice = platform::clock().now();
            noticed = true;
            timeouts = 0;
            continue;
        }
        return kOxaOk;
    }
}

OxaResult oxaCheckEcho(std::uint32_t p, std::uint8_t v) {
    if (OxaResult r = oxaReceiveReply(); r != kOxaOk) return r;
    return echoes(p, v) ? kOxaOk : kOxaBadReply;
}

OxaResult oxaCheckEchoOrSystemError(std::uint32_t p, std::uint8_t v) {
    if (OxaResult r = oxaReceiveReply(); r != kOxaOk) return r;
    OxaTransaction& t = oxaTransaction();
    if (t.replyLength >= 8 && t.reply[3] == t.requestBytes[3] && t.reply[4] == t.requestBytes[4] &&
        t.reply[5] == 0x7F && t.reply[6] == 0x03) {
        if (!oxaReadErrorInfo(8)) return kOxaBadReply;
        return t.reply[7] == 1 ? kOxaInstrumentError : kOxaOk;
    }
    return echoes(p, v) ? kOxaOk : kOxaBadReply;
}

OxaResult oxaCheckStatus() {
    if (OxaResult r = oxaReceiveReply(); r != kOxaOk) return r;
    OxaTransaction& t = oxaTransaction();
    return isStatusReply(t.reply, t.replyLength) ? mapStatus() : kOxaBadReply;
}

OxaResult oxaCheckEchoOrStatus(std::uint32_t p, std::uint8_t v) {
    if (OxaResult r = oxaReceiveReply(); r != kOxaOk) return r;
    OxaTransaction& t = oxaTransaction();
    if (isStatusReply(t.reply, t.replyLength)) return mapStatus();
    return echoes(p, v) ? kOxaOk : kOxaBadReply;
}

OxaResult oxaCheckFlowOrStatus() {
    if (OxaResult r = oxaReceiveReply(); r != kOxaOk) return r;
    OxaTransaction& t = oxaTransaction();
    const std::uint8_t* m = t.reply;
    const std::uint32_t n = t.replyLength;
    if (n < 5) return kOxaBadReply;
    if (m[3] != 0x00) return kOxaBadReply;
    if (isStatusReply(m, n)) return mapStatus();
    if (n >= 6 && m[4] == 0x03 && m[5] <= 0x05) return m[5] + 6u;
    return kOxaBadReply;
}

OxaResult oxaCheckPacketReply() {
    if (OxaResult r = oxaReceiveReply(); r != kOxaOk) return r;
    OxaTransaction& t = oxaTransaction();
    const std::uint8_t* m = t.reply;
    const std::uint32_t n = t.replyLength;
    if (n < 6) return kOxaBadPacketReply;
    if (m[4] == 0x03 && m[5] == 0x02) return kOxaFlowEndOfFile;
    if (n < 7) return kOxaBadPacketReply;
    if (isStatusReply(m, n)) return mapStatus();
    if (n >= 8 && m[3] == 0x01 && m[6] == 0x02 && m[7] == 0x02) return kOxaOk;
    return kOxaBadPacketReply;
}

OxaResult oxaReadPacketReply(std::uint8_t c, const std::uint8_t** payload, std::uint32_t* payloadLength) {
    OxaTransaction& t = oxaTransaction();
    const std::uint8_t* m = t.reply;
    const std::uint32_t n = t.replyLength;
    *payload = nullptr;
    *payloadLength = 0;
    if (n <= 8) return kOxaBadReply;
    const std::uint32_t L = oxaRead14(m + 4);
    if (L < 3 || n < L + 7) return kOxaBadReply;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < L; ++i) sum += m[6 + i];
    if (((0u - sum) & 0x7F) != m[6 + L]) return kOxaBadChecksum;
    if ((m[8] & 0x7F) != c) return kOxaBadCounter;
    *payload = m + 9;
    *payloadLength = L - 3;
    return kOxaOk;
}

}  // namespace nw::instrument::oxa
