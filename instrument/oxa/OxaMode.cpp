// Mode, capabilities and drives.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "instrument/oxa/OxaCodec.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"

namespace nw::instrument::oxa {

OxaModuleState& oxaModuleState() {
    static OxaModuleState* state = new OxaModuleState;  // process-wide; never torn down under a worker
    return *state;
}

namespace {

// The state owns these objects through plain pointers, so this also ends the life of every pointer
// given out by oxaGetMediaTypeInfo and oxaGetMediaTypeArr.
void clearMedia() {
    for (MediaTypeInfo* m : oxaModuleState().media) delete m;
    oxaModuleState().media.clear();
}

// Joins four seven-bit bytes, high part first, into at most 28 bits: 00 00 08 00 gives 8 x 128 =
// 1024.
std::uint32_t read4x7(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} & 0x7F) << 21 | (std::uint32_t{p[1]} & 0x7F) << 14 | (std::uint32_t{p[2]} & 0x7F) << 7 |
           (p[3] & 0x7Fu);
}

const OxaTransaction& tx() { return oxaTransaction(); }

// Unpacks `n` packed bytes at `at` of the reply into `out` (room bytes, the
// text zero-terminated); false when they lie beyond the reply, nothing comes
// out or it does not fit.
bool unpackText(std::uint32_t at, std::uint32_t n, char* out, std::uint32_t room, bool terminate) {
    // The start is tested before the subtraction, which would wrap if it lay beyond the reply.
    if (at > tx().replyLength || n > tx().replyLength - at || out == nullptr) return false;
    std::vector<std::uint8_t> buf(oxaDecodeBufferSize(n));
    const std::uint32_t produced = oxaDecode7bit(tx().reply + at, n, buf.data());
    // With termination, a text of 8 bytes needs room for 9. A text that does not fit is refused
    // whole, leaving out unchanged.
    if (produced == 0 || produced + (terminate ? 1 : 0) > room) return false;
    std::memcpy(out, buf.data(), produced);
    if (terminate) out[produced] = 0;
    return true;
}

}  // namespace

// Returns the state to its unread values: FF for the protocol kind, media count and capabilities,
// zero for the limits. Capability bits therefore read as set until oxaParseSupportInfo fills them
// in.
void oxaModuleStateReset() {
    OxaModuleState& s = oxaModuleState();
    clearMedia();
    s.protocolKind = 0xFF;
    s.mediaCount = 0xFF;
    std::memset(s.capabilities, 0xFF, sizeof s.capabilities);
    s.maxPathLength = s.maxNameLength = s.maxMessageLength = s.maxFileSize = 0;
    s.extensions.clear();
    s.cancelRequested = false;
}

// Reads and clears in one step, so one stop request ends one operation and a request set at the
// same moment is not lost.
bool oxaTakeCancelFlag() { return oxaModuleState().cancelRequested.exchange(false); }
void oxaSetCancelFlg(bool on) { oxaModuleState().cancelRequested = on; }
bool oxaGetCancelFlg() { return oxaModuleState().cancelRequested; }
// The byte index is not range-checked; oxaParseSupportInfo fills indexes 0 to 7, with bits 0 to 6
// in each.
bool oxaCapabilityBit(int byte, int bit) { return (oxaModuleState().capabilities[byte] >> bit) & 1; }

OxaResult oxaExeSupportMsg() {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    const OxaResult r = oxaCmdSupportMsg();
    // Byte 8 must exist for both fields to be read. A shorter reply leaves them as they were, so
    // oxaExeStartOxaMode still tests the protocol kind afterwards.
    if (r == kOxaOk && tx().replyLength > 8) {
        oxaModuleState().protocolKind = tx().reply[7];
        oxaModuleState().mediaCount = tx().reply[8];
    }
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

// Stores nothing until every length check has passed, so a malformed block leaves the state and
// the reply timeout as they were.
bool oxaParseSupportInfo(const std::uint8_t* p, std::uint32_t length) {
    if (length < 5) return false;
    // A variable run of 4-byte items comes before the fixed part, so its start has to be computed:
    // a count of 2 gives 5 + 4 x 2 = 13, and at least 13 + 38 = 51 bytes are needed.
    const std::uint64_t P = 5 + 4 * std::uint64_t(p[4] & 0x7F);
    if (P + 38 > length) return false;
    const std::uint32_t m = p[P + 37] & 0x7F;
    if (P + 38 + m > length) return false;
    std::uint64_t fileSize = 0;
    for (std::uint32_t i = 0; i < m; ++i) {
        fileSize = fileSize << 7 | (p[P + 38 + i] & 0x7F);
        // Testing at each step stops the 64-bit value from wrapping when many bytes follow. The
        // largest size accepted is 0F 7F 7F 7F 7F, while leading zeros do no harm.
        if (fileSize > 0xFFFFFFFFu) return false;
    }
    OxaModuleState& s = oxaModuleState();
    for (int i = 0; i < 8; ++i) s.capabilities[i] = p[P + i] & 0x7F;
    s.maxPathLength = read4x7(p + P + 9);
    s.maxNameLength = read4x7(p + P + 13);
    const std::uint32_t timeout = read4x7(p + P + 29);
    // The instrument's timeout governs later waits, so it is capped to keep a huge value from
    // blocking the worker.
    oxaTransaction().replyTimeout = timeout > kOxaMaxReplyTimeout ? kOxaMaxReplyTimeout : timeout;
    s.maxMessageLength = read4x7(p + P + 33);
    s.maxFileSize = static_cast<std::uint32_t>(fileSize);
    return true;
}

OxaResult oxaExeSupportInfo() {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    OxaResult r = oxaCmdSupportInfo();
    if (r == kOxaOk) {
        const std::uint32_t n = tx().replyLength > 7 ? tx().reply[7] & 0x7Fu : 0;
        // The length test comes first because replyLength - 8 would wrap for a shorter reply.
        if (tx().replyLength < 8 || n > tx().replyLength - 8 || !oxaParseSupportInfo(tx().reply + 8, n)) {
            r = kOxaBadReply;
        }
    }
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

// Splits at semicolons and drops empty pieces. The last byte is taken as the terminator and not
// read, so ".MID;.WAV" with its zero, 10 bytes, gives two entries. The old list is cleared even
// when the length is 0.
void oxaParseExtList(const std::uint8_t* b, std::uint32_t length) {
    std::vector<std::string>& list = oxaModuleState().extensions;
    list.clear();
    if (length == 0) return;
    std::string piece;
    for (std::uint32_t i = 0; i + 1 < length; ++i) {
        if (b[i] == ';') {
            if (!piece.empty()) list.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(static_cast<char>(b[i]));
        }
    }
    if (!piece.empty()) list.push_back(piece);
}

OxaResult oxaExeExtList() {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    // With no list kept, no request is sent, and oxaIsValidExt then accepts every extension.
    if (!oxaIsExtListKept()) return kOxaOk;
    OxaResult r = oxaCmdExtList();
    if (r == kOxaOk) {
        if (tx().replyLength < 9) {
            r = kOxaBadReply;
        } else {
            const std::uint32_t n = oxaRead14(tx().reply + 7);
            if (n > tx().replyLength - 9) {
                r = kOxaBadReply;
            } else {
                std::vector<std::uint8_t> buf(oxaDecodeBufferSize(n));
                // The inner call fills buf and returns its length before oxaParseExtList starts,
                // as arguments are evaluated before the call.
                oxaParseExtList(buf.data(), oxaDecode7bit(tx().reply + 9, n, buf.data()));
            }
        }
    }
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

// Asks for the mode first, so an instrument that is already switched on is not switched again. A
// failed query is not an error here; the switch is tried anyway.
OxaResult oxaExeModeOn() {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    OxaResult r = oxaCmdModeQuery();
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r == kOxaOk && tx().replyLength >= 8 && tx().reply[7] == 1) return kOxaOk;
    r = oxaCmdModeOn();
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r != kOxaOk) return r;
    // A good reply is not enough: byte 7 must report the mode as on.
    if (tx().replyLength < 8 || tx().reply[7] != 1) return kOxaModeUnchanged;
    // The instrument's settling pause; in this program sleep() is the
    // framework's, which returns at once.
    ::sleep(1);
    return kOxaOk;
}

// Does not look at the cancel flags, so the mode can still be switched off after a cancelled
// transfer. Only a good query reply that does not report the mode as on skips the switch; a failed
// query goes on to it.
OxaResult oxaExeModeOff(bool noWait) {
    if (noWait) return oxaCmdModeOffNoWait();
    OxaResult r = oxaCmdModeQuery();
    if (r == kOxaOk && (tx().reply == nullptr || tx().replyLength < 8 || tx().reply[7] != 1)) return kOxaOk;
    r = oxaCmdModeOff();
    if (r != kOxaOk) return r;
    if (tx().replyLength >= 8 && tx().reply[7] == 1) return kOxaModeUnchanged;
    return kOxaOk;
}

// Asks for each medium in turn, using the count that oxaExeSupportMsg stored, so that must run
// first. The old entries go at the start, and a failure midway leaves only those read so far.
OxaResult oxaExeGetMediaType() {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    clearMedia();
    OxaModuleState& s = oxaModuleState();
    for (std::uint32_t i = 0; i < s.mediaCount; ++i) {
        if (oxaIsCancelled()) return kOxaCancelled;
        const OxaResult r = oxaCmdMediaType(static_cast<std::uint8_t>(i));
        if (oxaIsCancelled()) return kOxaCancelled;
        if (r != kOxaOk || tx().errorNumber != 0) return kOxaBadReply;
        // At least 11 bytes are needed, both for the 14-bit length at bytes 9 and 10 and for the
        // subtraction below.
        if (tx().replyLength <= 10) return kOxaBadReply;
        const std::uint32_t n = oxaRead14(tx().reply + 9);
        if (n > tx().replyLength - 11) return kOxaBadReply;
        std::vector<std::uint8_t> buf(oxaDecodeBufferSize(n));
        oxaDecode7bit(tx().reply + 11, n, buf.data());
        auto* info = new MediaTypeInfo;
        info->mediaType = tx().reply[7];
        info->mediaAttribute = tx().reply[8];
        info->name = reinterpret_cast<const char*>(buf.data());
        // The drive is named after its index, as in "0:", the form that oxaDriveNumber reads back.
        info->drive = std::to_string(i) + ":";
        s.media.push_back(info);
    }
    return kOxaOk;
}

namespace {

// Reads a number field at byte 7, up to 64 bits wide. The caller's number changes only on success,
// and a null pointer just checks the reply.
OxaResult readNumberReply(std::uint64_t* number) {
    std::uint64_t v = 0;
    if (tx().replyLength < 8 || !oxaReadNumberField(tx().reply, tx().replyLength, 7, 64, &v, nullptr)) {
        return kOxaBadReply;
    }
    if (number) *number = v;
    return kOxaOk;
}

}  // namespace

OxaResult oxaExeMemInfEx(std::uint8_t drive, std::uint64_t* number) {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    if (oxaIsCancelled()) return kOxaCancelled;
    const OxaResult r = oxaCmdMemInfo(drive);
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r != kOxaOk) return r;
    return readNumberReply(number);
}

OxaResult oxaExeGetDriveCapacity(std::uint8_t drive, std::uint64_t* number) {
    if (oxaIsCancelled()) return kOxaCancelled;
    OxaResult r = oxaCmdDriveCapacity(drive);
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r == kOxaOk) r = readNumberReply(number);
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

OxaResult oxaExeGetDriveLetter(std::uint8_t drive, char* out, std::uint32_t room) {
    if (oxaIsCancelled()) return kOxaCancelled;
    OxaResult r = oxaCmdDriveLetter(drive);
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r == kOxaOk) {
        // The letter is copied without a terminating zero, so the caller must not read out as a C
        // string unless it cleared the buffer beforehand.
        r = tx().replyLength >= 8 && unpackText(8, tx().reply[7] & 0x7Fu, out, room, false) ? kOxaOk : kOxaBadReply;
    }
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

namespace {

// Shared by the name and version requests, which differ in the command and in the result given for
// an unreadable reply.
OxaResult modelText(OxaResult (*command)(), char* out, std::uint32_t room, OxaResult unreadable) {
    if (oxaIsCancelled()) return kOxaCancelled;
    OxaResult r = command();
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r == kOxaOk) {
        const std::uint32_t n = tx().replyLength >= 8 ? tx().reply[7] : 0;
        // Cleared before unpacking, so an unreadable reply leaves an empty text.
        if (out && room) std::memset(out, 0, room);
        if (tx().replyLength < n + 8 || !unpackText(8, n, out, room, true)) r = unreadable;
    }
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

}  // namespace

OxaResult oxaExeModelNameRequest(char* out, std::uint32_t room) { return modelText(oxaCmdModelName, out, room, kOxaBadReply); }
OxaResult oxaExeModelVerRequest(char* out, std::uint32_t room) { return modelText(oxaCmdModelVer, out, room, 0); }

// Runs the opening steps in a needed order and stops at the first that fails. The support message
// supplies the protocol kind tested next and the media count used by the last step.
OxaResult oxaExeStartOxaMode() {
    // A cancel or error left from an earlier session would otherwise end this one at once or be
    // taken for its own.
    oxaClearCancel();
    oxaClearErrorInfo();
    OxaResult r = oxaExeSupportMsg();
    if (r != kOxaOk) return r;
    if (oxaModuleState().protocolKind != 1) return kOxaBadProtocolKind;
    if ((r = oxaExeSupportInfo()) != kOxaOk) return r;
    if ((r = oxaExeExtList()) != kOxaOk) return r;
    if ((r = oxaExeModeOn()) != kOxaOk) return r;
    if ((r = oxaExeGetMediaType()) != kOxaOk) return r;
    return oxaIsCancelled() ? kOxaCancelled : kOxaOk;
}

std::uint16_t oxaGetMediaTypeNum() { return static_cast<std::uint16_t>(oxaModuleState().media.size()); }

const MediaTypeInfo* oxaGetMediaTypeInfo(std::uint16_t index) {
    const auto& media = oxaModuleState().media;
    return index < media.size() ? media[index] : nullptr;
}

// Copies the pointers, not the objects, so the result must not be used after the media are cleared
// or read again.
std::vector<const MediaTypeInfo*> oxaGetMediaTypeArr() {
    return {oxaModuleState().media.begin(), oxaModuleState().media.end()};
}

// Accepts decimal digits followed directly by a colon: "12:" gives 12, while ":", "A:" and "256:"
// give -1.
int oxaDriveNumber(const char* path) {
    if (path == nullptr) return -1;
    long n = 0;
    int i = 0;
    for (; path[i] >= '0' && path[i] <= '9'; ++i) {
        n = n * 10 + (path[i] - '0');
        // Tested after each digit, so a long run of digits cannot overflow n.
        if (n > 255) return -1;
    }
    return i > 0 && path[i] == ':' ? static_cast<int>(n) : -1;
}

}  // namespace nw::instrument::oxa
