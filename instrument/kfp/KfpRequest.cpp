/*
 * Runs one request and its reply over a fresh TCP connection, either on the calling thread or on a
 * detached worker that KfpRequest starts. The exchange pulls blocks from the request object and
 * sends them, then feeds it the received bytes until it has enough or the connection ends, closes
 * the socket and lets the request settle its verdict. The returned code covers the exchange
 * itself, while the verdict on the reply is kept in the request object. A flag under the mutex
 * tells waiters and the destructor when the worker is done.
 */
#include "instrument/kfp/KfpRequest.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "instrument/kfp/KfpSocket.h"

namespace nw::instrument::kfp {

namespace {

// The worker's working area, on its own stack.
struct KfpTransferBlock {
    char ip_str[16] = {};
    std::uint16_t port = 0;
    std::uint8_t sendBuf[kKfpBlockSize] = {};
    std::uint8_t recvBuf[kKfpBlockSize] = {};
};

int exchange(KfpTransferBlock& block, KfpRequestIf& request, const std::atomic<bool>& cancel) {
    KfpSocket socket;
    int result = socket.open();
    if (result == 0) result = socket.connect(block.ip_str, block.port, cancel);
    if (result == 0) {
        request.resetProgress();
        for (;;) {
            std::size_t count = 0;
            const int r = request.nextSendBlock(block.sendBuf, sizeof block.sendBuf, &count);
            // Both 0 and 1 mean that the buffer holds bytes to send, so the last block still goes
            // out below before the loop ends.
            if (r >= 2) {
                result = r;
                break;
            }
            if (const int s = socket.send(block.sendBuf, count, cancel); s != 0) {
                result = s;
                break;
            }
            // An instrument that answers early (an error) ends the sending.
            if (r == 0 || socket.isReadable()) break;
        }
    }
    if (result == 0) {
        std::uint64_t replyBytes = 0;
        for (;;) {
            std::size_t count = 0;
            const int r = socket.receive(block.recvBuf, sizeof block.recvBuf, &count, cancel);
            if (r == kKfpRecvTimeout) {
                // Silence is recorded as the reply's verdict, not as a failed exchange. setResult
                // also marks the reply as done, which keeps the base finish() from replacing this
                // code with kKfpBadReply.
                request.setResult(kKfpReplyStopped);
                result = 0;
                break;
            }
            if (r != 0) {
                result = r;
                break;
            }
            if (count == 0) {
                // A close before the first byte is a socket error. A close after, say, 5 bytes of
                // a 12-byte header gives 0 here, and finish() then decides whether the reply was
                // whole.
                result = replyBytes == 0 ? kKfpSocketError : 0;
                break;
            }
            replyBytes += count;
            const int t = request.takeReplyBytes(block.recvBuf, count);
            if (t != 1) {
                result = t;
                break;
            }
        }
    }
    socket.close();
    // Reached on every path, a failed open or connect included, so the request can drop its
    // per-exchange state.
    request.finish(result);
    return result;
}

}  // namespace

int kfpRunExchange(const char* ipStr, std::uint16_t port, KfpRequestIf& request, const std::atomic<bool>& cancel) {
    KfpTransferBlock block;
    if (ipStr != nullptr) std::strncpy(block.ip_str, ipStr, sizeof block.ip_str - 1);
    block.port = port;
    return exchange(block, request, cancel);
}

KfpRequest::~KfpRequest() {
    std::unique_lock lock(mutex_);
    // The worker uses this object through its captured pointer, so the members must outlive it.
    idle_.wait(lock, [&] { return !running_; });
}

bool KfpRequest::setIpStr(const char* text) {
    std::memset(_param.ip_str, 0, sizeof _param.ip_str);
    // 15 characters and the terminator exactly fill the 16-byte field, which keeps the strcpy
    // below in bounds.
    if (text == nullptr || ::strnlen(text, 16) > 15) return false;
    in_addr probe{};
    if (::inet_pton(AF_INET, text, &probe) != 1) return false;
    std::strcpy(_param.ip_str, text);
    return true;
}

int KfpRequest::start(KfpRequestIf* request, KfpObserverIf* observer) {
    _param.request = request;
    _param.observer = observer;
    _param.cancel.store(false);
    {
        std::lock_guard lock(mutex_);
        // Set before the thread exists; if the worker set it, a waitUntilIdle straight after
        // start() could see false and return too early.
        running_ = true;
    }
    try {
        // Address and port are copied into the worker, but the cancel flag is read through the
        // object so that cancel() reaches a running exchange.
        std::thread([this, request, observer, ip = std::string(_param.ip_str), port = _param.port] {
            int result = kKfpNoBuffer;
            if (request != nullptr) result = kfpRunExchange(ip.c_str(), port, *request, _param.cancel);
            if (observer != nullptr) observer->onResult(result, request);
            workerDone();
        }).detach();
    } catch (...) {
        // No worker will clear the flag in this case, and the destructor would otherwise wait
        // forever.
        workerDone();
        return kKfpSocketError;
    }
    return 0;
}

void KfpRequest::workerDone() {
    std::lock_guard lock(mutex_);
    running_ = false;
    // Notified with the mutex held, so a waiting destructor cannot go on and destroy the condition
    // variable during the call.
    idle_.notify_all();
}

bool KfpRequest::waitUntilIdle(double realSeconds) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] { return !running_; });
}

bool KfpRequest::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

}  // namespace nw::instrument::kfp
