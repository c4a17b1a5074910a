// The request builders and one command function per request.
#include <cstring>

#include "instrument/oxa/OxaCodec.h"
#include "instrument/oxa/OxaTransaction.h"

namespace nw::instrument::oxa {
namespace {

constexpr std::uint8_t kGroupSystem = 0x00;
constexpr std::uint8_t kGroupFlow = 0x03;
constexpr std::uint8_t kGroupFile = 0x05;
constexpr std::uint8_t kGroupDump = 0x06;

// Starts a request in the transaction's single buffer, so building one overwrites the request
// before it. The caller fills in the bytes from index 4 and then calls finish.
std::uint8_t* frame(std::uint8_t b3) {
    std::uint8_t* r = oxaTransaction().requestBytes;
    r[0] = 0xF0;
    r[1] = 0x43;
    r[2] = 0x50;
    r[3] = b3;
    return r;
}

// Ends the request at `length` − 1 with F7 and sends it, unless it would not
// fit the engine's queue.
bool finish(std::uint32_t length) {
    OxaTransaction& t = oxaTransaction();
    // The length includes the closing F7. A request that is too long is refused before
    // requestLength changes or anything is sent.
    if (length > kOxaMaxSentMessage) return false;
    t.requestBytes[length - 1] = 0xF7;
    t.requestLength = length;
    oxaSend(t.requestBytes, length);
    return true;
}

// A null text counts as empty, so it is still packed as a field holding just a terminating zero.
std::uint32_t safeLength(const char* s) { return s ? static_cast<std::uint32_t>(std::strlen(s)) : 0; }

}  // namespace

// Writes a field as a 14-bit length, high seven bits first, followed by the packed text and its
// terminating zero. The text "A" becomes 41 00, packs to 00 41 00 and is written as 00 03 00 41
// 00, returning 5. Even an empty text takes 4 bytes, so a result of 0 can only mean failure.
std::uint32_t oxaPackStringField(const char* text, std::uint32_t textLength, std::uint8_t* out, std::uint32_t room) {
    if (textLength + 1 > kOxaStringWorkArea) return 0;
    // The zero fill supplies the terminator, so only textLength bytes of the text are read and it
    // need not end in zero itself.
    std::uint8_t work[kOxaStringWorkArea] = {};
    if (textLength) std::memcpy(work, text, textLength);
    std::uint8_t packed[oxaEncodeBufferSize(kOxaStringWorkArea)];
    const std::uint32_t p = oxaEncode7bit(work, textLength + 1, packed);
    // Two seven-bit bytes can state at most 3FFF. Both limits are tested before out is written, so
    // a refused field leaves it untouched.
    if (p > 0x3FFF || p + 2 > room) return 0;
    out[0] = (p >> 7) & 0x7F;
    out[1] = p & 0x7F;
    std::memcpy(out + 2, packed, p);
    return p + 2;
}

// The shortest request: bytes 0 to 5 are filled, and a length of 7 puts F7 at index 6. Each
// further argument byte in the variants below adds one to that length.
bool oxaSendCmd2(std::uint8_t group, std::uint8_t command) {
    std::uint8_t* r = frame(0x00);
    r[4] = group;
    r[5] = command;
    return finish(7);
}

bool oxaSendCmd3(std::uint8_t group, std::uint8_t command, std::uint8_t b6) {
    std::uint8_t* r = frame(0x00);
    r[4] = group;
    r[5] = command;
    r[6] = b6;
    return finish(8);
}

bool oxaSendCmd4(std::uint8_t group, std::uint8_t command, std::uint8_t b6, std::uint8_t b7) {
    std::uint8_t* r = frame(0x00);
    r[4] = group;
    r[5] = command;
    r[6] = b6;
    r[7] = b7;
    return finish(9);
}

// The payload is copied unchanged, so it must already be packed to seven bits. Nine bytes stand
// before it and the checksum and F7 after it, which makes n + 11; the limit is tested before the
// copy into the shared buffer.
bool oxaSendDataPacket(const std::uint8_t* payload, std::uint32_t n, std::uint8_t c) {
    if (n + 11 > kOxaMaxSentMessage) return false;
    std::uint8_t* r = frame(0x01);
    // The length counts the three bytes from index 6 and the payload, but not the checksum or F7.
    // A payload of 200 gives 203, sent as 01 4B.
    r[4] = ((n + 3) >> 7) & 0x7F;
    r[5] = (n + 3) & 0x7F;
    r[6] = 0x02;
    r[7] = 0x02;
    // The counter is cut to seven bits, so 128 is sent as 0.
    r[8] = c & 0x7F;
    if (n) std::memcpy(r + 9, payload, n);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < n + 3; ++i) sum += r[6 + i];
    // The checksum brings the sum of the bytes from index 6 up to itself to a multiple of 128. An
    // empty payload with counter 1 sums to 2 + 2 + 1 = 5, so the checksum is 7B.
    r[9 + n] = (0u - sum) & 0x7F;
    return finish(n + 11);
}

bool oxaSendStringCmd(std::uint8_t group, std::uint8_t command, std::uint8_t b6, const char* text) {
    std::uint8_t* r = frame(0x00);
    r[4] = group;
    r[5] = command;
    r[6] = b6;
    // The room leaves out the seven bytes already filled and one for F7. A field result of 0 skips
    // finish, so a half-built request is not sent.
    const std::uint32_t f = oxaPackStringField(text, safeLength(text), r + 7, kOxaRequestBytes - 8);
    return f != 0 && finish(7 + f + 1);
}

bool oxaSendPathCmd(std::uint8_t command, std::uint8_t flag, const char* path) {
    std::uint8_t* r = frame(0x00);
    r[4] = kGroupFile;
    r[5] = command;
    r[6] = 0x00;
    r[7] = flag;
    const std::uint32_t f = oxaPackStringField(path, safeLength(path), r + 8, kOxaRequestBytes - 9);
    return f != 0 && finish(8 + f + 1);
}

bool oxaSendTwoPathCmd(std::uint8_t command, std::uint8_t flag, const char* path, const char* newPath) {
    std::uint8_t* r = frame(0x00);
    r[4] = kGroupFile;
    r[5] = command;
    r[6] = 0x00;
    r[7] = flag;
    const std::uint32_t f1 = oxaPackStringField(path, safeLength(path), r + 8, kOxaRequestBytes - 9);
    if (f1 == 0) return false;
    // The second field begins where the first ended. The first was held to the same room, so this
    // subtraction cannot wrap below zero.
    const std::uint32_t f2 = oxaPackStringField(newPath, safeLength(newPath), r + 8 + f1, kOxaRequestBytes - 9 - f1);
    return f2 != 0 && finish(8 + f1 + f2 + 1);
}

bool oxaSendFileHeader(const char* path, std::uint32_t pathLength, std::uint32_t size, std::uint32_t date) {
    std::uint8_t* r = frame(0x00);
    r[4] = kGroupDump;
    r[5] = 0x01;
    r[6] = 0x00;
    r[7] = 0x05;
    // The 32-bit size is spread over five bytes of 4 + 7 + 7 + 7 + 7 bits, high part first: 300
    // becomes 00 00 00 02 2C.
    r[8] = (size >> 28) & 0x0F;
    r[9] = (size >> 21) & 0x7F;
    r[10] = (size >> 14) & 0x7F;
    r[11] = (size >> 7) & 0x7F;
    r[12] = size & 0x7F;
    const std::uint8_t dateBytes[4] = {static_cast<std::uint8_t>(date >> 24), static_cast<std::uint8_t>(date >> 16),
                                       static_cast<std::uint8_t>(date >> 8), static_cast<std::uint8_t>(date)};
    std::uint8_t packed[oxaEncodeBufferSize(4)];
    // Four date bytes, high byte first, pack to one header and four data bytes. Byte 13 therefore
    // holds 5, the copy takes 5 bytes, and the path field starts at 14 + 5 = 19.
    r[13] = static_cast<std::uint8_t>(oxaEncode7bit(dateBytes, 4, packed));
    std::memcpy(r + 14, packed, 5);
    const std::uint32_t f = oxaPackStringField(path, pathLength, r + 19, kOxaRequestBytes - 20);
    return f != 0 && finish(19 + f + 1);
}

// ---- commands ----

#define OXA_SEND_OR_FAIL(call) \
    do {                       \
        if (!(call)) return kOxaBadReply; \
    } while (0)

// Shows the pattern the waiting commands follow: build and send, then check the reply. A request
// that could not be built or did not fit returns kOxaBadReply without any wait, so that result
// does not prove that the instrument answered.
OxaResult oxaCmdSupportMsg() {
    // The clear has to come before the send: replies arrive on another thread, and clearing
    // afterwards could throw away a quick answer to this request.
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd3(kGroupSystem, 0x00, 0x01));
    return oxaCheckEcho(6, 0x02);
}

OxaResult oxaCmdModeQuery() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd3(kGroupSystem, 0x01, 0x01));
    return oxaCheckEchoOrSystemError(6, 0x02);
}

OxaResult oxaCmdModeOn() {
    oxaClearReceived();
    // Switching on and switching off differ only in the last byte, 01 here and 00 in
    // oxaCmdModeOff.
    OXA_SEND_OR_FAIL(oxaSendCmd4(kGroupSystem, 0x01, 0x00, 0x01));
    return oxaCheckEchoOrSystemError(6, 0x02);
}

OxaResult oxaCmdModeOff() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd4(kGroupSystem, 0x01, 0x00, 0x00));
    return oxaCheckEchoOrSystemError(6, 0x02);
}

// Reads no reply, so kOxaOk says only that the request was handed to the send path, not that the
// mode changed.
OxaResult oxaCmdModeOffNoWait() {
    OXA_SEND_OR_FAIL(oxaSendCmd4(kGroupSystem, 0x01, 0x00, 0x00));
    return kOxaOk;
}

OxaResult oxaCmdSupportInfo() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd3(kGroupSystem, 0x02, 0x01));
    return oxaCheckEcho(6, 0x02);
}

OxaResult oxaCmdExtList() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd3(kGroupSystem, 0x06, 0x01));
    return oxaCheckEcho(6, 0x02);
}

OxaResult oxaCmdModelName() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd3(kGroupSystem, 0x07, 0x01));
    return oxaCheckEcho(6, 0x02);
}

OxaResult oxaCmdModelVer() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd3(kGroupSystem, 0x08, 0x01));
    return oxaCheckEcho(6, 0x02);
}

OxaResult oxaCmdDataPacket(const std::uint8_t* payload, std::uint32_t length, std::uint8_t counter) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendDataPacket(payload, length, counter));
    return oxaCheckFlowOrStatus();
}

// Sends without clearing first, so a message that is already buffered is left for
// oxaCheckPacketReply.
OxaResult oxaCmdPacketReq() {
    OXA_SEND_OR_FAIL(oxaSendCmd2(kGroupFlow, 0x00));
    return oxaCheckPacketReply();
}

OxaResult oxaCmdEndOfFile() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd2(kGroupFlow, 0x02));
    return oxaCheckFlowOrStatus();
}

OxaResult oxaCmdFlowConfirm() {
    OXA_SEND_OR_FAIL(oxaSendCmd2(kGroupFlow, 0x03));
    return oxaCheckStatus();
}

// This and oxaCmdFlowError only notify the instrument: they return after the send without reading
// a reply.
OxaResult oxaCmdFlowCancel() {
    OXA_SEND_OR_FAIL(oxaSendCmd2(kGroupFlow, 0x04));
    return kOxaOk;
}

OxaResult oxaCmdFlowError() {
    OXA_SEND_OR_FAIL(oxaSendCmd2(kGroupFlow, 0x05));
    return kOxaOk;
}

OxaResult oxaCmdMakeDir(const char* path, std::uint8_t flag) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendPathCmd(0x00, flag, path));
    return oxaCheckStatus();
}

OxaResult oxaCmdDelFile(const char* path, std::uint8_t flag) {
    OXA_SEND_OR_FAIL(oxaSendPathCmd(0x01, flag, path));
    return oxaCheckStatus();
}

OxaResult oxaCmdRename(const char* path, const char* newPath, std::uint8_t flag) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendTwoPathCmd(0x02, flag, path, newPath));
    return oxaCheckStatus();
}

OxaResult oxaCmdDelDir(const char* path, std::uint8_t flag) {
    OXA_SEND_OR_FAIL(oxaSendPathCmd(0x03, flag, path));
    return oxaCheckStatus();
}

OxaResult oxaCmdPathInfoFirst(const char* pattern) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendPathCmd(0x04, 0x3F, pattern));
    return oxaCheckEchoOrStatus(6, 0x01);
}

// Carries no pattern or position, so the instrument itself keeps the place in the listing. It
// makes sense only after oxaCmdPathInfoFirst, with no other listing started in between.
OxaResult oxaCmdPathInfoNext() {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd3(kGroupFile, 0x05, 0x00));
    return oxaCheckEchoOrStatus(6, 0x01);
}

OxaResult oxaCmdMemInfo(std::uint8_t drive) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd4(kGroupFile, 0x06, 0x00, drive));
    return oxaCheckEchoOrStatus(6, 0x01);
}

OxaResult oxaCmdMove(const char* path, const char* newPath, std::uint8_t flag) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendTwoPathCmd(0x0A, flag, path, newPath));
    return oxaCheckStatus();
}

OxaResult oxaCmdMediaType(std::uint8_t index) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd4(kGroupFile, 0x0B, 0x00, index));
    return oxaCheckEchoOrStatus(6, 0x01);
}

OxaResult oxaCmdCopy(const char* path, const char* newPath, std::uint8_t flag) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendTwoPathCmd(0x0C, flag, path, newPath));
    return oxaCheckStatus();
}

OxaResult oxaCmdDriveCapacity(std::uint8_t drive) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd4(kGroupFile, 0x0D, 0x00, drive));
    return oxaCheckEchoOrStatus(6, 0x01);
}

OxaResult oxaCmdDriveLetter(std::uint8_t drive) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendCmd4(kGroupFile, 0x0E, 0x00, drive));
    return oxaCheckEcho(6, 0x01);
}

OxaResult oxaCmdFileDumpReq(const char* path) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendStringCmd(kGroupDump, 0x00, 0x01, path));
    // The check is given position 5 and value 01, the same command byte that oxaSendFileHeader
    // puts there when a file goes the other way.
    return oxaCheckEchoOrStatus(5, 0x01);
}

// The path length is passed separately, so path need not be zero-terminated. The reply is checked
// in the same way as for the data packets and the end of file that follow.
OxaResult oxaCmdFileDumpHeader(const char* path, std::uint32_t pathLength, std::uint32_t size, std::uint32_t date) {
    oxaClearReceived();
    OXA_SEND_OR_FAIL(oxaSendFileHeader(path, pathLength, size, date));
    return oxaCheckFlowOrStatus();
}

}  // namespace nw::instrument::oxa
