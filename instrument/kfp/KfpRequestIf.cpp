/*
 * Holds what the concrete requests share: the state of a reply in progress, the collecting of a
 * reply head that arrives in pieces, and the encoding and checking of paths and headers.
 */
#include "instrument/kfp/KfpRequestIf.h"

#include <algorithm>
#include <cstring>

namespace nw::instrument::kfp {

void KfpRequestIf::resetProgress() {
    _progress = 0;
    replyDone_ = false;
    headLen_ = 0;
}

void KfpRequestIf::finish(int exchangeResult) {
    if (exchangeResult == 0 && !replyDone_) _result = kKfpBadReply;
    replyDone_ = false;
    headLen_ = 0;
}

bool KfpRequestIf::gatherHead(std::size_t want, const std::uint8_t*& bytes, std::size_t& count) {
    if (headLen_ < want) {
        // With 12 wanted, 5 held and 20 arriving, 7 are taken and the caller keeps 13.
        const std::size_t take = std::min(want - headLen_, count);
        std::memcpy(head_ + headLen_, bytes, take);
        headLen_ += take;
        bytes += take;
        count -= take;
    }
    return headLen_ >= want;
}

std::size_t kfpWritePath(const KfpPathField& path, std::uint8_t* at) {
    // A 3-character path writes the size 4, then 4 bytes, and returns 8.
    kfpWrite32(static_cast<std::int64_t>(path.size() + 1), at);
    std::memcpy(at + 4, path.c_str(), path.size() + 1);
    return 4 + path.size() + 1;
}

bool kfpIsReplyTo(const std::uint8_t* head, std::int64_t command) {
    KfpMessageHeader h;
    return kfpReadHeader(head, kKfpHeaderSize, h) && kfpIsValidReply(h) && h.command == command;
}

bool KfpPathField::set(const char* path) {
    // Emptied first, so a refused path cannot leave the previous one in use.
    valid_ = false;
    size_ = 0;
    bytes_[0] = 0;
    if (path == nullptr) return false;
    const std::size_t n = ::strnlen(path, kKfpMaxPathBytes + 1);
    if (n > kKfpMaxPathBytes) return false;
    std::memcpy(bytes_, path, n);
    bytes_[n] = 0;
    size_ = n;
    valid_ = true;
    return true;
}

}  // namespace nw::instrument::kfp
