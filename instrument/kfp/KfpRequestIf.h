// The request side of one KFP exchange: the abstract interface the exchange
// loop drives, and the four requests (put, get, get date, set date). The
// facade owns one object of each and reuses them; between exchanges only the
// facade's calling thread touches them, during one only the exchange thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instrument/kfp/KfpMessage.h"

namespace nw::instrument::kfp {

class KfpRequestIf {
public:
    virtual ~KfpRequestIf() = default;
    virtual std::uint64_t getProgress() const { return 0; }
    // Called once before the first send block; also starts a fresh reply.
    virtual void resetProgress();
    // Writes the next bytes to send. 0: last block, 1: more follow, 12 or 13: failure.
    virtual int nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) = 0;
    // Consumes one receive. 1: wants more, 0: reply complete or refused (see
    // result()), 12 or 13: failure. The reply head may arrive split over receives.
    virtual int takeReplyBytes(const std::uint8_t* bytes, std::size_t count) = 0;
    // Once after the connection is closed. A reply that ended (exchange result
    // 0) before it was whole leaves 8.
    virtual void finish(int exchangeResult);

    std::int64_t result() const { return _result; }
    // The exchange's own verdict on the reply (4 after a silent instrument).
    void setResult(std::int64_t r) {
        _result = r;
        replyDone_ = true;
    }

protected:
    // Gathers reply bytes into the head buffer until it holds `want` bytes;
    // answers true once it does. Advances bytes/count past what it took.
    bool gatherHead(std::size_t want, const std::uint8_t*& bytes, std::size_t& count);
    void endReply(std::int64_t r) { setResult(r); }

    std::uint64_t _progress = 0;
    std::int64_t _result = 0;
    bool replyDone_ = false;
    std::uint8_t head_[40] = {};
    std::size_t headLen_ = 0;
};

class KfpPathField;
// Writes the path size (counting the terminator) and the path with its
// terminator; answers the bytes written.
std::size_t kfpWritePath(const KfpPathField& path, std::uint8_t* at);
// The 12 bytes at `head` are a valid reply header for `command`.
bool kfpIsReplyTo(const std::uint8_t* head, std::int64_t command);

// A zero-terminated path in a 256-byte field. A longer path is refused, never
// cut (cut, it could name another file).
class KfpPathField {
public:
    bool set(const char* path);
    const char* c_str() const { return bytes_; }
    std::size_t size() const { return size_; }
    bool valid() const { return valid_; }

private:
    char bytes_[kKfpMaxPathBytes + 1] = {};
    std::size_t size_ = 0;
    bool valid_ = false;
};

// A request that moves a file: a local path and an instrument path.
class KfpFileRequest : public KfpRequestIf {
public:
    bool setSrcFilePath(const char* path) { return _srcFilePath.set(path); }
    bool setDestFilePath(const char* path) { return _destFilePath.set(path); }

protected:
    KfpPathField _srcFilePath;   // local file
    KfpPathField _destFilePath;  // instrument path
};

class KfpGetFile final : public KfpFileRequest {
public:
    int nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) override;
    int takeReplyBytes(const std::uint8_t* bytes, std::size_t count) override;
    void finish(int exchangeResult) override;
    std::uint64_t state() const { return _state; }
    std::uint64_t fileSize() const { return _fileSize; }

private:
    int appendData(const std::uint8_t* bytes, std::size_t count);
    std::uint64_t _state = 0;  // 0 head, 1 size, 2 size known, 3 writing data
    std::uint64_t _fileSize = 0;
    std::uint64_t _filePos = 0;
};

class KfpPutFile final : public KfpFileRequest {
public:
    int nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) override;
    int takeReplyBytes(const std::uint8_t* bytes, std::size_t count) override;
    void finish(int exchangeResult) override;
    std::uint64_t sentFileBytes() const { return _sendFilePos; }

private:
    std::uint64_t _state = 0;  // 0 head not written, 1 sending data
    std::uint64_t _srcFileSize = 0;
    std::uint64_t _sendFilePos = 0;
};

class KfpGetDate final : public KfpRequestIf {
public:
    bool setFilePath(const char* path) { return _filePath.set(path); }
    int nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) override;
    int takeReplyBytes(const std::uint8_t* bytes, std::size_t count) override;
    bool copyDate(std::size_t capacity, char* out) const;

private:
    KfpPathField _filePath;
    char _date[kKfpDateBytes] = {};
};

class KfpSetDate final : public KfpRequestIf {
public:
    bool setFilePath(const char* path) { return _filePath.set(path); }
    // Copies 15 bytes of date text, the fifteenth made zero.
    bool setDate(const char* date);
    int nextSendBlock(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount) override;
    int takeReplyBytes(const std::uint8_t* bytes, std::size_t count) override;

private:
    KfpPathField _filePath;
    char _date[kKfpDateBytes] = {};
};

}  // namespace nw::instrument::kfp
