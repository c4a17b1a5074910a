// Put and get file. Local files are opened, used and closed for every block,
// and closed again on every path, failures included.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "instrument/kfp/KfpRequestIf.h"

namespace nw::instrument::kfp {

// ---- Get file ----

int KfpGetFile::nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) {
    if (buffer == nullptr || outCount == nullptr) return kKfpNoBuffer;
    *outCount = 0;
    // Despite the names, _destFilePath is the path sent to the instrument here and _srcFilePath
    // the local file that receives the data.
    if (!_destFilePath.valid() || !_srcFilePath.valid()) return kKfpNoBuffer;
    const std::size_t n = _destFilePath.size();
    if (capacity < n + 17) return kKfpNoBuffer;
    kfpWriteHeader(1, 0, 1, kKfpCmdGetFile, static_cast<std::int64_t>(n + 5), buffer);
    *outCount = kKfpHeaderSize + kfpWritePath(_destFilePath, buffer + kKfpHeaderSize);
    return 0;
}

// O_EXCL makes the first block fail if a file is still there, which is why takeReplyBytes unlinks
// the old one first. Later blocks open without O_CREAT, so a file that vanished midway is an error
// rather than a new file missing its start.
int KfpGetFile::appendData(const std::uint8_t* bytes, std::size_t count) {
    // The first block creates the file afresh; no link is followed either way.
    const int flags = _filePos == 0 ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
                                    : O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(_srcFilePath.c_str(), flags, 0600);
    if (fd < 0) return kKfpLocalFileError;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t w = ::write(fd, bytes + done, count - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    return done == count ? 0 : kKfpLocalFileError;
}

// Runs through _state 0 (result), 1 (size), 2 (no data yet) and 3 (data), falling from one step to
// the next so that a single block can carry them all. A 1024-byte first block holds 20 head bytes
// and up to 1004 of the file.
int KfpGetFile::takeReplyBytes(const std::uint8_t* bytes, std::size_t count) {
    if (bytes == nullptr) return kKfpNoBuffer;
    if (_state == 0) {
        // Only 16 bytes are awaited here, so a reply that reports an error can end with its
        // result; asking for 20 at once would make it wait for a size as well.
        if (!gatherHead(16, bytes, count)) return 1;
        if (!kfpIsReplyTo(head_, kKfpCmdGetFile)) {
            endReply(kKfpBadReply);
            return 0;
        }
        _result = kfpRead32(head_ + 12);
        if (_result != 0) {
            endReply(_result);
            return 0;
        }
        _state = 1;
    }
    if (_state == 1) {
        if (!gatherHead(20, bytes, count)) return 1;
        const std::int32_t size = kfpRead32(head_ + 16);
        if (size < 0) {
            endReply(kKfpBadReply);
            return 0;
        }
        _fileSize = static_cast<std::uint64_t>(size);
        _filePos = 0;
        _state = 2;
        if (_fileSize == 0) {
            // Nothing follows: the reply is whole, and any local file stays as it was.
            endReply(0);
            return 0;
        }
    }
    if (_state == 2) {
        // The old local file is removed only once a data byte is at hand, so a reply that stops
        // after the size leaves it alone.
        if (count == 0) return 1;
        ::unlink(_srcFilePath.c_str());
        _state = 3;
    }
    if (count == 0) return 1;
    // Bytes past the announced size are not part of the file.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, _fileSize - _filePos));
    if (const int r = appendData(bytes, take); r != 0) return r;
    _filePos += take;
    if (_filePos < _fileSize) return 1;
    endReply(0);
    return 0;
}

void KfpGetFile::finish(int exchangeResult) {
    // State 3 means the old file was given up and the new one may be partial, so anything but a
    // complete success deletes it. In earlier states the file at that path is still the old one
    // and stays.
    const bool whole = replyDone_;
    KfpRequestIf::finish(exchangeResult);
    if (_state == 3 && (exchangeResult != 0 || _result != 0 || !whole)) ::unlink(_srcFilePath.c_str());
    _state = 0;
}

// ---- Put file ----

int KfpPutFile::nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) {
    if (buffer == nullptr || outCount == nullptr) return kKfpNoBuffer;
    *outCount = 0;
    if (!_destFilePath.valid() || !_srcFilePath.valid()) return kKfpNoBuffer;
    const int fd = ::open(_srcFilePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kKfpLocalFileError;
    std::size_t used = 0;
    // Only the first block carries the head. With a 10-byte path, a 2000-byte file and 1024-byte
    // blocks, the length field is 2019; the first block holds 31 head bytes and 993 of data, the
    // second the remaining 1007.
    if (_state == 0) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end < 0 || end > 0x7fffffff) {
            ::close(fd);
            return kKfpLocalFileError;
        }
        _srcFileSize = static_cast<std::uint64_t>(end);
        const std::size_t n = _destFilePath.size();
        if (capacity < n + 21) {
            ::close(fd);
            return kKfpNoBuffer;
        }
        kfpWriteHeader(1, 0, 1, kKfpCmdPutFile, static_cast<std::int64_t>(n + 9 + _srcFileSize), buffer);
        used = kKfpHeaderSize + kfpWritePath(_destFilePath, buffer + kKfpHeaderSize);
        kfpWrite32(static_cast<std::int64_t>(_srcFileSize), buffer + used);
        used += 4;
        _sendFilePos = 0;
        _state = 1;
    }
    while (used < capacity && _sendFilePos < _srcFileSize) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity - used, _srcFileSize - _sendFilePos));
        // The file is reopened for each block, so the offset comes from _sendFilePos and not from
        // the descriptor.
        const ssize_t r = ::pread(fd, buffer + used, want, static_cast<off_t>(_sendFilePos));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ::close(fd);
            return kKfpLocalFileError;
        }
        if (r == 0) {
            // The file shrank under us: what was announced can no longer be sent.
            ::close(fd);
            return kKfpLocalFileError;
        }
        used += static_cast<std::size_t>(r);
        _sendFilePos += static_cast<std::uint64_t>(r);
    }
    ::close(fd);
    *outCount = used;
    return _sendFilePos < _srcFileSize ? 1 : 0;
}

int KfpPutFile::takeReplyBytes(const std::uint8_t* bytes, std::size_t count) {
    if (bytes == nullptr) return kKfpNoBuffer;
    if (!gatherHead(16, bytes, count)) return 1;
    endReply(kfpIsReplyTo(head_, kKfpCmdPutFile) ? kfpRead32(head_ + 12) : kKfpBadReply);
    return 0;
}

void KfpPutFile::finish(int exchangeResult) {
    KfpRequestIf::finish(exchangeResult);
    // Back to 0, so that the next run measures the file and sends the head again.
    _state = 0;
}

}  // namespace nw::instrument::kfp
