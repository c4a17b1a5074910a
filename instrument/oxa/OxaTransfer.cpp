/*
 * Moves files to and from the instrument by driving the transaction layer's command functions one
 * request at a time. A send goes out as a header, then packed data packets that each wait for a
 * packet request, then an end-of-file message. A receive parses the header reply, then requests
 * and unpacks packets until the instrument reports the end. Two separate stop signals run through
 * both paths: a cancel from the platform hooks returns without sending anything more, while the
 * module's cancel flag first sends a flow cancel and then returns kOxaStopped.
 */
#include "instrument/oxa/OxaTransfer.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "instrument/oxa/OxaCodec.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"

namespace nw::instrument::oxa {
namespace {

// A payload size of 0 would keep the send loop in oxaExeFileDumpDtPacket on the same bytes for
// ever.
constexpr std::int64_t kMinPayload = 8;
constexpr std::int64_t kMaxPayload = 232;  // 232 + 11 bytes of framing ≤ 250

const OxaTransaction& tx() { return oxaTransaction(); }

// The second check matters because the step blocks on its reply: a cancel during that wait
// replaces whatever result the step gives.
template <class F>
OxaResult guarded(F step) {
    if (oxaIsCancelled()) return kOxaCancelled;
    const OxaResult r = step();
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

// The command's result is dropped, since the caller already has a failure to return.
void flowErrorUnlessCancelled() {
    if (!oxaIsCancelled()) oxaCmdFlowError();
}

}  // namespace

// An announced 128 gives 108, then 104; 256 gives 236, then 232. The sum is signed because a
// length under 20 goes negative, and the lower bound then lifts it to 8.
std::uint32_t oxaPacketPayloadSize(std::uint32_t maxMessageLength) {
    std::int64_t c = static_cast<std::int64_t>(maxMessageLength) - 20;
    c = c < 0 ? -((-c + 7) / 8) * 8 : c / 8 * 8;
    if (c < kMinPayload) c = kMinPayload;
    if (c > kMaxPayload) c = kMaxPayload;
    return static_cast<std::uint32_t>(c);
}

// Allows 8 packed bytes per 7 file bytes, with room for a partial last group: 100 becomes 104,
// then 110, and 110 / 7 = 15 groups give 120. The 64-bit sum keeps sizes near the 32-bit maximum
// from wrapping.
std::uint64_t oxaReceivePackedLimit(std::uint32_t size) {
    const std::uint64_t a = ((std::uint64_t{size} + 8) & ~std::uint64_t{7}) | 6;
    return a / 7 * 8;
}

std::uint64_t oxaReceiveBufferSize(std::uint32_t size) { return oxaReceivePackedLimit(size) + 16; }

OxaResult oxaExeFileDumpHeaderEx(const char* path, std::uint32_t pathLength, std::uint32_t size, std::uint32_t date) {
    return guarded([&] { return oxaCmdFileDumpHeader(path, pathLength, size, date); });
}

OxaResult oxaExeSendFile(const char* path, std::uint32_t size, std::uint32_t date, const std::uint8_t* data) {
    if (oxaIsCancelled()) return kOxaCancelled;
    const OxaResult r = oxaCmdFileDumpHeader(path, path ? static_cast<std::uint32_t>(std::strlen(path)) : 0, size, date);
    if (oxaIsCancelled()) return kOxaCancelled;
    // A status 0 here would read as done though nothing was sent.
    if (r == kOxaOk) return kOxaBadReply;
    // Only a packet request lets the data follow; any other status goes back to the caller as it
    // came.
    if (r != kOxaFlowPacketRequest) return r;
    return oxaExeFileDumpDtPacket(data, size);
}

OxaResult oxaExeFileDumpDtPacket(const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t packedLength = 0;
    std::unique_ptr<std::uint8_t[]> packed(data ? oxaEncode7bitAlloc(data, size, &packedLength) : nullptr);
    if (!packed || packedLength == 0) return kOxaBadReply;
    const std::uint32_t c = oxaPacketPayloadSize(oxaModuleState().maxMessageLength);
    // With c = 232, 500 packed bytes leave as 232, 232 and 36 with counters 0, 1 and 2. As c is a
    // multiple of 8, no packet but the last can end inside a packed group.
    std::uint32_t remaining = packedLength;
    const std::uint8_t* at = packed.get();
    std::uint8_t counter = 0;
    while (remaining != 0) {
        const std::uint32_t n = remaining < c ? remaining : c;
        if (oxaIsCancelled()) return kOxaCancelled;
        const OxaResult r = oxaCmdDataPacket(at, n, counter);
        if (oxaIsCancelled()) return kOxaCancelled;
        // Tested before r, so a requested stop wins over an error in the same reply.
        if (oxaTakeCancelFlag()) {
            oxaCmdFlowCancel();
            return kOxaStopped;
        }
        if (r == kOxaOk) return kOxaBadReply;  // status 0 is no packet request either
        if (r != kOxaFlowPacketRequest) return r;
        remaining -= n;
        // The counter stays within a 7-bit data byte: 127 is followed by 0.
        counter = static_cast<std::uint8_t>((counter + 1) & 0x7F);
        oxaProgress(n);
        at += n;
    }
    if (oxaIsCancelled()) return kOxaCancelled;
    const OxaResult r = oxaCmdEndOfFile();
    if (oxaIsCancelled()) return kOxaCancelled;
    return r == kOxaFlowConfirm ? kOxaOk : r;
}

// The outputs are written only after the whole reply has passed its checks, so a bad one leaves
// them untouched. headerPath is required; size, date and pathLength may be null.
OxaResult oxaExeFileDumpReqEx(const char* path, std::uint32_t* size, std::uint32_t* date, char* headerPath,
                              std::uint32_t room, std::int64_t* pathLength) {
    if (oxaIsCancelled()) return kOxaCancelled;
    OxaResult r = oxaCmdFileDumpReq(path);
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r != kOxaOk) return r;
    const std::uint8_t* m = tx().reply;
    const std::uint32_t n = tx().replyLength;
    if (n < 9 || m[4] != 0x06 || m[5] != 0x01) return kOxaBadReply;
    std::uint64_t s = 0;
    std::uint32_t at = 0;
    if (!oxaReadNumberField(m, n, 7, 32, &s, &at)) return kOxaBadReply;
    if (at >= n) return kOxaBadReply;
    const std::uint32_t k = m[at] & 0x7F;
    ++at;
    // at was below n before the increment, so n - at cannot wrap here.
    if (k > n - at) return kOxaBadReply;
    std::uint8_t dateBytes[oxaDecodeBufferSize(127)];
    if (oxaDecode7bit(m + at, k, dateBytes) < 4) return kOxaBadReply;
    at += k;
    if (at + 2 > n) return kOxaBadReply;
    const std::uint32_t p = oxaRead14(m + at);
    at += 2;
    if (p > n - at) return kOxaBadReply;
    std::vector<std::uint8_t> text(oxaDecodeBufferSize(p));
    const std::uint32_t produced = oxaDecode7bit(m + at, p, text.data());
    // The extra byte is for the terminator: a path of 10 decoded bytes needs a room of 11.
    if (headerPath == nullptr || produced + 1 > room) return kOxaBadReply;
    std::memcpy(headerPath, text.data(), produced);
    headerPath[produced] = 0;
    if (size) *size = static_cast<std::uint32_t>(s);
    if (date) {
        *date = std::uint32_t{dateBytes[0]} << 24 | std::uint32_t{dateBytes[1]} << 16 | std::uint32_t{dateBytes[2]} << 8 |
                dateBytes[3];
    }
    if (pathLength) *pathLength = produced;
    return kOxaOk;
}

OxaResult oxaExeReceiveFile(const char* path, char* headerPath, std::uint32_t room, std::uint32_t* outSize,
                            std::uint8_t** outBuffer, std::uint32_t* outDate) {
    if (outBuffer) *outBuffer = nullptr;
    oxaClearErrorInfo();
    if (oxaIsCancelled()) return kOxaCancelled;
    std::uint32_t size = 0, date = 0;
    std::int64_t pathLength = 0;
    OxaResult r = oxaExeFileDumpReqEx(path, &size, &date, headerPath, room, &pathLength);
    if (r != kOxaOk) return r;
    const std::uint64_t limit = oxaReceivePackedLimit(size);
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[oxaReceiveBufferSize(size)]);
    if (!buffer) {
        flowErrorUnlessCancelled();
        return kOxaBadReply;
    }
    std::uint8_t counter = 0;
    std::uint64_t total = 0;
    std::uint64_t w = 0;
    for (;;) {
        const std::uint8_t* payload = nullptr;
        std::uint32_t length = 0;
        r = oxaExePacketReq(&payload, &length, counter);
        if (r == kOxaFlowEndOfFile) {
            // The end is accepted only when the decoded bytes match the header's size exactly; a
            // short or long file is refused.
            if (w != size) {
                flowErrorUnlessCancelled();
                return kOxaBadReply;
            }
            if (oxaIsCancelled()) return kOxaCancelled;
            oxaCmdFlowConfirm();
            if (oxaIsCancelled()) return kOxaCancelled;
            if (outSize) *outSize = size;
            if (outDate) *outDate = date;
            // Ownership passes to the caller only here; on the other exits, or with a null
            // outBuffer, the unique_ptr frees the memory.
            if (outBuffer) *outBuffer = buffer.release();
            return kOxaOk;
        }
        if (r == kOxaCancelled) return r;
        if (r != kOxaOk) {
            flowErrorUnlessCancelled();
            return r;
        }
        if (oxaTakeCancelFlag()) {
            if (!oxaIsCancelled()) oxaCmdFlowCancel();
            return kOxaStopped;
        }
        // A packet without payload moves nothing: an instrument sending them
        // without end would hold the receive for ever.
        if (length == 0) {
            flowErrorUnlessCancelled();
            return kOxaBadReply;
        }
        // total counts packed bytes and w decoded ones. The limit is tested before decoding, so an
        // instrument that sends more than it announced is stopped before the excess is written.
        total += length;
        if (total > limit) {
            flowErrorUnlessCancelled();
            return kOxaBadReply;
        }
        const std::uint32_t produced = oxaDecode7bit(payload, length, buffer.get() + w);
        oxaProgress(produced);
        w += produced;
        counter = static_cast<std::uint8_t>((counter + 1) & 0x7F);
    }
}

// End of file arrives here as a result other than kOxaOk and passes through unchanged; the receive
// loop relies on that to finish.
OxaResult oxaExePacketReq(const std::uint8_t** payload, std::uint32_t* length, std::uint8_t counter) {
    *payload = nullptr;
    *length = 0;
    OxaResult r = guarded([] { return oxaCmdPacketReq(); });
    if (r == kOxaOk) r = oxaReadPacketReply(counter, payload, length);
    return r;
}

OxaResult oxaExeEndOfFile() { return guarded([] { return oxaCmdEndOfFile(); }); }

// Apart from a cancel, the outcome of the message is ignored; the cancel and error variants below
// do the same.
OxaResult oxaExeFlowConfirm() {
    const OxaResult r = guarded([] { return oxaCmdFlowConfirm(); });
    return r == kOxaCancelled ? r : kOxaOk;
}

OxaResult oxaExeFlowCancel() {
    const OxaResult r = guarded([] { return oxaCmdFlowCancel(); });
    return r == kOxaCancelled ? r : kOxaOk;
}

OxaResult oxaExeFlowError() {
    const OxaResult r = guarded([] { return oxaCmdFlowError(); });
    return r == kOxaCancelled ? r : kOxaOk;
}

}  // namespace nw::instrument::oxa
