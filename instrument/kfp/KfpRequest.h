// One KFP exchange on a detached worker thread of its own: connect, send the
// request block by block, read the reply block by block, close, and tell the
// observer. The facade owns one KfpRequest, fills the address and port before
// each exchange (its calling thread), and reuses it once the worker has ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "instrument/kfp/KfpRequestIf.h"

namespace nw::instrument::kfp {

class KfpObserverIf {
public:
    virtual ~KfpObserverIf() = default;
    // On the exchange thread, once the exchange is over.
    virtual void onResult(int result, KfpRequestIf* request) = 0;
};

struct KfpRequestParam {
    KfpRequestIf* request = nullptr;
    KfpObserverIf* observer = nullptr;
    char ip_str[16] = {};
    std::uint16_t port = 0;
    std::atomic<bool> cancel{false};
};

// Runs one exchange on the calling thread; answers its result (0 or a KFP code).
int kfpRunExchange(const char* ipStr, std::uint16_t port, KfpRequestIf& request, const std::atomic<bool>& cancel);

class KfpRequest {
public:
    KfpRequest() = default;
    virtual ~KfpRequest();  // waits for a running worker
    KfpRequest(const KfpRequest&) = delete;
    KfpRequest& operator=(const KfpRequest&) = delete;

    // Dotted IPv4 text of at most 15 characters; anything else is refused
    // (the field is left empty, so the exchange ends with 10 without connecting).
    bool setIpStr(const char* text);
    void setPort(std::uint16_t port) { _param.port = port; }
    const char* ipStr() const { return _param.ip_str; }
    std::uint16_t port() const { return _param.port; }

    // Stores both, clears the cancel flag, starts the worker and returns 0 at
    // once; 10 when the thread cannot be made (the observer is then never called).
    int start(KfpRequestIf* request, KfpObserverIf* observer);
    // Any thread: the running exchange stops at its next wait.
    void cancel() { _param.cancel.store(true); }
    // Waits until no worker runs; false when `realSeconds` passed first.
    bool waitUntilIdle(double realSeconds);
    bool running() const;

private:
    void workerDone();

    KfpRequestParam _param;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    bool running_ = false;
};

}  // namespace nw::instrument::kfp
