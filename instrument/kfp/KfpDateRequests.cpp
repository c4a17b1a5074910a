// Get and set a file's date on the instrument.
#include <algorithm>
#include <cstring>

#include "instrument/kfp/KfpRequestIf.h"

namespace nw::instrument::kfp {

// Builds the whole request in one block, so the first call already answers 0, nothing left to
// send. The path field takes n + 5 bytes, and the header's length leaves out the header itself: a
// 10-byte path gives length 17 and 29 bytes in total.
int KfpGetDate::nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) {
    if (buffer == nullptr || outCount == nullptr) return kKfpNoBuffer;
    *outCount = 0;
    if (!_filePath.valid()) return kKfpNoBuffer;
    const std::size_t n = _filePath.size();
    if (capacity < n + 19) return kKfpNoBuffer;
    kfpWriteHeader(1, 0, 1, kKfpCmdGetDate, static_cast<std::int64_t>(n + 7), buffer);
    kfpWrite16(0, 2, buffer + 12);
    *outCount = 14 + kfpWritePath(_filePath, buffer + 14);
    return 0;
}

int KfpGetDate::takeReplyBytes(const std::uint8_t* bytes, std::size_t count) {
    if (bytes == nullptr) return kKfpNoBuffer;
    // The reply is read as 12 header bytes, the result at 12, the date size at 16 and the date at
    // 20, 35 in all. Until they are gathered, 1 asks for more.
    if (!gatherHead(35, bytes, count)) return 1;
    if (!kfpIsReplyTo(head_, kKfpCmdGetDate) || kfpRead32(head_ + 16) != static_cast<std::int32_t>(kKfpDateBytes)) {
        endReply(kKfpBadReply);
        return 0;
    }
    std::memcpy(_date, head_ + 20, kKfpDateBytes);
    endReply(kfpRead32(head_ + 12));
    return 0;
}

bool KfpGetDate::copyDate(std::size_t capacity, char* out) const {
    if (out == nullptr || capacity < kKfpDateBytes) return false;
    std::memcpy(out, _date, kKfpDateBytes);
    return true;
}

bool KfpSetDate::setDate(const char* date) {
    if (date == nullptr) return false;
    // Longer text is cut to 14 bytes, and since the buffer is zeroed first, shorter text is
    // padded: 8 digits leave 7 zero bytes.
    const std::size_t n = ::strnlen(date, kKfpDateBytes - 1);
    std::memset(_date, 0, sizeof _date);
    std::memcpy(_date, date, n);
    return true;
}

int KfpSetDate::nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) {
    if (buffer == nullptr || outCount == nullptr) return kKfpNoBuffer;
    *outCount = 0;
    if (!_filePath.valid()) return kKfpNoBuffer;
    const std::size_t n = _filePath.size();
    // Header 12, 16-bit zero 2, date size 4, date 15 and path n + 5 make n + 38, which puts the
    // path at offset 33.
    if (capacity < n + 38) return kKfpNoBuffer;
    kfpWriteHeader(1, 0, 1, kKfpCmdSetDate, static_cast<std::int64_t>(n + 26), buffer);
    kfpWrite16(0, 2, buffer + 12);
    kfpWrite32(static_cast<std::int64_t>(kKfpDateBytes), buffer + 14);
    std::memcpy(buffer + 18, _date, kKfpDateBytes);
    *outCount = 33 + kfpWritePath(_filePath, buffer + 33);
    return 0;
}

int KfpSetDate::takeReplyBytes(const std::uint8_t* bytes, std::size_t count) {
    if (bytes == nullptr) return kKfpNoBuffer;
    if (!gatherHead(16, bytes, count)) return 1;
    endReply(kfpIsReplyTo(head_, kKfpCmdSetDate) ? kfpRead32(head_ + 12) : kKfpBadReply);
    return 0;
}

}  // namespace nw::instrument::kfp
